// The metadata an output picture carries: the input's Exif block and XMP
// packet, made true for the written pixels, and written into the file
// formats whose writers do not carry them themselves.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pictora {

// The longer side of the Exif thumbnail an output carries, in pixels.
inline constexpr int ExifThumbnailPixels = 160;
// The largest payload of a JPEG APP1 segment ("Exif\0\0" included), in
// bytes: an Exif block with its thumbnail must fit one.
inline constexpr qsizetype MaxExifPayload = 65533;

// The pixels an output holds, as far as its Exif block tells of them.
struct TOutputPixels {
    int Width = 0;   // pixels
    int Height = 0;  // pixels
    // Makes the output's thumbnail: a plain JPEG (no metadata of its own),
    // ExifThumbnailPixels on its longer side. Asked for only when the input
    // block had a thumbnail; empty (or unset) for none.
    std::function<QByteArray()> Thumbnail;
};

// Payload is an Exif APP1 payload ("Exif\0\0" and a TIFF structure). The
// result has the pixel dimensions set to Output's size and, when the input
// had an embedded thumbnail, Output's thumbnail in its place (IFD1 with
// JPEGInterchangeFormat/Length) - left out when the block would then not
// fit MaxExifPayload - in the input's byte order. The orientation stays as
// the payload has it (the caller sets it to 1 when the pixels were turned
// upright: jpeg/JPEGMetadata.h's OutputMetadata).
// Empty payload in, empty out. A block Exiv2 cannot read or write is
// dropped (empty result) and Warning, when given, says why; nothing is
// raised.
QByteArray OutputExif(const QByteArray& Payload, const TOutputPixels& Output, QString* Warning = nullptr);

// True when Payload (an Exif APP1 payload as above) carries an embedded
// thumbnail (IFD1); false for none and for a block Exiv2 cannot read.
bool ExifHasThumbnail(const QByteArray& Payload);

// Packet is an XMP packet (its XML, without a JPEG segment's signature).
// The result has tiff:ImageWidth/ImageLength and
// exif:PixelXDimension/PixelYDimension set to Width x Height and
// tiff:Orientation to Orientation (1..8; 0 leaves it), each only where the
// packet has it; a packet with none of them comes back unchanged. A packet
// Exiv2 cannot read is dropped (empty result) with Warning saying why.
QByteArray OutputXmp(const QByteArray& Packet, int Width, int Height, int Orientation, QString* Warning = nullptr);

// File is a whole picture file as an encoder made it. When Exiv2 writes
// Exif or XMP into its format (PNG, WebP, TIFF), the result is the file
// with ExifPayload (an APP1 payload as above; empty for none) and
// XmpPacket (empty for none) written into it; other formats come back
// unchanged. A TIFF gets no Exif thumbnail: its second IFD would be read as
// a second page. When the metadata cannot be written the file comes back
// unchanged and Warning says why.
QByteArray WithFileMetadata(const QByteArray& File, const QByteArray& ExifPayload, const QByteArray& XmpPacket,
                            QString* Warning = nullptr);

}  // namespace pictora
