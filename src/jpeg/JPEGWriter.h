// Writing a picture as JPEG, with or without metadata: the encoder of
// TJPEGBitmap (baseline, YCbCr with a JFIF marker, 4:2:0, accurate integer
// DCT, optimised Huffman tables) at a chosen quality.
#pragma once

#include "jpeg/JPEGMetadata.h"
#include "platform/Classes.h"

#include <QImage>

namespace pictora {

// Encodes Image (Format_RGB32; other formats are converted) at the stream's
// position at Quality (1..100; clamped), followed by Meta's segments right
// after the JFIF marker: the Exif block (APP1), the ICC profile (APP2, split
// into chunks), the XMP packet (APP1), the comments (COM), each as given.
// With Quality 85 and empty metadata the bytes are exactly those of
// TJPEGBitmap::SaveToStream. Raises EJPEGError for an empty image or a
// stream that accepts fewer bytes than offered.
void WriteJPEG(TStream& Stream, const QImage& Image, int Quality = 85, const TJPEGMetadata& Meta = {});

}  // namespace pictora
