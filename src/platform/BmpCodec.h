// Reading and writing Windows and OS/2 bitmap files (BMP) in the display
// format, with every declared size checked against the data.
#pragma once

#include "platform/Classes.h"
#include "platform/Types.h"

#include <QImage>
#include <QStringList>
#include <memory>

namespace pictora {

struct TBmpImage {
    QImage Image;  // Format_RGB32
    int Width = 0;
    int Height = 0;
    std::shared_ptr<const TPaletteData> Palette;  // the colour table of an indexed file
    QStringList Warnings;  // faults of the file worked around, in plain words
};

// Reads a BMP from the stream's position: 1, 4, 8, 16, 24 and 32 bits per
// pixel, RLE4 and RLE8, bit fields, top-down rows, OS/2 1.x/2.x and Windows
// V3/V4/V5 headers. Raises EInvalidGraphic for other data, for a width or
// height of 0 or a plane count other than 1, for a file whose pixel data is
// shorter than its header declares, or for a damaged RLE stream, and EOutOfMemory for a picture over MaxBitmapBytes (checked before
// allocating). A colour table is read by its declared size and the pixels
// from the declared offset; where the offset points into the table, the
// pixels are read after the table, with a warning naming the offset.
// Leaves the stream after the pixel data.
TBmpImage ReadBmp(TStream& Stream);

// The warnings of the last ReadBmp on this thread (for callers that reach the
// reader through a bitmap or picture object); taking them clears them.
PICTORA_EXPORT QStringList TakeBmpWarnings();

// Writes a 24-bit bottom-up BMP with a BITMAPINFOHEADER. Image is
// Format_RGB32 of Width x Height, or null for an empty bitmap.
void WriteBmp(TStream& Stream, const QImage& Image, int Width, int Height);

}  // namespace pictora
