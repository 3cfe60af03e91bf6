#include "cli/CliOptions.h"

#include "platform/FileNames.h"

#include <QRegularExpression>

#include <algorithm>

namespace pictora::cli {

namespace {

// Which commands accept an option.
enum TOptionGroup : unsigned {
    ogLoad = 1,       // --scale, --block-smoothing, --no-auto-orient, --no-color-management
    ogOutput = 2,     // -o, -d, --format
    ogAmounts = 4,    // --saturation, --contrast, --brightness
    ogHistogram = 8,  // --cumulative, --png, --size
    ogInputs = 16,    // -r, --files-from, -0, --shard
    ogBatch = 32,     // -j, --report, --skip-existing, --summary, -q
    ogLimit = 64,     // --max-megapixels
    ogInfo = 128,     // --json
    ogEncode = 256,   // --quality, --strip
    ogTrim = 512,     // --trim
};

unsigned Groups(TCommand Command)
{
    switch (Command) {
    case TCommand::Adjust: return ogLoad | ogOutput | ogEncode | ogAmounts | ogInputs | ogBatch | ogLimit;
    case TCommand::Effect:
    case TCommand::Convert: return ogLoad | ogOutput | ogEncode | ogInputs | ogBatch | ogLimit;
    case TCommand::Transform: return ogOutput | ogTrim | ogInputs | ogBatch | ogLimit;
    case TCommand::Histogram: return ogLoad | ogHistogram | ogLimit;
    case TCommand::Info: return ogInputs | ogLimit | ogInfo;
    default: return 0;
    }
}

TCommand CommandByName(const QString& Name)
{
    for (TCommand c : {TCommand::Adjust, TCommand::Effect, TCommand::Histogram, TCommand::Convert, TCommand::Info,
                       TCommand::Transform})
        if (CommandName(c) == Name)
            return c;
    return TCommand::None;
}

int ParseInteger(const QString& Option, const QString& Value, int Min, int Max, TCommand Command,
                 const QString& Unit = {})
{
    bool Ok = false;
    const int Result = Value.trimmed().toInt(&Ok);
    if (!Ok || Result < Min || Result > Max)
        throw ECliUsage(QStringLiteral("%1 needs a whole number from %2 to %3%4, not '%5'")
                            .arg(Option)
                            .arg(Min)
                            .arg(Max)
                            .arg(Unit, Value),
                        Command);
    return Result;
}

void RequireWritable(const QString& FileName, const QString& What, TCommand Command)
{
    const QString Ext = FileExtension(FileName);
    if (Ext.isEmpty())
        throw ECliUsage(QStringLiteral("%1 '%2' has no extension to choose its format by (writable: %3)")
                            .arg(What, FileName, WritableExtensions().join(QStringLiteral(", "))),
                        Command);
    if (!IsWritableExtension(Ext))
        throw ECliUsage(QStringLiteral("cannot write '.%1' pictures (%2 '%3'); writable: %4")
                            .arg(Ext, What, FileName, WritableExtensions().join(QStringLiteral(", "))),
                        Command);
}

// The effects by the names the command line gives them; Geometric: a turn or
// a mirror, which transform also moves losslessly.
struct TEffectName {
    const char16_t* Name;
    TEffect Effect;
    bool Geometric;
};
constexpr TEffectName EffectNames[] = {
    {u"invert", TEffect::Invert, false},
    {u"gray", TEffect::Gray, false},
    {u"grey", TEffect::Gray, false},
    {u"flip-horizontal", TEffect::FlipHorizontal, true},
    {u"flip-vertical", TEffect::FlipVertical, true},
    {u"rotate-left", TEffect::RotateLeft, true},
    {u"rotate-right", TEffect::RotateRight, true},
    {u"rotate-180", TEffect::Rotate180, true},
};

// The first argument of effect, histogram and transform: what to do.
struct TKindArgument {
    TCommand Command;
    const char* Missing;
    const char* Choices;
};
constexpr TKindArgument KindArguments[] = {
    {TCommand::Effect, "missing effect", "invert, gray, flip-horizontal, flip-vertical, rotate-left, rotate-right or rotate-180"},
    {TCommand::Transform, "missing transform", "rotate-left, rotate-right, rotate-180, flip-horizontal or flip-vertical"},
    {TCommand::Histogram, "missing histogram kind", "brightness or saturation"},
};

void TakeKind(TCliOptions& O, const TKindArgument& Kind)
{
    const TCommand C = O.Command;
    const QString Choices = QLatin1String(Kind.Choices);
    if (O.Inputs.isEmpty())
        throw ECliUsage(QStringLiteral("%1: %2").arg(QLatin1String(Kind.Missing), Choices), C);
    const QString Name = O.Inputs.takeFirst();
    const QString Unknown = C == TCommand::Histogram ? QStringLiteral("histogram kind") : CommandName(C);
    if (C == TCommand::Histogram) {
        if (Name == u"brightness")
            O.GraphKind = 1;
        else if (Name == u"saturation")
            O.GraphKind = 2;
        else
            throw ECliUsage(QStringLiteral("unknown %1 '%2': use %3").arg(Unknown, Name, Choices), C);
        return;
    }
    for (const TEffectName& E : EffectNames)
        if (Name == QStringView(E.Name) && (C == TCommand::Effect || E.Geometric)) {
            O.Effect = E.Effect;
            return;
        }
    throw ECliUsage(QStringLiteral("unknown %1 '%2': use %3").arg(Unknown, Name, Choices), C);
}

void CheckComplete(TCliOptions& O)
{
    const TCommand C = O.Command;
    for (const TKindArgument& Kind : KindArguments)
        if (Kind.Command == C)
            TakeKind(O, Kind);

    if (O.Inputs.isEmpty() && O.FilesFrom.isEmpty())
        throw ECliUsage(QStringLiteral("no input file given"), C);
    if (O.NulSeparated && O.FilesFrom.isEmpty())
        throw ECliUsage(QStringLiteral("-0 goes with --files-from FILE"), C);

    if (Groups(C) & ogOutput) {
        if (!O.Output.isEmpty() && !O.Folder.isEmpty())
            throw ECliUsage(QStringLiteral("-o and -d cannot be used together"), C);
        if (O.Output.isEmpty() && O.Folder.isEmpty())
            throw ECliUsage(QStringLiteral("no output: give -o OUTPUT for one input or -d FOLDER"), C);
        if (!O.Output.isEmpty()) {
            if (O.Inputs.size() > 1)
                throw ECliUsage(
                    QStringLiteral("-o takes exactly one input, %1 were given; use -d FOLDER for several")
                        .arg(O.Inputs.size()),
                    C);
            if (!O.Format.isEmpty())
                throw ECliUsage(QStringLiteral("--format goes with -d; with -o the output's extension decides"), C);
            RequireWritable(O.Output, QStringLiteral("output"), C);
        }
    }

    if (C == TCommand::Histogram) {
        if (O.Inputs.size() > 1)
            throw ECliUsage(QStringLiteral("histogram takes exactly one input, %1 were given").arg(O.Inputs.size()),
                            C);
        if (!O.GraphFile.isEmpty())
            RequireWritable(O.GraphFile, QStringLiteral("graph file"), C);
    }
}

}  // namespace

QString CommandName(TCommand Command)
{
    switch (Command) {
    case TCommand::Adjust: return QStringLiteral("adjust");
    case TCommand::Effect: return QStringLiteral("effect");
    case TCommand::Histogram: return QStringLiteral("histogram");
    case TCommand::Convert: return QStringLiteral("convert");
    case TCommand::Info: return QStringLiteral("info");
    case TCommand::Transform: return QStringLiteral("transform");
    case TCommand::None: break;
    }
    return {};
}

namespace {

// What the options of one command line share while they are applied.
struct TParseState {
    TCliOptions& O;
    TCommand Command;
    bool SizeGiven = false;
};

using TApply = void (*)(TParseState& S, const QString& Name, const QString& Value);

// One option: its names, whether it takes a value, the commands it belongs to,
// and what it does to the options.
struct TOptionSpec {
    const char* Long;
    const char* Short;  // nullptr: none
    bool TakesValue;
    TOptionGroup Group;
    TApply Apply;
};

QString NeedValue(const QString& Value, const char* Message, TCommand Command)
{
    if (Value.isEmpty())
        throw ECliUsage(QLatin1String(Message), Command);
    return Value;
}

void ApplySize(TParseState& S, const QString&, const QString& Value)
{
    static const QRegularExpression SizePattern(QStringLiteral("^\\s*(\\d{1,6})\\s*[xX]\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch M = SizePattern.match(Value);
    // The graph's geometry is 16-bit: each side at most 32767.
    const int W = M.hasMatch() ? M.captured(1).toInt() : 0;
    const int H = M.hasMatch() ? M.captured(2).toInt() : 0;
    if (W < 1 || H < 1 || W > 32767 || H > 32767)
        throw ECliUsage(QStringLiteral("--size needs WIDTHxHEIGHT with each side from 1 to 32767, not '%1'").arg(Value),
                        S.Command);
    if (!BitmapSizeAllowed(W, H))
        throw ECliUsage(QStringLiteral("--size %1 is larger than the largest picture (1 GiB)").arg(Value), S.Command);
    S.O.GraphWidth = W;
    S.O.GraphHeight = H;
    S.SizeGiven = true;
}

void ApplyFormat(TParseState& S, const QString&, const QString& Value)
{
    const QString F = NormalExtension(Value);
    if (!IsWritableExtension(F))
        throw ECliUsage(QStringLiteral("--format '%1' is not a format this tool writes; use one of: %2")
                            .arg(Value, WritableExtensions().join(QStringLiteral(", "))),
                        S.Command);
    S.O.Format = F;
}

void ApplyShard(TParseState& S, const QString&, const QString& Value)
{
    static const QRegularExpression ShardPattern(QStringLiteral("^\\s*(\\d{1,9})\\s*/\\s*(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch M = ShardPattern.match(Value);
    const int K = M.hasMatch() ? M.captured(1).toInt() : -1;
    const int N = M.hasMatch() ? M.captured(2).toInt() : 0;
    if (N < 1 || K < 0 || K >= N)
        throw ECliUsage(
            QStringLiteral("--shard needs K/N with K from 0 to N - 1 (shares are counted from 0), not '%1'").arg(Value),
            S.Command);
    S.O.ShardIndex = K;
    S.O.ShardCount = N;
}

constexpr int MaxJobs = 256;

constexpr TOptionSpec OptionSpecs[] = {
    {"--scale", nullptr, true, ogLoad,
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.ScaleRatio = ParseInteger(N, V, 1, 100, S.Command, QStringLiteral(" percent"));
     }},
    {"--block-smoothing", nullptr, false, ogLoad,
     [](TParseState& S, const QString&, const QString&) { S.O.BlockSmoothing = true; }},
    {"--no-auto-orient", nullptr, false, ogLoad,
     [](TParseState& S, const QString&, const QString&) { S.O.AutoOrient = false; }},
    {"--no-color-management", nullptr, false, ogLoad,
     [](TParseState& S, const QString&, const QString&) { S.O.ColorManagement = false; }},
    {"--output", "-o", true, ogOutput,
     [](TParseState& S, const QString&, const QString& V) {
         S.O.Output = NeedValue(V, "-o needs a file name", S.Command);
     }},
    {"--directory", "-d", true, ogOutput,
     [](TParseState& S, const QString&, const QString& V) {
         S.O.Folder = NeedValue(V, "-d needs a folder name", S.Command);
     }},
    {"--format", nullptr, true, ogOutput, ApplyFormat},
    {"--quality", nullptr, true, ogEncode,
     [](TParseState& S, const QString& N, const QString& V) { S.O.Quality = ParseInteger(N, V, 1, 100, S.Command); }},
    {"--strip", nullptr, false, ogEncode, [](TParseState& S, const QString&, const QString&) { S.O.Strip = true; }},
    {"--trim", nullptr, false, ogTrim, [](TParseState& S, const QString&, const QString&) { S.O.Trim = true; }},
    {"--saturation", nullptr, true, ogAmounts,
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.Saturation = ParseInteger(N, V, MinAmount, MaxAmount, S.Command);
     }},
    {"--contrast", nullptr, true, ogAmounts,
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.Contrast = ParseInteger(N, V, MinAmount, MaxAmount, S.Command);
     }},
    {"--brightness", nullptr, true, ogAmounts,
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.Brightness = ParseInteger(N, V, MinAmount, MaxAmount, S.Command);
     }},
    {"--cumulative", nullptr, false, ogHistogram,
     [](TParseState& S, const QString&, const QString&) { S.O.Cumulative = true; }},
    {"--png", nullptr, true, ogHistogram,
     [](TParseState& S, const QString&, const QString& V) {
         S.O.GraphFile = NeedValue(V, "--png needs a file name", S.Command);
     }},
    {"--size", nullptr, true, ogHistogram, ApplySize},
    {"--recursive", "-r", false, ogInputs,
     [](TParseState& S, const QString&, const QString&) { S.O.Recursive = true; }},
    {"--files-from", nullptr, true, ogInputs,
     [](TParseState& S, const QString&, const QString& V) {
         S.O.FilesFrom = NeedValue(V, "--files-from needs a file name, or - for standard input", S.Command);
     }},
    {"--null", "-0", false, ogInputs,
     [](TParseState& S, const QString&, const QString&) { S.O.NulSeparated = true; }},
    {"--shard", nullptr, true, ogInputs, ApplyShard},
    {"--threads", nullptr, false, ogBatch,
     [](TParseState& S, const QString&, const QString&) { S.O.Threads = true; }},
    {"--jobs", "-j", true, ogBatch,
     [](TParseState& S, const QString& N, const QString& V) { S.O.Jobs = ParseInteger(N, V, 1, MaxJobs, S.Command); }},
    {"--report", nullptr, true, ogBatch,
     [](TParseState& S, const QString&, const QString& V) {
         S.O.ReportFile = NeedValue(V, "--report needs a file name", S.Command);
     }},
    {"--max-seconds", nullptr, true, ogBatch,
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.MaxSeconds = ParseInteger(N, V, 0, 1000000, S.Command, QStringLiteral(" seconds"));
     }},
    {"--skip-existing", nullptr, false, ogBatch,
     [](TParseState& S, const QString&, const QString&) { S.O.SkipExisting = true; }},
    {"--summary", nullptr, false, ogBatch,
     [](TParseState& S, const QString&, const QString&) { S.O.Summary = true; }},
    {"--quiet", "-q", false, ogBatch, [](TParseState& S, const QString&, const QString&) { S.O.Quiet = true; }},
    {"--max-megapixels", nullptr, true, ogLimit,
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.MaxMegapixels = ParseInteger(N, V, 0, 1000000, S.Command);
     }},
    {"--json", nullptr, false, ogInfo, [](TParseState& S, const QString&, const QString&) { S.O.Json = true; }},
};

