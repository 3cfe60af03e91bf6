// TPictoraImage's saving: the one table of writable formats
// (IsWritableExtension), the one atomic writer and the metadata rules every
// program's outputs follow.
#include "control/PictoraImage.h"

#include "control/PictureFile.h"
#include "jpeg/JPEGWriter.h"
#include "metadata/ExifOutput.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

#include <QPainter>

#include <algorithm>

namespace pictora {

namespace {

constexpr int ThumbnailQuality = 80;

// The output's Exif thumbnail: a plain baseline JPEG, ExifThumbnailPixels on
// the longer side (a smaller output at its own size), transparent parts over
// white as in any JPEG.
QImage ThumbnailPixels(const QImage& Output)
{
    if (std::max(Output.width(), Output.height()) <= ExifThumbnailPixels)
        return Output;
    return Output.scaled(ExifThumbnailPixels, ExifThumbnailPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray ExifThumbnailOf(const QImage& Output)
{
    QImage Small = ThumbnailPixels(Output);
    if (Small.isNull())
        return {};
    if (Small.hasAlphaChannel()) {
        QImage Opaque(Small.size(), QImage::Format_RGB32);
        Opaque.fill(Qt::white);
        QPainter(&Opaque).drawImage(0, 0, Small);
        Small = Opaque;
    }
    TMemoryStream Jpeg;
    WriteJPEG(Jpeg, Small, ThumbnailQuality);
    return QByteArray(reinterpret_cast<const char*>(Jpeg.Memory()), qsizetype(Jpeg.Size()));
}

void AddWarning(QStringList* Warnings, const QString& Warning)
{
    if (Warnings && !Warning.isEmpty() && !Warnings->contains(Warning))
        *Warnings << Warning;
}

}  // namespace

namespace {

TJPEGMetadata MetadataOfOutput(const TJPEGMetadata& Input, const TJPEGLoadReport& Load, const TOutputPixels& Output,
                               QStringList* Warnings)
{
    TJPEGMetadata Meta = OutputMetadata(Input, Load);
    QString Warning;
    Meta.Exif = OutputExif(Meta.Exif, Output, &Warning);
    AddWarning(Warnings, Warning);
    if (IsXmpPayload(Meta.Xmp)) {
        Warning.clear();
        const QByteArray Packet =
            OutputXmp(XmpPacketOf(Meta.Xmp), Output.Width, Output.Height, Load.Oriented ? 1 : 0, &Warning);
        Meta.Xmp = Packet.isEmpty() ? QByteArray() : XmpPayloadOf(Packet);
        AddWarning(Warnings, Warning);
    }
    return Meta;
}

}  // namespace

TJPEGMetadata OutputMetadataFor(const TJPEGMetadata& Input, const TJPEGLoadReport& Load, const TBitmap& Output,
                                QStringList* Warnings)
{
    // The picture with its transparency is a copy for a transparent one:
    // made only for a thumbnail.
    const auto Thumbnail = [&Output] { return ExifThumbnailOf(Output.ImageWithAlpha()); };
    return MetadataOfOutput(Input, Load, {Output.Width(), Output.Height(), Thumbnail}, Warnings);
}

TJPEGMetadata OutputMetadataFor(const TJPEGMetadata& Input, const TJPEGLoadReport& Load, int Width, int Height)
{
    return MetadataOfOutput(Input, Load, {Width, Height, {}}, nullptr);
}

QStringList TPictoraImage::Save(const QString& FileName, const TSaveOptions& Options) const
{
    TBitmap* Picture = Bitmap();
    if (!Picture)
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    QStringList Warnings;
    const TJPEGMetadata Meta =
        Options.KeepMetadata ? OutputMetadataFor(FMetadata, FLastLoad, *Picture, &Warnings) : TJPEGMetadata{};
    WritePictureAtomically(*Picture, FileName, Options.Quality, Meta, Options.Background, &Warnings);
    return Warnings;
}

}  // namespace pictora
