/*
 * Works on one JPEG file of a transform batch. TransformJPEGFile checks the output's extension,
 * opens the input, guards its size and content, reads it whole, moves its blocks by the chosen
 * effect and writes the result with TAtomicFile. Every exception from these steps is caught and
 * turned into a Failed result. Errors and warnings carry the input's name once it has opened.
 */
#include "cli/TransformCommand.h"

#include "cli/Batch.h"
#include "cli/OpenInput.h"
#include "cli/OutputFiles.h"
#include "cli/SizeGuard.h"
#include "control/LosslessTurn.h"
#include "control/PictoraEffect.h"
#include "jpeg/PictureWriter.h"
#include "platform/ContentSniffing.h"
#include "platform/FileNames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <optional>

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
    File.Write(Data.constData(), Data.size());
    File.Commit();
}

QByteArray TransformedJPEG(const QByteArray& Data, const TCliOptions& O, QString& Warning)
{
    try {
        return TransformJPEGWithMetadata(Data, GeometryOfEffects({O.Effect}),
                                    O.Trim ? TEdgeBlocks::Trim : TEdgeBlocks::Refuse, &Warning);
    } catch (const EJPEGImperfectTransform& E) {
        // Rethrown with the same geometry and a hint appended, so the user learns that --trim lets
        // through a size that leaves partial blocks at the edge.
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
    std::optional<TOpenInput> In;
    try {
        // Checked before the input is opened, so a wrong output name fails without reading
        // anything.
        if (!IsJPEGExtension(FileExtension(Output)))
            throw EInvalidGraphic(
                QStringLiteral("transform writes JPEG files only; the output %1 is not .jpg or .jpeg").arg(Output));
        In.emplace(Input);
        const QString Path = In->Path();
        CheckMegapixels(Path, O.MaxMegapixels);
        if (SniffPictureFile(Path) != "jpg")
            throw EInvalidGraphic(QStringLiteral("Not a JPEG file; 'pictora effect' turns other pictures"));
        // The transformer reads every scan, as the decoder does.
        CheckScans(Path);
        QString Warning;
        const QByteArray Result = TransformedJPEG(ReadWholeFile(Path), O, Warning);
        if (!Warning.isEmpty())
            R.Warnings << QStringLiteral("the data is damaged and was copied as it is (%1)").arg(Warning);
        // Read from the transformed data rather than the input, so Width and Height are those of
        // the output.
        const QSize Size = ReadJPEGBlockGeometry(Result).Size;
        R.Width = Size.width();
        R.Height = Size.height();
        // As for the other commands: a -d folder is made just before a
        // picture goes into it.
        if (!O.Folder.isEmpty())
            MakeFolders(QFileInfo(Output).path());
        WriteWholeFile(Output, Result);
        R.Status = TFileStatus::Done;
    } catch (...) {
        R.Status = TFileStatus::Failed;
        // In is set only after the input has opened; a failure before that, such as the output
        // extension, is reported without the input's name.
        R.Error = In ? In->Named(CurrentExceptionMessage()) : CurrentExceptionMessage();
    }
    for (QString& W : R.Warnings)
        W = In ? In->Named(W) : W;
    // Measured over the whole attempt, whether it succeeded or failed.
    R.Milliseconds = Clock.elapsed();
    return R;
}

}  // namespace pictora::cli