const TOptionSpec* FindOption(const QString& Name)
{
    for (const TOptionSpec& S : OptionSpecs)
        if (Name == QLatin1String(S.Long) || (S.Short && Name == QLatin1String(S.Short)))
            return &S;
    return nullptr;
}

// Before the command: only the tool's own options. Returns the index of the
// first argument after the command; sets ShowHelp, ShowVersion and Command.
qsizetype ParseToolOptions(const QStringList& Args, TCliOptions& O)
{
    for (qsizetype i = 0; i < Args.size(); ++i) {
        const QString& A = Args[i];
        if (A == u"-h" || A == u"--help") {
            O.ShowHelp = true;
        } else if (A == u"--version") {
            O.ShowVersion = true;
        } else if (A == u"help") {
            // "pictora help [COMMAND]"
            O.ShowHelp = true;
            if (i + 1 < Args.size()) {
                O.Command = CommandByName(Args[i + 1]);
                if (O.Command == TCommand::None)
                    throw ECliUsage(QStringLiteral("unknown command '%1'").arg(Args[i + 1]), TCommand::None);
            }
            return Args.size();
        } else if (A.startsWith(u'-') && A.size() > 1) {
            throw ECliUsage(QStringLiteral("unknown option '%1'").arg(A), TCommand::None);
        } else {
            O.Command = CommandByName(A);
            if (O.Command == TCommand::None)
                throw ECliUsage(QStringLiteral("unknown command '%1'").arg(A), TCommand::None);
            return i + 1;
        }
    }
    return Args.size();
}

