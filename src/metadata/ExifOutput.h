// The Exif block an output picture carries: the input's, made true for the
// written pixels.
#pragma once

#include <QByteArray>
#include <QString>

namespace pictora {

// Payload is an Exif APP1 payload ("Exif\0\0" and a TIFF structure). The
// result has the orientation set to 1 (the pixels are written upright),
// the pixel dimensions set to Width x Height, and no embedded thumbnail
// (it would show the input, not the output), in the input's byte order.
// Empty payload in, empty out. A block Exiv2 cannot read or write is
// dropped (empty result) and Warning, when given, says why; nothing is
// raised.
QByteArray OutputExif(const QByteArray& Payload, int Width, int Height, QString* Warning = nullptr);

}  // namespace pictora
