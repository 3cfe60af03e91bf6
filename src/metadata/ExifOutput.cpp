#include "metadata/ExifOutput.h"

#include "metadata/MetadataBoundary.h"

#include <exiv2/exiv2.hpp>

namespace pictora {

namespace {

constexpr char ExifHeader[] = "Exif\0\0";
constexpr qsizetype ExifHeaderSize = 6;

}  // namespace

QByteArray OutputExif(const QByteArray& Payload, int Width, int Height, QString* Warning)
{
    if (Payload.isEmpty())
        return {};
    QByteArray Result;
    const QString Failed = RunExiv2("the Exif block is damaged and is left out", [&] {
        if (!Payload.startsWith(QByteArray(ExifHeader, ExifHeaderSize)))
            throw Exiv2::Error(Exiv2::kerNotAnImage, "Exif");
        const auto* Tiff = reinterpret_cast<const Exiv2::byte*>(Payload.constData() + ExifHeaderSize);
        const auto Size = uint32_t(Payload.size() - ExifHeaderSize);
        Exiv2::ExifData Exif;
        const Exiv2::ByteOrder Order = Exiv2::ExifParser::decode(Exif, Tiff, Size);
        Exif["Exif.Photo.PixelXDimension"] = uint32_t(Width);
        Exif["Exif.Photo.PixelYDimension"] = uint32_t(Height);
        Exiv2::ExifThumb(Exif).erase();
        Exiv2::Blob Blob;
        Exiv2::ExifParser::encode(Blob, Order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : Order, Exif);
        Result = QByteArray(ExifHeader, ExifHeaderSize);
        Result.append(reinterpret_cast<const char*>(Blob.data()), qsizetype(Blob.size()));
    });
    if (!Failed.isEmpty()) {
        if (Warning)
            *Warning = Failed;
        return {};
    }
    return Result;
}

}  // namespace pictora
