#include "cli/TransformCommand.h"

#include "cli/Batch.h"
#include "cli/OutputFiles.h"
#include "cli/SizeGuard.h"
#include "control/PictoraEffect.h"
#include "jpeg/LosslessTransform.h"
#include "jpeg/PictureWriter.h"
#include "platform/Classes.h"
#include "platform/ContentSniffing.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace pictora::cli {

namespace {

QByteArray ReadWholeFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EFOpenError(FileName, File.errorString());
    QByteArray Data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read %1: %2").arg(FileName, File.errorString()));
    return Data;
}

void WriteWholeFile(const QString& FileName, const QByteArray& Data)
{
    TAtomicFile File(FileName);
    {
        TFileStream Stream(File.TempName(), fmCreate);
        Stream.WriteBuffer(Data.constData(), int32_t(Data.size()));
    }
    File.Commit();
}

QByteArray TransformedJPEG(const QByteArray& Data, const TCliOptions& O)
{
    try {
        return TransformJPEGUpright(Data, GeometryOfEffects({O.Effect}),
                                    O.Trim ? TEdgeBlocks::Trim : TEdgeBlocks::Refuse);
    } catch (const EJPEGImperfectTransform& E) {
        throw EJPEGImperfectTransform(
            E.Geometry(), E.Message() + QStringLiteral("; --trim drops the partial blocks at the edge"));
    }
}

}  // namespace

TFileResult TransformJPEGFile(const TCliOptions& O, const QString& Input, const QString& Output)
{
    TFileResult R;
    QElapsedTimer Clock;
    Clock.start();
    try {
        if (!IsJPEGExtension(FileExtension(Output)))
            throw EInvalidGraphic(
                QStringLiteral("transform writes JPEG files only; the output %1 is not .jpg or .jpeg").arg(Output));
        CheckMegapixels(Input, O.MaxMegapixels);
        if (SniffPictureFile(Input) != "jpg") {
            // Opened first, so a missing file gets the system's reason.
            ReadWholeFile(Input);
            throw EInvalidGraphic(QStringLiteral("Not a JPEG file; 'pictora effect' turns other pictures"));
        }
        const QByteArray Data = ReadWholeFile(Input);
        const QByteArray Result = TransformedJPEG(Data, O);
        const QSize Size = ReadJPEGBlockGeometry(Result).Size;
        R.Width = Size.width();
        R.Height = Size.height();
        // As for the other commands: a -d folder is made just before a
        // picture goes into it.
        const QString Folder = QFileInfo(Output).path();
        if (!O.Folder.isEmpty() && !QDir().mkpath(Folder))
            throw EFCreateError(QStringLiteral("Cannot make the output folder \"%1\"").arg(Folder));
        WriteWholeFile(Output, Result);
        R.Status = TFileStatus::Done;
    } catch (...) {
        R.Status = TFileStatus::Failed;
        R.Error = CurrentExceptionMessage();
    }
    R.Milliseconds = Clock.elapsed();
    return R;
}

}  // namespace pictora::cli
