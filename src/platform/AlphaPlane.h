// A picture's transparency kept beside its colour: a TBitmap holds its colour
// as 24-bit pixels in Format_RGB32 and, only when some pixel is not fully
// opaque, an alpha plane of one byte per pixel (Format_Alpha8, 0 transparent
// .. 255 opaque) of the same size. The colour is straight (not premultiplied):
// a transparent pixel keeps the colour its file stored. These kernels split a
// decoded image into the two, join them again for the writers and the
// screen, and flatten them over a background for formats without alpha.
#pragma once

#include "platform/Classes.h"

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace pictora {

struct TSplitImage {
    QImage Colour;  // Format_RGB32, straight colour
    QImage Alpha;   // Format_Alpha8, or null when every pixel is opaque
};

// Image's colour and alpha. An image without an alpha channel is only
// converted to Format_RGB32 (no plane, no pass over its alpha); one whose
// every pixel is opaque gives no plane either. Premultiplied images are
// brought back to straight colour first. Raises EOutOfMemory when a result
// cannot be allocated. An ARGB32 image held nowhere else (moved in) is
// split in place, and an opaque one is only read.
PICTORA_EXPORT TSplitImage SplitAlpha(QImage Image);

// Colour (Format_RGB32) with Alpha (Format_Alpha8 of the same size) as one
// Format_ARGB32 image of straight colour; Colour itself when Alpha is null.
PICTORA_EXPORT QImage JoinAlpha(const QImage& Colour, const QImage& Alpha);

// The same as Format_ARGB32_Premultiplied, for drawing and averaging (the
// pyramid's halvings); Colour itself when Alpha is null.
PICTORA_EXPORT QImage PremultipliedAlpha(const QImage& Colour, const QImage& Alpha);

// Colour composited over Background (its alpha ignored) with Alpha: each
// channel round((c * a + b * (255 - a)) / 255), the result in Format_RGB32.
// Colour itself when Alpha is null.
PICTORA_EXPORT QImage CompositeOver(const QImage& Colour, const QImage& Alpha, QRgb Background);

// The checkerboard shown under transparent pixels: squares of
// CheckerboardSquare pixels, light and dark, the square at (0, 0) light.
inline constexpr int CheckerboardSquare = 8;
inline constexpr QRgb CheckerboardLight = 0xFFFFFFFF;
inline constexpr QRgb CheckerboardDark = 0xFFCCCCCC;

// Image (any format, premultiplied ARGB read fastest) drawn over the
// checkerboard, as Format_RGB32. Origin is where Image's top-left pixel lies
// in the checkerboard's coordinates, so that parts of one picture drawn
// separately meet without a seam.
PICTORA_EXPORT QImage OverCheckerboard(const QImage& Image, QPoint Origin);

}  // namespace pictora