// The command's options and inputs, from Args[First] on.
void ParseCommandOptions(const QStringList& Args, qsizetype First, TCliOptions& O)
{
    TParseState State{O, O.Command};
    const TCommand C = O.Command;
    bool OnlyFiles = false;
    for (qsizetype i = First; i < Args.size(); ++i) {
        const QString& A = Args[i];
        if (OnlyFiles || !A.startsWith(u'-') || A == u"-") {
            O.Inputs << A;
            continue;
        }
        if (A == u"--") {
            OnlyFiles = true;
            continue;
        }
        // "--name=value" or "--name value"; short options "-o value" or "-ovalue".
        QString Name = A;
        QString Value;
        bool HasInlineValue = false;
        if (A.startsWith(u"--")) {
            const qsizetype Eq = A.indexOf(u'=');
            if (Eq > 0) {
                Name = A.left(Eq);
                Value = A.mid(Eq + 1);
                HasInlineValue = true;
            }
        } else if (A.size() > 2) {
            Name = A.left(2);
            Value = A.mid(2);
            HasInlineValue = true;
        }
        const TOptionSpec* Spec = FindOption(Name);
        if (!Spec)
            throw ECliUsage(QStringLiteral("unknown option '%1'").arg(Name), C);
        if (!(Groups(C) & Spec->Group))
            throw ECliUsage(QStringLiteral("option '%1' does not apply to '%2'").arg(Name, CommandName(C)), C);
        if (Spec->TakesValue && !HasInlineValue) {
            if (i + 1 >= Args.size())
                throw ECliUsage(QStringLiteral("option '%1' needs a value").arg(Name), C);
            Value = Args[++i];
        } else if (!Spec->TakesValue && HasInlineValue) {
            throw ECliUsage(QStringLiteral("option '%1' takes no value").arg(Name), C);
        }
        Spec->Apply(State, QLatin1String(Spec->Long), Value);
    }
    if (State.SizeGiven && O.GraphFile.isEmpty())
        throw ECliUsage(QStringLiteral("--size goes with --png FILE"), C);
}

}  // namespace

