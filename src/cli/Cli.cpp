#include "cli/Cli.h"

#include "cli/Batch.h"
#include "cli/Histogram.h"
#include "jpeg/JPEGHeader.h"
#include "cli/JsonLine.h"
#include "cli/Warnings.h"
#include "platform/LibraryMessages.h"
#include "platform/NameBytes.h"
#include "cli/OpenInput.h"
#include "cli/OutputFiles.h"
#include "cli/InputList.h"
#include "cli/PhotoDescription.h"
#include "cli/PictureDetails.h"
#include "cli/PictureFiles.h"
#include "cli/SizeGuard.h"
#include "cli/TransformBatch.h"
#include "cli/Workers.h"
#include "control/PictoraImage.h"
#include "platform/ContentSniffing.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <map>
#include <memory>
#include <optional>

namespace pictora::cli {

namespace {

// Text for the terminal: names as the bytes they are.
std::string Text(const QString& S) { return Shown(S); }

// Loads FileName into Control and prints the load's warnings, after a failed
// load too (before its error).
// The load's warnings, the libraries' messages and what the content shows, under the input's name.
QStringList LoadWarnings(TPictoraImage& Control, const TOpenInput& In, TLibraryMessages& Messages, bool Loaded,
                         QStringList Warnings)
{
    AddWarnings(Warnings, Control.LastLoadWarnings());
    AddWarnings(Warnings, Messages.Take());
    if (Loaded)
        AddWarnings(Warnings, ContentWarnings(In.Path()));
    for (QString& W : Warnings)
        W = In.Named(W);
    return Warnings;
}

// Loads the opened input into Control and prints the load's warnings after
// Earlier ones (the header readers'), each once, after a failed load too
// (before its error, which names the input).
void LoadAndWarn(TPictoraImage& Control, const TOpenInput& In, const QString& Name, const TLoadOptions& Options,
                 std::ostream& Errors, const QStringList& Earlier = {})
{
    TLibraryMessages Messages;
    try {
        LoadPictureFile(Control, In.Path(), Options);
    } catch (const Exception& E) {
        PrintWarnings(Errors, Name, LoadWarnings(Control, In, Messages, false, Earlier));
        throw Exception(In.Named(E.Message()));
    } catch (...) {
        PrintWarnings(Errors, Name, LoadWarnings(Control, In, Messages, false, Earlier));
        throw;
    }
    PrintWarnings(Errors, Name, LoadWarnings(Control, In, Messages, true, Earlier));
}

int RunHistogram(const TCliOptions& O, std::ostream& Out, std::ostream& Errors)
{
    const QString& Input = O.Inputs.first();
    auto Action = [&](int) {
        if (!O.GraphFile.isEmpty()) {
            TInputGuard({Input}).Check(O.GraphFile);
            RemoveStaleTemporaries(QFileInfo(O.GraphFile).absolutePath());
        }
        const TOpenInput In(Input);
        QStringList HeaderWarnings;  // the header readers may speak too
        {
            TLibraryMessages Messages;
            try {
                CheckMegapixels(In.Path(), O.MaxMegapixels);
            } catch (...) {
                PrintWarnings(Errors, Input, Messages.Take());
                throw;
            }
            HeaderWarnings = Messages.Take();
        }
        auto Control = std::make_unique<TPictoraImage>();
        LoadAndWarn(*Control, In, Input, LoadOptionsOf(O), Errors, HeaderWarnings);
        if (!O.GraphFile.isEmpty()) {
            TBitmap Graph;
            DrawGraphBitmap(*Control, O.GraphKind, O.Cumulative, O.GraphWidth, O.GraphHeight, Graph);
            TLibraryMessages Messages;
            try {
                SavePictureFile(Graph, O.GraphFile);
            } catch (...) {
                PrintWarnings(Errors, O.GraphFile, Messages.Take());
                throw;
            }
            PrintWarnings(Errors, O.GraphFile, Messages.Take());
            return;
        }
        THistogram Counts = CountHistogram(*Control, O.GraphKind);
        if (O.Cumulative)
            MakeCumulative(Counts);
        std::string Lines;
        for (size_t Bin = 0; Bin < Counts.size(); ++Bin)
            Lines += std::to_string(Bin) + ' ' + std::to_string(Counts[Bin]) + '\n';
        Out << Lines << std::flush;
    };
    const TBatchResult R = RunBatch({Input}, Action, Errors, false);
    return R.Failed > 0 ? ExitFailure : ExitSuccess;
}

// A comment as one printable line: control characters and bytes that are not
// UTF-8 are shown as escapes.
QString PrintableComment(const QByteArray& Bytes)
{
    QString Result;
    const QString Decoded = QString::fromUtf8(Bytes);
    const bool Utf8 = Decoded.toUtf8() == Bytes;
    if (!Utf8) {
        for (char C : Bytes) {
            const uint8_t B = uint8_t(C);
            if (B >= 0x20 && B < 0x7F && B != '\\')
                Result += QChar(B);
            else
                Result += QStringLiteral("\\x%1").arg(B, 2, 16, QLatin1Char('0'));
        }
        return Result;
    }
    for (QChar C : Decoded) {
        if (C == u'\\')
            Result += QStringLiteral("\\\\");
        else if (C == u'\n')
            Result += QStringLiteral("\\n");
        else if (C == u'\r')
            Result += QStringLiteral("\\r");
        else if (C == u'\t')
            Result += QStringLiteral("\\t");
        else if (C.unicode() < 0x20 || C.unicode() == 0x7F)
            Result += QStringLiteral("\\x%1").arg(C.unicode(), 2, 16, QLatin1Char('0'));
        else
            Result += C;
    }
    return Result;
}

// The JSON object of one input's information: input, width, height, format;
// for JPEG also components, colour_space, progressive, arithmetic,
// orientation, profile, comments.
QJsonObject InfoJson(const QString& Input, const QString& Format, int Width, int Height)
{
    return QJsonObject{{QStringLiteral("input"), Input},
                       {QStringLiteral("format"), Format},
                       {QStringLiteral("width"), Width},
                       {QStringLiteral("height"), Height}};
}

// A JPEG file's information from its header alone.
void DescribeJPEG(const QString& Input, QString& Lines, QJsonObject& Json)
{
    const TJPEGHeader H = ReadJPEGHeader(Input);
    const int Orientation = H.Metadata.Orientation();
    const QString Profile = H.Metadata.ProfileName();
    Lines += QStringLiteral("  size: %1 x %2 pixels\n").arg(H.Width).arg(H.Height);
    Lines += QStringLiteral("  format: JPEG\n");
    Lines += QStringLiteral("  components: %1\n").arg(H.Components);
    Lines += QStringLiteral("  colour space: %1\n").arg(H.ColorSpace);
    Lines += QStringLiteral("  progressive: %1\n").arg(H.Progressive ? u"yes" : u"no");
    if (H.Arithmetic)
        Lines += QStringLiteral("  coding: arithmetic\n");
    Lines += QStringLiteral("  orientation: %1\n").arg(OrientationText(Orientation));
    Lines += QStringLiteral("  profile: %1\n").arg(Profile.isEmpty() ? QStringLiteral("none") : Profile);
    Lines += QStringLiteral("  comments: %1\n").arg(H.CommentCount);
    QJsonArray Comments;
    for (const QByteArray& C : H.Metadata.Comments) {
        Lines += QStringLiteral("  comment: %1\n").arg(PrintableComment(C));
        // Text as it is when it is UTF-8, escaped as above when not.
        const QString Text = QString::fromUtf8(C);
        Comments.append(Text.toUtf8() == C ? Text : PrintableComment(C));
    }
    Json = InfoJson(Input, QStringLiteral("JPEG"), H.Width, H.Height);
    Json.insert(QStringLiteral("components"), H.Components);
    Json.insert(QStringLiteral("colour_space"), H.ColorSpace);
    Json.insert(QStringLiteral("progressive"), H.Progressive);
    Json.insert(QStringLiteral("arithmetic"), H.Arithmetic);
    Json.insert(QStringLiteral("orientation"), Orientation > 0 ? QJsonValue(Orientation) : QJsonValue());
    Json.insert(QStringLiteral("profile"), Profile.isEmpty() ? QJsonValue() : QJsonValue(Profile));
    Json.insert(QStringLiteral("comments"), Comments);
}

// The size of a picture that is not JPEG as the control loads it: for a
// format whose header does not tell it.
// (The megapixel check has nothing to go by then: the header gave no size.)
QSize LoadedSize(const TCliOptions& O, const TOpenInput& In, const QString& Input, std::ostream& Errors,
                 const QStringList& HeaderWarnings)
{
    auto Control = std::make_unique<TPictoraImage>();
    LoadAndWarn(*Control, In, Input, LoadOptionsOf(O), Errors, HeaderWarnings);
    return QSize(Control->Picture()->Width(), Control->Picture()->Height());
}

void PrintInfo(const TCliOptions& O, const QString& Input, std::ostream& Out, std::ostream& Errors)
{
    const TOpenInput In(Input);
    QString Lines = Input + u'\n';
    QJsonObject Json;
    QByteArray Sniffed;
    std::optional<QSize> Size;
    QStringList HeaderWarnings;
    {
        // Headers only; what their readers print is the file's warning.
        TLibraryMessages Messages;
        auto Take = [&] {
            HeaderWarnings = Messages.Take();
            for (QString& W : HeaderWarnings)
                W = In.Named(W);
        };
        try {
            // By content, as the other commands load it: a JPEG named ".bmp"
            // is described as JPEG, a BMP named ".jpg" as BMP.
            QFile File(In.Path());
            const QByteArray Head = OpenPictureHead(File);
            Sniffed = SniffPictureFile(File, Head);
            if (Sniffed == "jpg") {
                DescribeJPEG(In.Path(), Lines, Json);
                Json.insert(QStringLiteral("input"), Input);
            } else {
                Size = DeclaredSize(In.Path(), Head);
            }
        } catch (const Exception& E) {
            Take();
            PrintWarnings(Errors, Input, HeaderWarnings);
            throw Exception(In.Named(E.Message()));
        }
        Take();
    }
    if (Sniffed != "jpg" && (!Size || Size->width() <= 0 || Size->height() <= 0))
        Size = LoadedSize(O, In, Input, Errors, HeaderWarnings);
    else
        PrintWarnings(Errors, Input, HeaderWarnings);
    if (Sniffed != "jpg") {
        // Content nothing recognises was read by its extension.
        const QString Format = PictureFormatName(Sniffed.isEmpty() ? FileExtension(Input) : QString::fromLatin1(Sniffed));
        Lines += QStringLiteral("  size: %1 x %2 pixels\n").arg(Size->width()).arg(Size->height());
        Lines += QStringLiteral("  format: %1\n").arg(Format);
        Json = InfoJson(Input, Format, Size->width(), Size->height());
    }
    for (const TPictureDetail& D : PictureDetails(In.Path(), Sniffed)) {
        if (!D.Label.isEmpty())
            Lines += QStringLiteral("  %1: %2\n").arg(D.Label, D.Text);
        if (!D.Key.isEmpty())
            Json.insert(D.Key, D.Value);
    }
    if (O.Json)
        Out << JsonLine(Json).toStdString() << std::flush;
    else
        Out << Text(Lines) << std::flush;
}

int RunInfo(const TCliOptions& O, std::ostream& Out, std::ostream& Errors)
{
    std::vector<TInputFile> Inputs;
    try {
        Inputs = TakeShard(CollectInputs(O), O);
    } catch (const Exception& E) {
        Errors << "pictora: " << Text(E.Message()) << std::endl;
        return ExitUsage;
    }
    QStringList Names;
    for (const TInputFile& F : Inputs)
        Names << F.Path;
    auto Action = [&](int i) {
        try {
            if (!Inputs[size_t(i)].Problem.isEmpty())
                throw Exception(Inputs[size_t(i)].Problem);
            PrintInfo(O, Names[i], Out, Errors);
        } catch (...) {
            // With --json every input has its object, failed ones too.
            if (O.Json)
                Out << JsonLine(QJsonObject{{QStringLiteral("input"), Names[i]},
                                            {QStringLiteral("error"), CurrentExceptionMessage()}})
                           .toStdString()
                    << std::flush;
            throw;
        }
    };
    const TBatchResult R = RunBatch(Names, Action, Errors, false);
    return R.Failed > 0 ? ExitFailure : ExitSuccess;
}

}  // namespace

int PrepareCommandLine(const QStringList& Args, TCliOptions& Options, std::ostream& Out, std::ostream& Errors)
{
    // A worker of a parallel batch: the batch's command line comes over its
    // socket (see Workers.h).
    if (Args.size() == 1 && Args.first() == QLatin1String(WorkerFlag)) {
        Options.Worker = true;
        return -1;
    }
    try {
        Options = ParseCommandLine(Args);
    } catch (const ECliUsage& E) {
        Errors << "pictora: " << Text(E.Message()) << '\n' << Text(TryHelpLine(E.Command())) << std::endl;
        return ExitUsage;
    }
    if (Options.ShowHelp) {
        Out << Text(HelpText(Options.Command)) << std::flush;
        return ExitSuccess;
    }
    if (Options.ShowVersion) {
        Out << Text(VersionText()) << std::flush;
        return ExitSuccess;
    }
    return -1;
}

int FinishStandardOutput(int Status, std::ostream& Out, std::ostream& Errors)
{
    Out.flush();
    if (Out.good())
        return Status;
    Errors << "pictora: write error on standard output" << std::endl;
    return Status == ExitSuccess ? ExitFailure : Status;
}

int RunCommand(const TCliOptions& Options, std::ostream& Out, std::ostream& Errors, bool Progress)
{
    if (Options.Worker)
        return RunWorker();
    switch (Options.Command) {
    case TCommand::Adjust:
    case TCommand::Effect:
    case TCommand::Convert:
    case TCommand::Transform: return RunTransformBatch(Options, Errors, Progress);
    case TCommand::Histogram: return RunHistogram(Options, Out, Errors);
    case TCommand::Info: return RunInfo(Options, Out, Errors);
    case TCommand::None: break;
    }
    return ExitUsage;
}

}  // namespace pictora::cli
