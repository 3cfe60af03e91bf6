// Small 32-bit pictures whose every pixel differs from its neighbours, for
// tests that move pixels around (turns, mirrors) and compare with a model.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>

namespace testsupport {

inline QImage MovedPixelsPattern(int Width, int Height)
{
    QImage I(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            I.setPixel(X, Y, qRgb(X * 7 % 256, Y * 11 % 256, (X * Y) % 256));
    return I;
}

// A picture of Pixel(X, Y, Random) with a new 32-bit pseudo-random number
// for every pixel (row by row, the same every time): noise defeats the
// compression and the smoothing that would hide a misplaced pixel.
inline QImage NoisyPicture(int Width, int Height, const std::function<QRgb(int X, int Y, uint32_t Random)>& Pixel)
{
    QImage I(Width, Height, QImage::Format_RGB32);
    uint32_t State = 12345;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            State = State * 1664525u + 1013904223u;
            I.setPixel(X, Y, Pixel(X, Y, State));
        }
    return I;
}

}  // namespace testsupport