TCliOptions ParseCommandLine(const QStringList& Args)
{
    TCliOptions O;
    O.Arguments = Args;
    const qsizetype First = ParseToolOptions(Args, O);
    if (O.ShowHelp || O.ShowVersion)
        return O;
    if (O.Command == TCommand::None)
        throw ECliUsage(QStringLiteral("no command given"), TCommand::None);

    // A help request wins over anything else on the line.
    for (qsizetype k = First; k < Args.size() && Args[k] != u"--"; ++k)
        if (Args[k] == u"-h" || Args[k] == u"--help") {
            O.ShowHelp = true;
            return O;
        }

    ParseCommandOptions(Args, First, O);
    CheckComplete(O);
    return O;
}

QString TryHelpLine(TCommand Command)
{
    const QString Name = CommandName(Command);
    return Name.isEmpty() ? QStringLiteral("Try 'pictora --help' for more information.")
                          : QStringLiteral("Try 'pictora %1 --help' for more information.").arg(Name);
}

QString VersionText()
{
    return QStringLiteral("pictora " PICTORA_CLI_VERSION "\n");
}

namespace {

const char* const LoadingHelp =
    "Loading:\n"
    "      --scale PERCENT    decode .jpg inputs reduced to this size (1..100,\n"
    "                         default 100); the decoder picks the nearest scale\n"
    "                         it offers that is not smaller\n"
    "      --block-smoothing  smooth the block edges of .jpg inputs while decoding\n"
    "      --no-auto-orient   keep JPEG pictures as stored; by default they are\n"
    "                         turned upright by their Exif orientation (phone\n"
    "                         portraits, mirrored orientations included)\n"
    "      --no-color-management\n"
    "                         keep the stored colours of JPEG pictures; by\n"
    "                         default those with an embedded colour profile are\n"
    "                         converted to sRGB\n";

const char* const WarningsHelp =
    "Warnings about a damaged file that still loads are printed on standard\n"
    "error as \"pictora: FILE: warning: TEXT\", once per file.\n";

const char* const LimitHelp =
    "      --max-megapixels N refuse a picture whose header declares more than N\n"
    "                         million pixels, before decoding it (default 200);\n"
    "                         --max-megapixels 0 lifts the limit (the 1 GiB\n"
    "                         bitmap limit stays)\n";

const char* const InputsHelp =
    "Inputs:\n"
    "An INPUT that is a folder means the pictures in it (by extension; other\n"
    "files and hidden ones are left out), sorted by name.\n"
    "  -r, --recursive        the pictures in the folders' subfolders too\n"
    "      --files-from FILE  more inputs from FILE, one per line; - reads\n"
    "                         standard input\n"
    "  -0, --null             the list's names end with NUL (find -print0)\n"
    "      --shard K/N        take only share K of N (K from 0 to N-1): the\n"
    "                         inputs whose path hash (FNV-1a 64 of the path as\n"
    "                         given, or below the folder argument) modulo N is\n"
    "                         K; N runs on the same inputs share them out\n";

const char* const BatchHelp =
    "Batches:\n"
    "  -j, --jobs N           work on N files at once (default: the number of\n"
    "                         processors), each in a worker process of its own;\n"
    "                         results and messages are those of -j 1; when a\n"
    "                         worker cannot start, the batch says why and goes\n"
    "                         on with fewer (with none, in its own process)\n"
    "      --threads          with -j, work on the files on threads of this\n"
    "                         process instead (less memory and start-up; the\n"
    "                         libraries' own messages are then not attributed\n"
    "                         to a file, and --max-seconds needs workers)\n"
    "      --skip-existing    leave an input whose output exists (resumes a run\n"
    "                         that was stopped)\n"
    "      --report FILE      write one JSON line per input to FILE: input,\n"
    "                         output, status (done, failed, skipped), error,\n"
    "                         width, height, ms, warnings (FILE's folder is\n"
    "                         made when missing; FILE appears when the run\n"
    "                         ends or is stopped, and is never an input)\n"
    "      --max-seconds N    give up a file that takes longer than N seconds\n"
    "                         (default 0: no limit); it fails and leaves no\n"
    "                         output\n"
    "  -q, --quiet            print neither the progress bar nor the summary\n"
    "                         (failures and warnings are still printed)\n"
    "      --summary          print the summary even with --quiet\n"
    "On a terminal a progress bar shows the files done, elapsed and remaining\n"
    "time. The batch ends with a summary on standard error: \"pictora: 16 done,\n"
    "1 failed, 2 skipped in 0:42\".\n";

const char* const OutputHelp =
    "Output (one of -o and -d):\n"
    "  -o, --output FILE      write the single INPUT to FILE\n"
    "  -d, --directory DIR    write each INPUT into DIR under its own name, and\n"
    "                         the pictures of a folder INPUT under their paths\n"
    "                         below it (DIR is made when missing)\n"
    "      --format EXT       with -d: give the outputs this extension (jpg, bmp,\n"
    "                         png, ...); default: each input's own\n"
    "      --quality N        JPEG quality of .jpg and .jpeg outputs (1..100,\n"
    "                         default 85)\n"
    "      --strip            write none of the input's metadata into JPEG outputs\n"
    "The output's extension picks its format: .jpg and .jpeg are baseline JPEG,\n"
    ".bmp is a 24-bit bitmap, others as the platform writes them.\n"
    "A JPEG output of a JPEG input keeps the input's Exif block (its orientation\n"
    "set to 1 when the picture was turned upright), XMP packet and comments,\n"
    "and its colour profile unless the colours were converted to sRGB.\n"
    "An input file is never overwritten; each output is written to a temporary\n"
    "file in its folder and renamed when complete. Temporary files that runs on\n"
    "this host left behind when they were killed are removed at the start.\n"
    "Only regular files are read: a FIFO or a device is refused.\n";

const char* const StatusHelp =
    "Exit status: 0 if every file was done, 1 if any failed (the others are\n"
    "still done), 2 if the command line was wrong (nothing is done).\n";

}  // namespace

