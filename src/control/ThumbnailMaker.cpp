#include "control/ThumbnailMaker.h"

#include "jpeg/DirectLoader.h"
#include "jpeg/ExifThumbnail.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/Classes.h"
#include "platform/ContentSniffing.h"
#include "platform/Orientation.h"
#include "platform/SysUtils.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace pictora {

namespace {

QMutex ReadersLock;
QHash<QString, TEmbeddedThumbnailReader>& EmbeddedReaders()
{
    static QHash<QString, TEmbeddedThumbnailReader> Readers;
    return Readers;
}

TEmbeddedThumbnailReader EmbeddedReaderFor(const QString& Format)
{
    const QMutexLocker Lock(&ReadersLock);
    return EmbeddedReaders().value(Format);
}

QImage FittedTo(const QImage& Image, int Pixels)
{
    if (Image.width() <= Pixels && Image.height() <= Pixels)
        return Image;
    return Image.scaled(Pixels, Pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The Exif thumbnail, upright, when it is at least Pixels on its longer side
// (a smaller one would look blurred next to the others); null otherwise. A
// damaged embedded thumbnail is not the file's fault: the caller decodes the
// picture instead.
QImage UsableExifThumbnail(const TJPEGMetadata& Metadata, int Pixels)
{
    const QByteArray Data = ExifThumbnailJPEG(Metadata.Exif);
    if (Data.isEmpty())
        return {};
    try {
        TMemoryStream Stream;
        Stream.SetSize(Data.size());
        std::memcpy(Stream.Memory(), Data.constData(), size_t(Data.size()));
        TJPEGBitmap Thumbnail;
        Thumbnail.LoadFromStream(Stream);
        QImage Image = Thumbnail.Image();
        if (std::max(Image.width(), Image.height()) < Pixels)
            return {};
        OrientImage(Image, Metadata.Orientation() ? Metadata.Orientation() : 1);
        return Image;
    } catch (const Exception&) {
        return {};
    }
}

TMadeThumbnail JPEGThumbnail(const QString& FileName, int Pixels)
{
    const TJPEGMetadata Metadata = ReadJPEGMetadataFile(FileName);
    if (QImage Exif = UsableExifThumbnail(Metadata, Pixels); !Exif.isNull())
        return {FittedTo(Exif, Pixels), {}, TThumbnailSource::ExifThumbnail};
    // 1/8 is the library's cheapest scale: the inverse DCT makes one pixel of
    // each 8 x 8 block, so most of the decoding work is never done.
    TBitmap Bitmap;
    TDirectJPEGOptions Options;
    Options.ScaleRatio = 12;
    Options.Load = TJPEGLoadOptions{true, true};
    DecodeJPEGFile(FileName, Options, [&]() -> TBitmap& { return Bitmap; });
    return {FittedTo(Bitmap.Image(), Pixels), {}, TThumbnailSource::ScaledDecode};
}

TMadeThumbnail ReducedLoad(const QString& FileName, int Pixels)
{
    QImageReader Reader(FileName);
    Reader.setDecideFormatFromContent(true);
    Reader.setAutoTransform(true);
    QSize Stored = Reader.size();
    if (Stored.isValid() && !BitmapSizeAllowed(Stored.width(), Stored.height()))
        throw EInvalidGraphic(QStringLiteral("The picture is too large (%1 x %2 pixels)")
                                  .arg(Stored.width())
                                  .arg(Stored.height()));
    if (Stored.isValid() && (Stored.width() > Pixels || Stored.height() > Pixels))
        Reader.setScaledSize(Stored.scaled(Pixels, Pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage Image = Reader.read();
    if (Image.isNull())
        throw EInvalidGraphic(Reader.errorString());
    const bool Sideways = Reader.transformation() & QImageIOHandler::TransformationRotate90;
    return {FittedTo(Image, Pixels), Sideways ? Stored.transposed() : Stored, TThumbnailSource::ReducedLoad};
}

}  // namespace

void SetEmbeddedThumbnailReader(const QString& Format, TEmbeddedThumbnailReader Reader)
{
    const QMutexLocker Lock(&ReadersLock);
    if (Reader)
        EmbeddedReaders().insert(Format, std::move(Reader));
    else
        EmbeddedReaders().remove(Format);
}

TMadeThumbnail MakeThumbnail(const QString& FileName, int Pixels)
{
    const QString Format = QString::fromLatin1(SniffPictureFile(FileName));
    if (Format == u"jpg")
        return JPEGThumbnail(FileName, Pixels);
    // By content, or by name where no reader of this build recognises the
    // content (HEIF without Qt's plugin).
    TEmbeddedThumbnailReader Reader = EmbeddedReaderFor(Format);
    if (!Reader && Format.isEmpty())
        Reader = EmbeddedReaderFor(ExtractFileExt(FileName).mid(1).toLower());
    if (Reader) {
        if (QImage Item = Reader(FileName); !Item.isNull())
            return {FittedTo(Item, Pixels), {}, TThumbnailSource::EmbeddedItem};
    }
    return ReducedLoad(FileName, Pixels);
}

}  // namespace pictora
