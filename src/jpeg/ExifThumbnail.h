// The thumbnail a camera stores in the Exif block: a small JPEG that the
// second image directory (IFD1) points to.
#pragma once

#include <QByteArray>

namespace pictora {

// The embedded thumbnail's JPEG data (from its SOI marker on), copied out of
// the Exif APP1 Payload ("Exif\0\0" included); empty when the block has no
// second directory, no JPEG thumbnail, or offsets that leave the block.
// Only IFD0's link and IFD1 are read, so no chain of offsets can loop.
QByteArray ExifThumbnailJPEG(const QByteArray& Payload);

}  // namespace pictora
