/*
 * Turns a bitmap into file bytes and puts them on disk. WritePictureAtomically checks the name and
 * the bitmap, encodes into a memory stream through EncodePicture, then hands the bytes to
 * WriteFileAtomically. EncodePicture lets the JPEG and HEIF encoders, or any picture without Exif
 * or XMP, write straight to the target stream. Other formats are encoded into memory first, so
 * WithFileMetadata can rewrite the whole file before it is copied out.
 */
#include "control/PictureFile.h"

#include "control/AtomicFile.h"
#include "heif/HEIFBitmap.h"
#include "jpeg/PictureWriter.h"
#include "metadata/ExifOutput.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace pictora {

// The dot that ExtractFileExt keeps is dropped after lowering: "a.PNG" gives ".png", then "png".
QString LowerExtension(const QString& FileName)
{
    QString Ext = ExtractFileExt(FileName).toLower();
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    return Ext;
}

// Commit runs only after Write has returned, so a Write that throws never puts bytes under
// FileName.
void WriteFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    TAtomicFile File(FileName, true);
    File.Write(Bytes.constData(), Bytes.size());
    File.Commit();
}

namespace {

// fromRawData does not copy: the array points into Stream's memory and is valid only while Stream
// lives unchanged.
QByteArray BytesOf(TMemoryStream& Stream)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(Stream.Memory()), qsizetype(Stream.Size()));
}

void WriteBytes(TStream& Stream, const QByteArray& Bytes)
{
    for (qsizetype Done = 0; Done < Bytes.size();) {
        // Each piece fits the int32_t count: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const int32_t N = int32_t(std::min<qsizetype>(Bytes.size() - Done, 1 << 30));
        Stream.WriteBuffer(Bytes.constData() + Done, N);
        Done += N;
    }
}

}  // namespace

void EncodePicture(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality, const TJPEGMetadata& Meta,
                   const QColor& Background, QStringList* Warnings)
{
    // JPEG and HEIF encoders write the blocks themselves.
    const QByteArray Xmp = XmpPacketOf(Meta.Xmp);
    if (IsJPEGExtension(Extension) || IsHEIFExtension(Extension) || (Meta.Exif.isEmpty() && Xmp.isEmpty())) {
        WritePictureAs(Bitmap, Extension, Stream, Quality, Meta, Background);
        return;
    }
    TMemoryStream Encoded;
    WritePictureAs(Bitmap, Extension, Encoded, Quality, Meta, Background);
    QString Warning;
    WriteBytes(Stream, WithFileMetadata(BytesOf(Encoded), Meta.Exif, Xmp, &Warning));
    // Metadata that fails becomes a warning here; the picture bytes above are written all the
    // same.
    if (Warnings && !Warning.isEmpty())
        *Warnings << Warning;
}

void WritePictureAtomically(TBitmap& Bitmap, const QString& FileName, int Quality, const TJPEGMetadata& Meta,
                            const QColor& Background, QStringList* Warnings)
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
    EncodePicture(Bitmap, Ext, Encoded, Quality, Meta, Background, Warnings);

    WriteFileAtomically(FileName, BytesOf(Encoded));
}

}  // namespace pictora