QString HelpText(TCommand Command)
{
    QString T;
    switch (Command) {
    case TCommand::None:
        T = QStringLiteral(
            "Usage: pictora COMMAND [OPTION]... INPUT...\n"
            "Apply the Pictora image control's colour adjustments and effects to\n"
            "picture files, one file or whole batches, with or without a display.\n"
            "\n"
            "Commands:\n"
            "  adjust      change saturation, contrast and brightness\n"
            "  effect      invert, gray, flip-horizontal, flip-vertical or rotate-*\n"
            "  histogram   print or draw a brightness or saturation histogram\n"
            "  convert     write pictures in another format\n"
            "  info        show size, format, orientation, colour profile and JPEG\n"
            "              details of pictures\n"
            "  transform   turn or mirror JPEG files losslessly\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help ('pictora COMMAND --help' shows the help\n"
            "                 of one command)\n"
            "      --version  show the version\n"
            "\n"
            "Pictures are read by their content (JPEG, BMP and what the platform\n"
            "reads), whatever their extension says; JPEG photos are turned upright\n"
            "and their colour profiles applied. A folder INPUT means the pictures in\n"
            "it; batches run on all processors.\n"
            "\n"
            "Examples:\n"
            "  pictora adjust --brightness 20 --contrast 10 photo.jpg -o bright.jpg\n"
            "  pictora effect gray holiday/*.jpg -d gray\n"
            "  pictora effect gray -r holiday -d gray -j 4\n"
            "  pictora convert scans/*.bmp -d jpeg --format jpg\n"
            "  pictora histogram brightness --cumulative photo.jpg --png graph.png\n"
            "  pictora info photo.jpg\n"
            "  pictora transform rotate-left photo.jpg -o turned.jpg\n"
            "\n");
        T += QLatin1String(StatusHelp);
        return T;
    case TCommand::Adjust:
        T = QStringLiteral(
            "Usage: pictora adjust [OPTION]... INPUT... (-o OUTPUT | -d FOLDER)\n"
            "Change the saturation, contrast and brightness of each INPUT, in that\n"
            "order, in one pass, as the demonstration window's sliders do.\n"
            "\n"
            "Amounts, in percent from -100 to 100 (default 0: unchanged):\n"
            "      --saturation N     scales each pixel's HSV saturation by 1 + N/100:\n"
            "                         100 doubles it; -100 sets all three channels of\n"
            "                         each pixel to its brightest channel's value (not\n"
            "                         the luminance gray of 'effect gray')\n"
            "      --contrast N       -100 flattens, 100 steepens around the middle\n"
            "      --brightness N     shifts the luminance by N% of half the range\n"
            "\n");
        T += QLatin1String(OutputHelp) + u'\n' + QLatin1String(LoadingHelp) + QLatin1String(LimitHelp) +
             QLatin1String(WarningsHelp) + u'\n' + QLatin1String(InputsHelp) + u'\n' + QLatin1String(BatchHelp) + u'\n';
        T += QStringLiteral("  -h, --help             show this help\n\n"
                            "Examples:\n"
                            "  pictora adjust --brightness 20 photo.jpg -o bright.jpg\n"
                            "  pictora adjust --saturation -30 --contrast 15 *.jpg -d muted\n"
                            "  find photos -name '*.jpg' -print0 | pictora adjust --brightness 10 \\\n"
                            "      --files-from - -0 -d bright --skip-existing --report bright.jsonl\n\n");
        break;
    case TCommand::Effect:
        T = QStringLiteral(
            "Usage: pictora effect EFFECT [OPTION]... INPUT... (-o OUTPUT | -d FOLDER)\n"
            "Apply one whole-picture effect to each INPUT.\n"
            "\n"
            "Effects:\n"
            "  invert           colour negative\n"
            "  gray             gray picture from each pixel's luminance\n"
            "  flip-horizontal  mirror left to right\n"
            "  flip-vertical    mirror top to bottom\n"
            "  rotate-left      turn 90 degrees anticlockwise\n"
            "  rotate-right     turn 90 degrees clockwise\n"
            "  rotate-180       turn 180 degrees\n"
            "The turns and flips decode and encode the picture again; 'pictora\n"
            "transform' does them to JPEG files without losing anything.\n"
            "\n");
        T += QLatin1String(OutputHelp) + u'\n' + QLatin1String(LoadingHelp) + QLatin1String(LimitHelp) +
             QLatin1String(WarningsHelp) + u'\n' + QLatin1String(InputsHelp) + u'\n' + QLatin1String(BatchHelp) + u'\n';
        T += QStringLiteral("  -h, --help             show this help\n\n"
                            "Examples:\n"
                            "  pictora effect invert scan.bmp -o negative.bmp\n"
                            "  pictora effect flip-horizontal *.jpg -d mirrored --format png\n\n");
        break;
    case TCommand::Histogram:
        T = QStringLiteral(
            "Usage: pictora histogram brightness|saturation [OPTION]... INPUT\n"
            "Count the pixels of INPUT in 256 bins of luminance or saturation and\n"
            "print one line per bin, \"bin count\", or draw the graph the control\n"
            "draws into a picture file.\n"
            "\n"
            "Options:\n"
            "      --cumulative       running totals: each bin counts the pixels up to it;\n"
            "                         with --png, the filled area under them\n"
            "      --png FILE         draw the graph into FILE instead of printing counts\n"
            "                         (its extension picks the format)\n"
            "      --size WxH         size of the drawn graph (default 177x61)\n"
            "\n");
        T += QLatin1String(LoadingHelp) + QLatin1String(LimitHelp) + QLatin1String(WarningsHelp);
        T += QStringLiteral("  -h, --help             show this help\n\n"
                            "Examples:\n"
                            "  pictora histogram brightness photo.jpg\n"
                            "  pictora histogram saturation --cumulative photo.jpg --png sat.png --size 256x100\n\n");
        break;
    case TCommand::Convert:
        T = QStringLiteral(
            "Usage: pictora convert [OPTION]... INPUT... (-o OUTPUT | -d FOLDER)\n"
            "Load each INPUT as the control does (JPEG photos upright and in sRGB)\n"
            "and write it otherwise unchanged in the output's format.\n"
            "\n");
        T += QLatin1String(OutputHelp) + u'\n' + QLatin1String(LoadingHelp) + QLatin1String(LimitHelp) +
             QLatin1String(WarningsHelp) + u'\n' + QLatin1String(InputsHelp) + u'\n' + QLatin1String(BatchHelp) + u'\n';
        T += QStringLiteral("  -h, --help             show this help\n\n"
                            "Examples:\n"
                            "  pictora convert photo.jpg -o photo.bmp\n"
                            "  pictora convert --scale 25 -r photos -d thumbs --quality 70\n"
                            "  pictora convert -r photos -d small --shard 0/4 --skip-existing\n\n");
        break;
    case TCommand::Transform:
        T = QStringLiteral(
            "Usage: pictora transform TRANSFORM [OPTION]... INPUT... (-o OUTPUT | -d FOLDER)\n"
            "Turn or mirror each JPEG INPUT without decoding it: the compressed blocks\n"
            "move to their new places, so the picture loses nothing. The result is\n"
            "upright: the Exif orientation is applied as well and set to 1; every\n"
            "other metadata segment is copied as it is.\n"
            "\n"
            "Transforms:\n"
            "  rotate-left      turn 90 degrees anticlockwise\n"
            "  rotate-right     turn 90 degrees clockwise\n"
            "  rotate-180       turn 180 degrees\n"
            "  flip-horizontal  mirror left to right\n"
            "  flip-vertical    mirror top to bottom\n"
            "\n"
            "Blocks are 8 to 16 pixels wide and high (by the file's chroma\n"
            "subsampling). A picture whose side is not a whole number of blocks where\n"
            "the transform needs one is refused, naming its size, unless:\n"
            "      --trim             drop the partial blocks at that edge (the output\n"
            "                         is then up to 15 pixels smaller)\n"
            "\n"
            "Output (one of -o and -d):\n"
            "  -o, --output FILE      write the single INPUT to FILE (.jpg or .jpeg)\n"
            "  -d, --directory DIR    write each INPUT into DIR under its own name, and\n"
            "                         the pictures of a folder INPUT under their paths\n"
            "                         below it (DIR is made when missing)\n"
            "      --format EXT       with -d: jpg or jpeg\n"
            "An input file is never overwritten; each output is written to a temporary\n"
            "file in its folder and renamed when complete.\n"
            "\n");
        T += QLatin1String(LimitHelp) + u'\n' + QLatin1String(InputsHelp) + u'\n' + QLatin1String(BatchHelp) + u'\n';
        T += QStringLiteral("  -h, --help             show this help\n\n"
                            "Examples:\n"
                            "  pictora transform rotate-right portrait.jpg -o upright.jpg\n"
                            "  pictora transform flip-horizontal --trim -r photos -d mirrored\n\n");
        break;
    case TCommand::Info:
        T = QStringLiteral(
            "Usage: pictora info [OPTION]... INPUT...\n"
            "Print, for each INPUT, its size in pixels (as stored) and its format;\n"
            "for JPEG files also the number of components, the colour space, whether\n"
            "it is progressive, its Exif orientation, its colour profile and its\n"
            "comments. Every format is recognised by its content, whatever the\n"
            "extension says, as the other commands load it. Only headers are read;\n"
            "a picture whose header does not tell its size is loaded (so\n"
            "--max-megapixels concerns those).\n"
            "\n"
            "Options:\n"
            "      --json             one JSON object per INPUT, on one line: input,\n"
            "                         format, width, height; for JPEG also components,\n"
            "                         colour_space, progressive, arithmetic,\n"
            "                         orientation (1..8, null when none), profile (its\n"
            "                         name, null when none), comments; for a failed\n"
            "                         INPUT: input and error\n");
        T += QLatin1String(LimitHelp) + u'\n' + QLatin1String(InputsHelp) + u'\n';
        T += QStringLiteral("  -h, --help             show this help\n\n"
                            "Examples:\n"
                            "  pictora info photo.jpg scan.bmp\n"
                            "  pictora info --json -r photos > photos.jsonl\n\n");
        break;
    }
    T += QLatin1String(StatusHelp);
    return T;
}

}  // namespace pictora::cli
