/*
 * Builds a camera-like Exif block with Exiv2 and wraps it for a JPEG's APP1 segment. CameraTiff
 * fills an ExifData with fixed tags, optionally attaches a JPEG thumbnail, then encodes it as a
 * big-endian TIFF block. ExifPayload puts the six-byte Exif header in front of that block.
 */
#include "CameraExif.h"

#include "jpeg/JPEGTestUtil.h"

#include <exiv2/exiv2.hpp>

namespace formatstest {

QByteArray CameraTiff(QSize Thumbnail)
{
    Exiv2::ExifData Exif;
    Exif["Exif.Image.Make"] = "Fictive";
    Exif["Exif.Image.Model"] = "Fictive Z9";
    Exif["Exif.Image.Orientation"] = uint16_t(6);
    Exif["Exif.Photo.LensModel"] = "24-70mm F2.8";
    Exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 14:03:22";
    Exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    Exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    Exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    Exif["Exif.Photo.FocalLength"] = Exiv2::URational(42, 10);
    Exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
    Exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
    Exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
    // Each GPS coordinate is three unsigned rationals (degrees, minutes, seconds), so it is read
    // into a rational value and added under its key.
    Exiv2::URationalValue Lat;
    Lat.read("33/1 52/1 30/1");
    Exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &Lat);
    Exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    Exiv2::URationalValue Lon;
    Lon.read("151/1 12/1 36/1");
    Exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &Lon);
    // An empty size leaves the block with no thumbnail.
    if (!Thumbnail.isEmpty()) {
        const QByteArray Thumb = jpegtest::MakeJPEG(jpegtest::PhotoPattern(Thumbnail.width(), Thumbnail.height(), 3));
        Exiv2::ExifThumb(Exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(Thumb.constData()),
                                                long(Thumb.size()));
    }
    Exiv2::Blob Blob;
    Exiv2::ExifParser::encode(Blob, Exiv2::bigEndian, Exif);
    return QByteArray(reinterpret_cast<const char*>(Blob.data()), qsizetype(Blob.size()));
}

// The explicit length of 6 keeps both NUL bytes; the one-argument constructor would stop at the
// first NUL.
QByteArray ExifPayload(const QByteArray& Tiff) { return QByteArray("Exif\0\0", 6) + Tiff; }

}  // namespace formatstest
