// Small 32-bit pictures whose every pixel differs from its neighbours, for
// tests that move pixels around (turns, mirrors) and compare with a model.
#pragma once

#include <QImage>

namespace testsupport {

inline QImage MovedPixelsPattern(int Width, int Height)
{
    QImage I(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            I.setPixel(X, Y, qRgb(X * 7 % 256, Y * 11 % 256, (X * Y) % 256));
    return I;
}

}  // namespace testsupport
