#include "cli/FileJob.h"

#include "cli/Batch.h"
#include "cli/PictureFiles.h"
#include "cli/SizeGuard.h"
#include "control/PictoraEffect.h"
#include "control/PictoraImage.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>

#include <memory>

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
    TFileResult R;
    QElapsedTimer Clock;
    Clock.start();
    std::unique_ptr<TPictoraImage> Control;
    try {
        CheckMegapixels(Input, O.MaxMegapixels);
        Control = std::make_unique<TPictoraImage>();
        LoadPictureFile(*Control, Input, LoadOptionsOf(O));
        R.Width = Control->Picture()->Width();
        R.Height = Control->Picture()->Height();
        ApplyOperation(*Control, O);
        const TJPEGMetadata Meta =
            O.Strip || !IsJPEGExtension(FileExtension(Output)) ? TJPEGMetadata() : OutputMetadataOf(*Control);
        // A -d folder (and the subfolders that mirror an input folder) is made
        // just before a picture goes into it, so a run in which every file
        // fails leaves no folder behind either. An -o file's folder must exist.
        const QString Folder = QFileInfo(Output).path();
        if (!O.Folder.isEmpty() && !QDir().mkpath(Folder))
            throw EFCreateError(QStringLiteral("Cannot make the output folder \"%1\"").arg(Folder));
        SavePictureFile(*Control->Picture()->Bitmap(), Output, O.Quality, Meta);
        R.Status = TFileStatus::Done;
    } catch (...) {
        R.Status = TFileStatus::Failed;
        R.Error = CurrentExceptionMessage();
    }
    if (Control)
        R.Warnings = Control->LastLoadWarnings();
    R.Milliseconds = Clock.elapsed();
    return R;
}

QJsonObject ResultToJson(const TFileResult& R)
{
    return QJsonObject{{QStringLiteral("i"), R.Index},
                       {QStringLiteral("status"), StatusName(R.Status)},
                       {QStringLiteral("error"), R.Error},
                       {QStringLiteral("width"), R.Width},
                       {QStringLiteral("height"), R.Height},
                       {QStringLiteral("ms"), qint64(R.Milliseconds)},
                       {QStringLiteral("warnings"), QJsonArray::fromStringList(R.Warnings)}};
}

TFileResult ResultFromJson(const QJsonObject& J)
{
    TFileResult R;
    R.Index = J.value(QStringLiteral("i")).toInt(-1);
    R.Status = StatusByName(J.value(QStringLiteral("status")).toString());
    R.Error = J.value(QStringLiteral("error")).toString();
    R.Width = J.value(QStringLiteral("width")).toInt();
    R.Height = J.value(QStringLiteral("height")).toInt();
    R.Milliseconds = J.value(QStringLiteral("ms")).toInteger();
    for (const QJsonValue& W : J.value(QStringLiteral("warnings")).toArray())
        R.Warnings << W.toString();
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
