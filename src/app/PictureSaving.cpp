#include "app/PictureSaving.h"

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/PictureWriter.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

using namespace pictora;

void RenderFullSize(const TBitmap& Source, const TAdjustment& Amounts, const std::vector<TEffect>& Effects,
                    TBitmap& Result)
{
    // A hidden control runs the same methods the command-line tool runs on its
    // hidden control, so the pixels are the same. It shares Source's pixels
    // until the first change writes a copy of its own.
    TPictora Worker(nullptr);
    Worker.Picture()->SetBitmap(&Source);
    // All three at 0 leave every pixel as it is: no pass over the picture.
    if (!Amounts.IsNone())
        Worker.AdjustColors(Amounts.Saturation, Amounts.Contrast, Amounts.Brightness);
    ApplyEffects(Worker, Effects);
    Result.Assign(Worker.Picture()->Bitmap());
}

QString LowerExtension(const QString& FileName)
{
    QString Ext = ExtractFileExt(FileName).toLower();
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    return Ext;
}

bool IsWritablePictureExtension(const QString& Extension)
{
    if (Extension == u"jpg" || Extension == u"jpeg" || Extension == u"bmp")
        return true;
    return !Extension.isEmpty() && QImageWriter::supportedImageFormats().contains(Extension.toLatin1());
}


void WritePictureFile(TBitmap& Bitmap, const QString& FileName, const TJPEGMetadata& Meta)
{
    const QString Ext = LowerExtension(FileName);
    if (Ext.isEmpty())
        throw EInvalidGraphic(QStringLiteral("The name has no extension to choose the format by"));
    if (!IsWritablePictureExtension(Ext))
        throw EInvalidGraphic(QStringLiteral("Pictures cannot be written as \".%1\" files").arg(Ext));
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));

    // Encoded in memory first: nothing touches the disk unless the encoder
    // succeeded.
    TMemoryStream Encoded;
    WritePictureAs(Bitmap, Ext, Encoded, JPEGSaveQuality, Meta);

    WriteFileAtomically(FileName, QByteArray::fromRawData(reinterpret_cast<const char*>(Encoded.Memory()),
                                                          qsizetype(Encoded.Size())));
}

void WriteFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile File(FileName);
    // Never write in place: a failure must not leave half a picture.
    File.setDirectWriteFallback(false);
    if (!File.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Cannot create \"%1\": %2").arg(QDir::toNativeSeparators(FileName), File.errorString()));
    if (File.write(Bytes) != Bytes.size() || !File.commit())
        throw EWriteError(
            QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(FileName), File.errorString()));
}
