#include "cli/FileJob.h"

#include "cli/Batch.h"
#include "cli/Warnings.h"
#include "platform/LibraryMessages.h"
#include "platform/NameBytes.h"
#include "cli/OpenInput.h"
#include "cli/OutputFiles.h"
#include "cli/PictureFiles.h"
#include "cli/SizeGuard.h"
#include "cli/TransformCommand.h"
#include "control/PictoraEffect.h"
#include "control/JPEGPipeline.h"
#include "control/PictoraImage.h"
#include "platform/Deadline.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>

#include <memory>
#include <optional>

namespace pictora::cli {

QString StatusName(TFileStatus Status)
{
    switch (Status) {
    case TFileStatus::Done: return QStringLiteral("done");
    case TFileStatus::Failed: return QStringLiteral("failed");
    case TFileStatus::Skipped: return QStringLiteral("skipped");
    }
    return {};
}

namespace {

void ApplyOperation(TPictoraImage& Control, const TCliOptions& O)
{
    switch (O.Command) {
    case TCommand::Adjust: Control.AdjustColors(int16_t(O.Saturation), int16_t(O.Contrast), int16_t(O.Brightness)); break;
    case TCommand::Effect: ApplyEffect(Control, O.Effect); break;
    default: break;  // convert: the picture as loaded
    }
}

// JPEG to JPEG with a change that works row by row runs in bands as the
// engine's pipeline, to the bytes the whole picture would give. False when
// the job or the file does not stream, or the pipeline gave the file back:
// the whole picture then does the job (and says what is wrong).
bool StreamedAsJPEG(const TCliOptions& O, const QString& Input, const QString& Output, const TLoadOptions& Load,
                    TFileResult& R)
{
    TPictureJob Job;
    switch (O.Command) {
    case TCommand::Adjust:
        Job.Kind = TPictureJob::TKind::Adjust;
        Job.Saturation = int16_t(O.Saturation);
        Job.Contrast = int16_t(O.Contrast);
        Job.Brightness = int16_t(O.Brightness);
        break;
    case TCommand::Effect:
        Job.Kind = TPictureJob::TKind::Effect;
        Job.Effect = O.Effect;
        break;
    default: break;  // convert: the picture as loaded
    }
    Job.Load = Load;
    Job.Quality = O.Quality;
    Job.KeepMetadata = !O.Strip;
    if (!CanStreamJPEG(Job, Input, Output))
        return false;
    TStreamedJPEG Streamed;
    // Written as every output is: its folder made just before, the file
    // through the tool's atomic writer.
    const auto Write = [&](const QByteArray& Encoded) {
        if (!O.Folder.isEmpty())
            MakeFolders(QFileInfo(Output).path());
        TAtomicFile File(Output);
        File.Write(Encoded.constData(), Encoded.size());
        File.Commit();
    };
    if (!StreamJPEGFile(Job, Input, Write, Streamed))
        return false;
    R.Width = Streamed.Width;
    R.Height = Streamed.Height;
    R.Warnings = Streamed.Report.Warnings;
    return true;
}

TFileStatus StatusByName(const QString& Name)
{
    for (TFileStatus S : {TFileStatus::Done, TFileStatus::Failed, TFileStatus::Skipped})
        if (StatusName(S) == Name)
            return S;
    return TFileStatus::Failed;
}

}  // namespace

TFileResult TransformFile(const TCliOptions& O, const QString& Input, const QString& Output)
{
    if (O.Command == TCommand::Transform)
        return TransformJPEGFile(O, Input, Output);
    TFileResult R;
    QElapsedTimer Clock;
    Clock.start();
    std::unique_ptr<TPictoraImage> Control;
    std::optional<TOpenInput> In;
    TLibraryMessages Messages;
    TLoadOptions Load = LoadOptionsOf(O);
    Load.Deadline = TDeadline::In(int64_t(O.MaxSeconds) * 1000);
    QStringList SaveWarnings;  // metadata left out of the output
    try {
        In.emplace(Input);
        const QString Path = In->Path();
        CheckMegapixels(Path, O.MaxMegapixels);
        // A JPEG decode (the pipeline's too) stops by itself at the deadline;
        // the other steps are checked between them. Saving is not
        // interrupted: a file stopped before leaves no output.
        if (!StreamedAsJPEG(O, Path, Output, Load, R)) {
            Control = std::make_unique<TPictoraImage>();
            LoadPictureFile(*Control, Path, Load);
            Load.Deadline.Check();
            R.Width = Control->Picture()->Width();
            R.Height = Control->Picture()->Height();
            ApplyOperation(*Control, O);
            Load.Deadline.Check();
            TBitmap& Result = *Control->Picture()->Bitmap();
            // By content, as the object loaded it: a JPEG named ".bmp" has its
            // metadata, a BMP named ".jpg" has none.
            const TJPEGMetadata Meta =
                O.Strip ? TJPEGMetadata()
                        : OutputMetadataFor(Control->Metadata(), Control->LastLoadReport(), Result, &SaveWarnings);
            // A -d folder (and the subfolders that mirror an input folder) is made
            // just before a picture goes into it, so a run in which every file
            // fails leaves no folder behind either. An -o file's folder must exist.
            if (!O.Folder.isEmpty())
                MakeFolders(QFileInfo(Output).path());
            SavePictureFile(Result, Output, O.Quality, Meta, O.Background, &SaveWarnings);
        }
        R.Status = TFileStatus::Done;
    } catch (const EStopped&) {
        Messages.Take();
        return StoppedResult(O, Clock.elapsed());
    } catch (...) {
        R.Status = TFileStatus::Failed;
        R.Error = In ? In->Named(CurrentExceptionMessage()) : CurrentExceptionMessage();
    }
    if (Control)
        R.Warnings = Control->LastLoadWarnings();
    AddWarnings(R.Warnings, SaveWarnings);
    AddWarnings(R.Warnings, Messages.Take());
    if (In && R.Status == TFileStatus::Done)
        AddWarnings(R.Warnings, ContentWarnings(In->Path()));
    for (QString& W : R.Warnings)
        W = In ? In->Named(W) : W;
    R.Milliseconds = Clock.elapsed();
    return R;
}

TFileResult StoppedResult(const TCliOptions& O, int64_t Milliseconds)
{
    TFileResult R;
    R.Status = TFileStatus::Failed;
    R.Error = QStringLiteral("stopped after %1 seconds (--max-seconds)").arg(O.MaxSeconds);
    R.Milliseconds = Milliseconds;
    return R;
}

namespace {

// Strings cross the socket between a batch and its workers as the bytes
// they are (names and messages may hold bytes that are not UTF-8).
QJsonValue Wire(const QString& S) { return QString::fromLatin1(BytesOfName(S).toBase64()); }
QString Unwire(const QJsonValue& V) { return NameFromBytes(QByteArray::fromBase64(V.toString().toLatin1())); }

}  // namespace

QJsonObject ResultToJson(const TFileResult& R)
{
    QJsonArray Warnings;
    for (const QString& W : R.Warnings)
        Warnings.append(Wire(W));
    return QJsonObject{{QStringLiteral("i"), R.Index},
                       {QStringLiteral("status"), StatusName(R.Status)},
                       {QStringLiteral("error"), Wire(R.Error)},
                       {QStringLiteral("width"), R.Width},
                       {QStringLiteral("height"), R.Height},
                       {QStringLiteral("ms"), qint64(R.Milliseconds)},
                       {QStringLiteral("warnings"), Warnings}};
}

TFileResult ResultFromJson(const QJsonObject& J)
{
    TFileResult R;
    R.Index = J.value(QStringLiteral("i")).toInt(-1);
    R.Status = StatusByName(J.value(QStringLiteral("status")).toString());
    R.Error = Unwire(J.value(QStringLiteral("error")));
    R.Width = J.value(QStringLiteral("width")).toInt();
    R.Height = J.value(QStringLiteral("height")).toInt();
    R.Milliseconds = J.value(QStringLiteral("ms")).toInteger();
    for (const QJsonValue& W : J.value(QStringLiteral("warnings")).toArray())
        R.Warnings << Unwire(W);
    return R;
}

QJsonObject ReportRecord(const QString& Input, const QString& Output, const TFileResult& R)
{
    const bool Sized = R.Width > 0 && R.Height > 0;
    return QJsonObject{{QStringLiteral("input"), Input},
                       {QStringLiteral("output"), Output},
                       {QStringLiteral("status"), StatusName(R.Status)},
                       {QStringLiteral("error"), R.Error.isEmpty() ? QJsonValue() : QJsonValue(R.Error)},
                       {QStringLiteral("width"), Sized ? QJsonValue(R.Width) : QJsonValue()},
                       {QStringLiteral("height"), Sized ? QJsonValue(R.Height) : QJsonValue()},
                       {QStringLiteral("ms"), qint64(R.Milliseconds)},
                       {QStringLiteral("warnings"), QJsonArray::fromStringList(R.Warnings)}};
}

}  // namespace pictora::cli
