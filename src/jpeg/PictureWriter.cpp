#include "jpeg/PictureWriter.h"

#include "heif/HEIFBitmap.h"
#include "jpeg/JPEGWriter.h"
#include "platform/AlphaPlane.h"
#include "platform/QtImageIO.h"
#include "platform/SysUtils.h"

#include <QImageWriter>

#include <algorithm>

namespace pictora {

bool IsJPEGExtension(const QString& Extension)
{
    const QString Ext = Extension.toLower();
    return Ext == u"jpg" || Ext == u"jpeg" || Ext == u"jpe" || Ext == u"jfif";
}

QStringList WritableExtensions()
{
    static const QStringList List = [] {
        QStringList Result{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("bmp"),
                           QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif")};
        for (const QByteArray& Format : QImageWriter::supportedImageFormats()) {
            const QString Ext = QString::fromLatin1(Format).toLower();
            if (!Result.contains(Ext))
                Result << Ext;
        }
        std::sort(Result.begin(), Result.end());
        return Result;
    }();
    return List;
}

bool IsWritableExtension(const QString& Extension) { return WritableExtensions().contains(Extension.toLower()); }

namespace {

// A HEIF file's items hold the blocks without the JPEG segments' signatures.
THEIFMetadata HEIFMetadataOf(const TJPEGMetadata& Meta)
{
    static const QByteArray ExifSignature("Exif\0\0", 6);
    THEIFMetadata Items;
    if (Meta.Exif.startsWith(ExifSignature))
        Items.Exif = Meta.Exif.mid(ExifSignature.size());
    Items.Xmp = XmpPacketOf(Meta.Xmp);
    return Items;
}

}  // namespace

bool KeepsAlpha(const QString& Extension)
{
    static const QStringList Kept{QStringLiteral("png"),  QStringLiteral("webp"), QStringLiteral("tif"),
                                  QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("heif"),
                                  QStringLiteral("hif"),  QStringLiteral("avif"), QStringLiteral("ico"),
                                  QStringLiteral("cur"),  QStringLiteral("icns"), QStringLiteral("tga")};
    return Kept.contains(Extension.toLower());
}

void WritePictureAs(TBitmap& Picture, const QString& Extension, TStream& Stream, int Quality, const TJPEGMetadata& Meta,
                    const QColor& Background)
{
    if (Picture.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    const QString Ext = Extension.toLower();
    // A format without alpha gets the picture flattened over the background;
    // an opaque picture is written as it is.
    TBitmap Flat;
    const bool Flatten = Picture.HasAlpha() && !KeepsAlpha(Ext);
    if (Flatten)
        Flat.FromQImage(CompositeOver(Picture.Image(), Picture.AlphaPlane(), Background.rgb()));
    TBitmap& Bitmap = Flatten ? Flat : Picture;
    THEIFCodec Codec = THEIFCodec::HEVC;
    if (IsJPEGExtension(Ext)) {
        // Without metadata these are TJPEGBitmap's bytes at that quality.
        if (Meta.Empty())
            SaveJPEG(Bitmap, Stream, Quality);
        else
            WriteJPEG(Stream, Bitmap.Image(), Quality, Meta);
    } else if (Ext == u"bmp") {
        // Not virtual: a TJPEGBitmap read from a ".jpeg" file must still be
        // written as a bitmap here.
        Bitmap.TBitmap::SaveToStream(Stream);
    } else if (IsHEIFExtension(Ext, &Codec)) {
        WriteHEIF(Stream, Bitmap.ImageWithAlpha(), Codec, Quality, HEIFMetadataOf(Meta));
    } else if (Ext == u"webp") {
        // Lossy, at the quality asked for (Qt's writer takes 0..100).
        WriteQtImage(Stream, Bitmap.ImageWithAlpha(), "webp", QStringLiteral("WEBP"), Quality);
    } else {
        TQtImageBitmap Other(Ext.toLatin1());
        Other.Assign(&Bitmap);
        Other.SaveToStream(Stream);
    }
}

}  // namespace pictora
