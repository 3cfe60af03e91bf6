#include "cli/Cli.h"

#include "cli/Batch.h"
#include "cli/Histogram.h"
#include "cli/JPEGHeader.h"
#include "cli/OutputFiles.h"
#include "cli/PictureFiles.h"
#include "control/Pictora.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <map>
#include <memory>
#include <optional>

namespace pictora::cli {

namespace {

std::string Text(const QString& S) { return S.toStdString(); }

QString ExtensionOf(const QString& FileName)
{
    QString Ext = ExtractFileExt(FileName).toLower();
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    return Ext;
}

TLoadOptions LoadOptionsOf(const TCliOptions& O) { return {O.ScaleRatio, O.BlockSmoothing}; }

// The files a run must not write over: every input that exists.
class TInputGuard {
public:
    explicit TInputGuard(const QStringList& Inputs)
    {
        for (const QString& Input : Inputs)
            if (const auto Id = FileIdentity(Input))
                FInputs.push_back({*Id, Input});
    }
    // Raises when Output names an input file (under any name or link).
    void Check(const QString& Output) const
    {
        const auto Id = FileIdentity(Output);
        if (!Id)
            return;
        for (const auto& [InputId, Name] : FInputs)
            if (InputId == *Id)
                throw Exception(QStringLiteral("will not overwrite the input file %1 (output %2)").arg(Name, Output));
    }

private:
    std::vector<std::pair<TFileIdentity, QString>> FInputs;
};

void ApplyOperation(TPictora& Control, const TCliOptions& O)
{
    switch (O.Command) {
    case TCommand::Adjust: Control.AdjustColors(int16_t(O.Saturation), int16_t(O.Contrast), int16_t(O.Brightness)); break;
    case TCommand::Effect:
        switch (O.Effect) {
        case TEffect::Invert: Control.Invert(); break;
        case TEffect::Gray: Control.ToGray(); break;
        case TEffect::FlipHorizontal: Control.FlipHorizontal(); break;
        case TEffect::FlipVertical: Control.FlipVertical(); break;
        }
        break;
    default: break;  // convert: the picture as loaded
    }
}

int RunTransform(const TCliOptions& O, std::ostream& Errors, bool Progress)
{
    QStringList Outputs;
    if (!O.Output.isEmpty()) {
        Outputs << O.Output;
    } else {
        for (const QString& Input : O.Inputs)
            Outputs << FolderOutputPath(Input, O.Folder, O.Format);
    }
    // The output folder is made just before the first picture goes into it,
    // so a run in which every file fails leaves no folder behind either.
    bool FolderReady = O.Folder.isEmpty();
    const TInputGuard Guard(O.Inputs);
    // Absolute output names written so far, and by which input: two inputs of
    // the same name from different folders must not overwrite each other.
    std::map<QString, QString> Written;

    auto Action = [&](int i) {
        const QString& Input = O.Inputs[i];
        const QString& Output = Outputs[i];
        const QString Ext = ExtensionOf(Output);
        if (Ext.isEmpty())
            throw Exception(
                QStringLiteral("output %1 has no extension to choose its format by; give one with --format").arg(Output));
        if (!IsWritableExtension(Ext))
            throw Exception(QStringLiteral("cannot write '.%1' pictures (output %2); choose another with --format")
                                .arg(Ext, Output));
        Guard.Check(Output);
        const QString Key = QFileInfo(Output).absoluteFilePath();
        if (const auto It = Written.find(Key); It != Written.end())
            throw Exception(QStringLiteral("output %1 was already written from %2 in this run").arg(Output, It->second));

        auto Control = std::make_unique<TPictora>(nullptr);
        LoadPictureFile(*Control, Input, LoadOptionsOf(O));
        ApplyOperation(*Control, O);
        if (!FolderReady) {
            if (!QDir().mkpath(O.Folder))
                throw EFCreateError(QStringLiteral("Cannot make the output folder \"%1\"").arg(O.Folder));
            FolderReady = true;
        }
        SavePictureFile(*Control->Picture()->Bitmap(), Output);
        Written.emplace(Key, Input);
    };
    const TBatchResult R = RunBatch(O.Inputs, Action, Errors, Progress);
    return R.Failed > 0 ? ExitFailure : ExitSuccess;
}

int RunHistogram(const TCliOptions& O, std::ostream& Out, std::ostream& Errors)
{
    const QString& Input = O.Inputs.first();
    auto Action = [&](int) {
        if (!O.GraphFile.isEmpty())
            TInputGuard(O.Inputs).Check(O.GraphFile);
        auto Control = std::make_unique<TPictora>(nullptr);
        LoadPictureFile(*Control, Input, LoadOptionsOf(O));
        if (!O.GraphFile.isEmpty()) {
            TBitmap Graph;
            DrawGraphBitmap(*Control, O.GraphKind, O.Cumulative, O.GraphWidth, O.GraphHeight, Graph);
            SavePictureFile(Graph, O.GraphFile);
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

QString SniffFormat(const QString& FileName, const QByteArray& Head)
{
    if (Head.startsWith("BM"))
        return QStringLiteral("BMP");
    const QByteArray Format = QImageReader::imageFormat(FileName);
    if (!Format.isEmpty())
        return QString::fromLatin1(Format).toUpper();
    return QStringLiteral("unknown");
}

int RunInfo(const TCliOptions& O, std::ostream& Out, std::ostream& Errors)
{
    auto Action = [&](int i) {
        const QString& Input = O.Inputs[i];
        QFile File(Input);
        if (!File.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(Input, File.errorString()));
        const QByteArray Head = File.read(16);
        File.close();

        QString Lines = Input + u'\n';
        if (LooksLikeJPEG(Head)) {
            const TJPEGHeader H = ReadJPEGHeader(Input);
            Lines += QStringLiteral("  size: %1 x %2 pixels\n").arg(H.Width).arg(H.Height);
            Lines += QStringLiteral("  format: JPEG\n");
            Lines += QStringLiteral("  components: %1\n").arg(H.Components);
            Lines += QStringLiteral("  colour space: %1\n").arg(H.ColorSpace);
            Lines += QStringLiteral("  progressive: %1\n").arg(H.Progressive ? u"yes" : u"no");
            if (H.Arithmetic)
                Lines += QStringLiteral("  coding: arithmetic\n");
            Lines += QStringLiteral("  comments: %1\n").arg(H.Comments.size());
            for (const QByteArray& C : H.Comments)
                Lines += QStringLiteral("  comment: %1\n").arg(PrintableComment(C));
        } else {
            // Other formats: the size the control reads.
            auto Control = std::make_unique<TPictora>(nullptr);
            LoadPictureFile(*Control, Input, {});
            Lines += QStringLiteral("  size: %1 x %2 pixels\n")
                         .arg(Control->Picture()->Width())
                         .arg(Control->Picture()->Height());
            Lines += QStringLiteral("  format: %1\n").arg(SniffFormat(Input, Head));
        }
        Out << Text(Lines) << std::flush;
    };
    const TBatchResult R = RunBatch(O.Inputs, Action, Errors, false);
    return R.Failed > 0 ? ExitFailure : ExitSuccess;
}

}  // namespace

int PrepareCommandLine(const QStringList& Args, TCliOptions& Options, std::ostream& Out, std::ostream& Errors)
{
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
    switch (Options.Command) {
    case TCommand::Adjust:
    case TCommand::Effect:
    case TCommand::Convert: return RunTransform(Options, Errors, Progress);
    case TCommand::Histogram: return RunHistogram(Options, Out, Errors);
    case TCommand::Info: return RunInfo(Options, Out, Errors);
    case TCommand::None: break;
    }
    return ExitUsage;
}

}  // namespace pictora::cli
