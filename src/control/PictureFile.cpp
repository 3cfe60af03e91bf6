#include "control/PictureFile.h"

#include "control/AtomicFile.h"
#include "jpeg/PictureWriter.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace pictora {

QString LowerExtension(const QString& FileName)
{
    QString Ext = ExtractFileExt(FileName).toLower();
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    return Ext;
}

void WriteFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    TAtomicFile File(FileName, true);
    File.Write(Bytes.constData(), Bytes.size());
    File.Commit();
}

void WritePictureAtomically(TBitmap& Bitmap, const QString& FileName, int Quality, const TJPEGMetadata& Meta,
                            const QColor& Background)
{
    const QString Ext = LowerExtension(FileName);
    if (Ext.isEmpty())
        throw EInvalidGraphic(QStringLiteral("The name has no extension to choose the format by"));
    if (!IsWritableExtension(Ext))
        throw EInvalidGraphic(QStringLiteral("Pictures cannot be written as \".%1\" files").arg(Ext));
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));

    // Encoded in memory first: nothing touches the disk unless the encoder
    // succeeded.
    TMemoryStream Encoded;
    WritePictureAs(Bitmap, Ext, Encoded, Quality, Meta, Background);

    WriteFileAtomically(FileName, QByteArray::fromRawData(reinterpret_cast<const char*>(Encoded.Memory()),
                                                          qsizetype(Encoded.Size())));
}

}  // namespace pictora
