/*
 * Turns the argument list after the program name into a TCliOptions in two passes.
 * ParseToolOptions reads what comes before the command word and picks the command.
 * ParseCommandOptions then walks the rest, sending each option through the OptionSpecs table,
 * whose Apply handler checks the value and writes it into the options through a TParseState.
 * CheckComplete checks the line as a whole: it takes the command's word (effect, turn or histogram
 * kind) off the front of the inputs, then checks the inputs, the choice of output and the output
 * extensions. Every error is an ECliUsage that names the command whose help the message should
 * point to.
 */
#include "cli/CliOptions.h"

#include "cli/CliOptionTable.h"
#include "PictoraVersion.h"
#include "jpeg/PictureWriter.h"

#include "platform/FileNames.h"

#include <QRegularExpression>

#include <algorithm>

namespace pictora::cli {

namespace {

// Linear scan of CommandTable in which rows whose Command is None are skipped, so their names
// never match. An unknown name gives None, which every caller turns into an "unknown command"
// error.
TCommand CommandByName(const QString& Name)
{
    for (const TCommandSpec& C : CommandTable())
        if (C.Command != TCommand::None && Name == QLatin1String(C.Name))
            return C.Command;
    return TCommand::None;
}

// The word that follows "effect" or "histogram", looked up in the command's
// table; the message names the words there are.
int TakeWord(TCliOptions& O)
{
    const TCommandSpec& C = CommandSpec(O.Command);
    const QString What = QLatin1String(C.WordName);
    QStringList Names;
    for (const TWordSpec& W : C.Words)
        if (W.Help)
            Names << QLatin1String(W.Word);
    // Joins the listed words for messages: with "a", "b" and "c" it gives "a, b or c", with one
    // word just that word, and with none an empty string. Only words with Help set are listed, but
    // the lookup below accepts every word in the table.
    const QString List = Names.size() > 1 ? QStringList(Names.mid(0, Names.size() - 1)).join(QStringLiteral(", ")) +
                                                QStringLiteral(" or ") + Names.last()
                                          : Names.join(QString());
    // ParseCommandOptions puts every non-option argument into Inputs in order, so the word is the
    // first of them; taking it out leaves only file names behind.
    if (O.Inputs.isEmpty())
        throw ECliUsage(QStringLiteral("missing %1: %2").arg(What, List), O.Command);
    const QString Name = O.Inputs.takeFirst();
    for (const TWordSpec& W : C.Words)
        if (Name == QLatin1String(W.Word))
            return W.Value;
    throw ECliUsage(QStringLiteral("unknown %1 '%2': use %3").arg(What, Name, List), O.Command);
}

// Whitespace around the number is ignored. Text that is not a number and a number out of range get
// the same message, in which Unit follows Max: "--scale needs a whole number from 1 to 100
// percent, not 'x'".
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

// The extension alone decides the output format. A name without an extension and a name with an
// extension that cannot be written get different messages, and both list the writable extensions.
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

// Runs after every option has been applied, because its checks combine several of them (-o with
// -d, --format with -o, the inputs with --files-from).
void CheckComplete(TCliOptions& O)
{
    const TCommand C = O.Command;
    // effect's and transform's turn or mirror, histogram's kind
    if (!CommandSpec(C).Words.empty()) {
        // Taken before the input checks so that they count only files. "histogram saturation
        // a.jpg" starts with Inputs [saturation, a.jpg] and leaves [a.jpg]. For effect and
        // transform the word's value is cast to TEffect.
        const int Word = TakeWord(O);
        if (C == TCommand::Histogram)
            O.GraphKind = Word;
        else
            O.Effect = static_cast<TEffect>(Word);
    }

    // A line may give no file names at all when --files-from supplies the inputs.
    if (O.Inputs.isEmpty() && O.FilesFrom.isEmpty())
        throw ECliUsage(QStringLiteral("no input file given"), C);
    if (O.NulSeparated && O.FilesFrom.isEmpty())
        throw ECliUsage(QStringLiteral("-0 goes with --files-from FILE"), C);

    // Only commands whose option groups include ogOutput need an output; for the others -o and -d
    // are already refused by the group check in ParseCommandOptions.
    if (Groups(C) & ogOutput) {
        if (!O.Output.isEmpty() && !O.Folder.isEmpty())
            throw ECliUsage(QStringLiteral("-o and -d cannot be used together"), C);
        if (O.Output.isEmpty() && O.Folder.isEmpty())
            throw ECliUsage(QStringLiteral("no output: give -o OUTPUT for one input or -d FOLDER"), C);
        if (!O.Output.isEmpty()) {
            // Counts only the inputs typed on the line; inputs from a list file are not known yet.
            if (O.Inputs.size() > 1)
                throw ECliUsage(
                    QStringLiteral("-o takes exactly one input, %1 were given; use -d FOLDER for several")
                        .arg(O.Inputs.size()),
                    C);
            // With -o the format comes from the file name, so a --format would contradict it.
            if (!O.Format.isEmpty())
                throw ECliUsage(QStringLiteral("--format goes with -d; with -o the output's extension decides"), C);
            RequireWritable(O.Output, QStringLiteral("output"), C);
        }
    }

    // The one-input rule for histogram is checked here for every histogram line, whether or not it
    // writes a graph file.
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
    // The empty name for None makes TryHelpLine fall back to the tool-wide help line.
    return Command == TCommand::None ? QString() : QLatin1String(CommandSpec(Command).Name);
}


// What the options of one command line share while they are applied.
struct TParseState {
    // The options being filled; every Apply handler writes through this reference.
    TCliOptions& O;
    // A copy of the command, so that handlers can name it in their errors without reaching into O.
    TCommand Command;
    // Set by --size and checked only after the whole line, since --png may come after --size.
    bool SizeGiven = false;
};

namespace {

// Rejects an empty value such as the one "--output=" produces, giving the option's own message.
QString NeedValue(const QString& Value, const char* Message, TCommand Command)
{
    if (Value.isEmpty())
        throw ECliUsage(QLatin1String(Message), Command);
    return Value;
}

void ApplySize(TParseState& S, const QString&, const QString& Value)
{
    // Each side is 1 to 6 digits with x or X between, and whitespace is allowed: "640 x 480" gives
    // W 640 and H 480. Six digits keep toInt from overflowing. When nothing matches, both sides
    // are 0 and fail the range test, so one message covers both cases.
    static const QRegularExpression SizePattern(QStringLiteral("^\\s*(\\d{1,6})\\s*[xX]\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch M = SizePattern.match(Value);
    // The graph's geometry is 16-bit: each side at most 32767.
    const int W = M.hasMatch() ? M.captured(1).toInt() : 0;
    const int H = M.hasMatch() ? M.captured(2).toInt() : 0;
    if (W < 1 || H < 1 || W > 32767 || H > 32767)
        throw ECliUsage(QStringLiteral("--size needs WIDTHxHEIGHT with each side from 1 to 32767, not '%1'").arg(Value),
                        S.Command);
    // A further limit on the product of the sides: two sides that each pass the range test can
    // still make a bitmap beyond 1 GiB.
    if (!BitmapSizeAllowed(W, H))
        throw ECliUsage(QStringLiteral("--size %1 is larger than the largest picture (1 GiB)").arg(Value), S.Command);
    S.O.GraphWidth = W;
    S.O.GraphHeight = H;
    S.SizeGiven = true;
}

void ApplyFormat(TParseState& S, const QString&, const QString& Value)
{
    // The value is normalised first, and that normalised form is what gets stored and checked.
    const QString F = NormalExtension(Value);
    if (!IsWritableExtension(F))
        throw ECliUsage(QStringLiteral("--format '%1' is not a format this tool writes; use one of: %2")
                            .arg(Value, WritableExtensions().join(QStringLiteral(", "))),
                        S.Command);
    S.O.Format = F;
}

void ApplyBackground(TParseState& S, const QString&, const QString& Value)
{
    // A colour name Qt knows ("white", "teal") or #rrggbb; no alpha of its own.
    const QString Name = Value.trimmed();
    const bool Hex = Name.startsWith(u'#');
    // A leading '#' must be followed by exactly six digits, so forms Qt would accept, such as
    // "#fff" or "#aarrggbb", are refused. Any colour name Qt knows passes.
    if ((Hex && Name.size() != 7) || !QColor::isValidColorName(Name))
        throw ECliUsage(QStringLiteral("--background needs a colour name or #rrggbb, not '%1'").arg(Value), S.Command);
    S.O.Background = QColor::fromString(Name);
}

void ApplyShard(TParseState& S, const QString&, const QString& Value)
{
    // "2/5" gives K 2 and N 5, which takes the inputs whose path hash modulo 5 is 2. When nothing
    // matches, K is -1 and N is 0, and both fail the test below. Nine digits keep each number
    // within int.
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

// Upper bound of -j, passed to ParseInteger.
constexpr int MaxJobs = 256;

using enum TValueKind;

// Every option of every command. A new option is a row here: the parser, the
// help, the man page and the shell completions take it from this table.
constexpr TOptionSpec OptionSpecs[] = {
    {"--help", "-h", nullptr, None, ogHelp, "show this help", nullptr},
    {"--version", nullptr, nullptr, None, ogVersion, "show the version", nullptr},
    {"--scale", nullptr, "PERCENT", Word, ogLoad,
     "decode .jpg inputs reduced to this size (1..100, default 100); the decoder picks the nearest scale it offers "
     "that is not smaller",
     [](TParseState& S, const QString& N, const QString& V) {
         // The handlers get the option's long name as N, so the message names "--scale" and gives
         // the unit " percent".
         S.O.ScaleRatio = ParseInteger(N, V, 1, 100, S.Command, QStringLiteral(" percent"));
     }},
    {"--block-smoothing", nullptr, nullptr, None, ogLoad, "smooth the block edges of .jpg inputs while decoding",
     [](TParseState& S, const QString&, const QString&) { S.O.BlockSmoothing = true; }},
    {"--no-auto-orient", nullptr, nullptr, None, ogLoad,
     "keep JPEG pictures as stored; by default they are turned upright by their Exif orientation (phone portraits, "
     "mirrored orientations included)",
     [](TParseState& S, const QString&, const QString&) { S.O.AutoOrient = false; }},
    {"--no-color-management", nullptr, nullptr, None, ogLoad,
     "keep the stored colours of JPEG pictures; by default those with an embedded colour profile are converted to "
     "sRGB",
     [](TParseState& S, const QString&, const QString&) { S.O.ColorManagement = false; }},
    {"--output", "-o", "FILE", File, ogOutput, "write the single INPUT to FILE",
     [](TParseState& S, const QString&, const QString& V) {
         S.O.Output = NeedValue(V, "-o needs a file name", S.Command);
     }},
    {"--directory", "-d", "DIR", Folder, ogOutput,
     "write each INPUT into DIR under its own name, and the pictures of a folder INPUT under their paths below it "
     "(DIR is made when missing)",
     [](TParseState& S, const QString&, const QString& V) {
         S.O.Folder = NeedValue(V, "-d needs a folder name", S.Command);
     }},
    {"--format", nullptr, "EXT", Extension, ogOutput,
     "with -d: give the outputs this extension (jpg, bmp, png, ...); default: each input's own", ApplyFormat},
    {"--quality", nullptr, "N", Word, ogEncode, "quality of the lossy outputs, .jpg, .jpeg, .webp, .heic and .avif (1..100, default 85)",
     [](TParseState& S, const QString& N, const QString& V) { S.O.Quality = ParseInteger(N, V, 1, 100, S.Command); }},
    {"--background", nullptr, "COLOR", Word, ogEncode,
     "the colour transparent pixels are composited over in outputs without transparency (.jpg, .bmp, ...), a colour "
     "name or #rrggbb (default white); .png, .webp, .tiff, .heic and .avif outputs keep the transparency",
     ApplyBackground},
    {"--strip", nullptr, nullptr, None, ogEncode,
     "write none of the input's metadata (Exif, XMP, comments, profile) into the outputs",
     [](TParseState& S, const QString&, const QString&) { S.O.Strip = true; }},
    {"--trim", nullptr, nullptr, None, ogTrim,
     "drop the partial blocks at that edge (the output is then up to 15 pixels smaller)",
     [](TParseState& S, const QString&, const QString&) { S.O.Trim = true; }},
    {"--saturation", nullptr, "N", Word, ogAmounts,
     "scales each pixel's HSV saturation by 1 + N/100: 100 doubles it; -100 sets all three channels of each pixel "
     "to its brightest channel's value (not the luminance gray of 'effect gray')",
     [](TParseState& S, const QString& N, const QString& V) {
         // All three adjustment amounts share the range MinAmount..MaxAmount, -100 to 100.
         S.O.Saturation = ParseInteger(N, V, MinAmount, MaxAmount, S.Command);
     }},
    {"--contrast", nullptr, "N", Word, ogAmounts, "-100 flattens, 100 steepens around the middle",
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.Contrast = ParseInteger(N, V, MinAmount, MaxAmount, S.Command);
     }},
    {"--brightness", nullptr, "N", Word, ogAmounts, "shifts the luminance by N% of half the range",
     [](TParseState& S, const QString& N, const QString& V) {
         S.O.Brightness = ParseInteger(N, V, MinAmount, MaxAmount, S.Command);
     }},
    {"--cumulative", nullptr, nullptr, None, ogHistogram,
     "running totals: each bin counts the pixels up to it; with --png, the filled area under them",
     [](TParseState& S, const QString&, const QString&) { S.O.Cumulative = true; }},
    {"--png", nullptr, "FILE", File, ogHistogram,
     "draw the graph into FILE instead of printing counts (its extension picks the format)",
     [](TParseState& S, const QString&, const QString& V) {
         S.O.GraphFile = NeedValue(V, "--png needs a file name", S.Command);
     }},
    {"--size", nullptr, "WxH", Word, ogHistogram, "size of the drawn graph (default 177x61)", ApplySize},
    {"--recursive", "-r", nullptr, None, ogInputs, "the pictures in the folders' subfolders too",
     [](TParseState& S, const QString&, const QString&) { S.O.Recursive = true; }},
    {"--files-from", nullptr, "FILE", File, ogInputs, "more inputs from FILE, one per line; - reads standard input",
     [](TParseState& S, const QString&, const QString& V) {
         S.O.FilesFrom = NeedValue(V, "--files-from needs a file name, or - for standard input", S.Command);
     }},
    {"--null", "-0", nullptr, None, ogInputs, "the list's names end with NUL (find -print0)",
     [](TParseState& S, const QString&, const QString&) { S.O.NulSeparated = true; }},
    {"--shard", nullptr, "K/N", Word, ogInputs,
     "take only share K of N (K from 0 to N-1): the inputs whose path hash (FNV-1a 64 of the path as given, or below "
     "the folder argument) modulo N is K; N runs on the same inputs share them out",
     ApplyShard},
    {"--jobs", "-j", "N", Word, ogBatch,
     "work on N files at once (default: the number of processors), on threads of this process, each file on a "
     "picture of its own; results and messages are those of -j 1",
     [](TParseState& S, const QString& N, const QString& V) { S.O.Jobs = ParseInteger(N, V, 1, MaxJobs, S.Command); }},
    {"--isolate", nullptr, nullptr, None, ogBatch,
     "work on the files in worker processes instead of threads (with -j N, N of them): a file that crashes its "
     "process fails alone, and --max-seconds ends a worker at once; when a worker cannot start, the batch says why "
     "and goes on with fewer (with none, in its own process)",
     [](TParseState& S, const QString&, const QString&) { S.O.Isolate = true; }},
    {"--threads", nullptr, nullptr, None, ogBatch, "accepted for compatibility: threads are the default",
     [](TParseState&, const QString&, const QString&) {}},
    {"--report", nullptr, "FILE", File, ogBatch,
     "write one JSON line per input to FILE: input, output, status (done, failed, skipped), error, width, height, "
     "ms, warnings (FILE's folder is made when missing; FILE appears when the run ends or is stopped, and is never "
     "an input)",
     [](TParseState& S, const QString&, const QString& V) {
         S.O.ReportFile = NeedValue(V, "--report needs a file name", S.Command);
     }},
    {"--max-seconds", nullptr, "N", Word, ogBatch,
     "give up a file that takes longer than N seconds (default 0: no limit); it fails and leaves no output (on "
     "threads a JPEG decode stops at once, other decoders, the change and the encoder at their end; with --isolate "
     "the worker is ended)",
     [](TParseState& S, const QString& N, const QString& V) {
         // 0 is accepted here and means no time limit, which is also the default in TCliOptions.
         S.O.MaxSeconds = ParseInteger(N, V, 0, 1000000, S.Command, QStringLiteral(" seconds"));
     }},
    {"--skip-existing", nullptr, nullptr, None, ogBatch,
     "leave an input whose output exists (resumes a run that was stopped)",
     [](TParseState& S, const QString&, const QString&) { S.O.SkipExisting = true; }},
    {"--summary", nullptr, nullptr, None, ogBatch, "print the summary even with --quiet",
     [](TParseState& S, const QString&, const QString&) { S.O.Summary = true; }},
    {"--quiet", "-q", nullptr, None, ogBatch,
     "print neither the progress bar nor the summary (failures and warnings are still printed)",
     [](TParseState& S, const QString&, const QString&) { S.O.Quiet = true; }},
    {"--max-megapixels", nullptr, "N", Word, ogLimit,
     "refuse a picture whose header declares more than N million pixels, before decoding it (default 200); "
     "--max-megapixels 0 lifts the limit (the 1 GiB bitmap limit stays)",
     [](TParseState& S, const QString& N, const QString& V) {
         // 0 is accepted and lifts the megapixel limit.
         S.O.MaxMegapixels = ParseInteger(N, V, 0, 1000000, S.Command);
     }},
    {"--json", nullptr, nullptr, None, ogInfo,
     "one JSON object per INPUT, on one line: input, format, width, height; for JPEG also components, colour_space, "
     "progressive, arithmetic, orientation (1..8, null when none), profile (its name, null when none), comments; "
     "alpha (true or false) for PNG, WebP, TIFF, HEIC and AVIF; "
     "for a failed INPUT: input and error",
     [](TParseState& S, const QString&, const QString&) { S.O.Json = true; }},
};

// Matches either the long or the short name. Rows without an Apply handler never match. The
// pointer returned points into the static table, so it stays valid.
const TOptionSpec* FindOption(const QString& Name)
{
    for (const TOptionSpec& S : OptionSpecs)
        if (S.Apply && (Name == QLatin1String(S.Long) || (S.Short && Name == QLatin1String(S.Short))))
            return &S;
    return nullptr;
}

// Before the command: only the tool's own options. Returns the index of the
// first argument after the command; sets ShowHelp, ShowVersion and Command.
qsizetype ParseToolOptions(const QStringList& Args, TCliOptions& O)
{
    for (qsizetype i = 0; i < Args.size(); ++i) {
        const QString& A = Args[i];
        // Tool options may be repeated or mixed before the command. "--help adjust" sets ShowHelp
        // and then picks Adjust, so the help shown is adjust's.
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
            // "help" ends parsing: anything after "help COMMAND" is ignored, and returning the
            // size leaves nothing for ParseCommandOptions.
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
    // No command word was found; ParseCommandLine then fails unless help or version was asked for.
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
        // A lone "-" and everything after "--" are inputs, kept in the order given.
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
        // "--quality=90" splits into "--quality" and "90"; without '=' the whole argument is the
        // name, and its value, if it needs one, is the next argument.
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
        // Known options that belong to another command's groups are refused with their own
        // message, not as unknown options.
        if (!(Groups(C) & Spec->Group))
            throw ECliUsage(QStringLiteral("option '%1' does not apply to '%2'").arg(Name, CommandName(C)), C);
        if (Spec->TakesValue() && !HasInlineValue) {
            if (i + 1 >= Args.size())
                throw ECliUsage(QStringLiteral("option '%1' needs a value").arg(Name), C);
            // The next argument is taken whatever it looks like, so "-o -x" sets the output to
            // "-x".
            Value = Args[++i];
        } else if (!Spec->TakesValue() && HasInlineValue) {
            throw ECliUsage(QStringLiteral("option '%1' takes no value").arg(Name), C);
        }
        // The long name is passed whatever form was typed, so "-j 0" is reported as "--jobs needs
        // a whole number from 1 to 256".
        Spec->Apply(State, QLatin1String(Spec->Long), Value);
    }
    // Checked only after the loop, because --png may follow --size.
    if (State.SizeGiven && O.GraphFile.isEmpty())
        throw ECliUsage(QStringLiteral("--size goes with --png FILE"), C);
}

}  // namespace

TCliOptions ParseCommandLine(const QStringList& Args)
{
    TCliOptions O;
    // The full argument list is kept, including tool options, for the workers of a parallel batch.
    O.Arguments = Args;
    const qsizetype First = ParseToolOptions(Args, O);
    // Returns before a command is required, so "pictora --version" alone succeeds.
    if (O.ShowHelp || O.ShowVersion)
        return O;
    if (O.Command == TCommand::None)
        throw ECliUsage(QStringLiteral("no command given"), TCommand::None);

    // A help request wins over anything else on the line.
    for (qsizetype k = First; k < Args.size() && Args[k] != u"--"; ++k)
        if (Args[k] == u"-h" || Args[k] == u"--help") {
            // The scan stops at "--", so a "-h" after it remains a file name. Returning here skips
            // both the option pass and CheckComplete, so "adjust --bogus -h" still shows adjust's
            // help instead of failing.
            O.ShowHelp = true;
            return O;
        }

    ParseCommandOptions(Args, First, O);
    // Runs last because its checks need every option applied and every input collected.
    CheckComplete(O);
    return O;
}

std::span<const TOptionSpec> OptionTable()
{
    // A span over the static table, valid for the whole run; help, the man page and the
    // completions read the options from it.
    return OptionSpecs;
}

QString TryHelpLine(TCommand Command)
{
    const QString Name = CommandName(Command);
    // With no command, the line points to the tool's help; otherwise to that command's help.
    return Name.isEmpty() ? QStringLiteral("Try 'pictora --help' for more information.")
                          : QStringLiteral("Try 'pictora %1 --help' for more information.").arg(Name);
}

QString VersionText()
{
    // Compile-time concatenation of string literals, so PICTORA_VERSION must expand to a string
    // literal.
    return QStringLiteral("pictora " PICTORA_VERSION "\n");
}

}  // namespace pictora::cli
