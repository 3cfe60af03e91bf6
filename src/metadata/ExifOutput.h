// The Exif block an output picture carries: the input's, made true for the
// written pixels.
#pragma once

#include <QByteArray>
#include <QString>

namespace pictora {

// Payload is an Exif APP1 payload ("Exif\0\0" and a TIFF structure). The
// result has the pixel dimensions set to Width x Height and no embedded
// thumbnail (it would show the input, not the output), in the input's byte
// order; the orientation stays as the payload has it (the caller sets it to
// 1 when the pixels were turned upright: jpeg/JPEGMetadata.h's
// OutputMetadata).
// Empty payload in, empty out. A block Exiv2 cannot read or write is
// dropped (empty result) and Warning, when given, says why; nothing is
// raised.
QByteArray OutputExif(const QByteArray& Payload, int Width, int Height, QString* Warning = nullptr);

}  // namespace pictora
