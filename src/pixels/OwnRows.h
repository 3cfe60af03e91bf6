// Changing a bitmap's pixels where they are, for the row-by-row changes whose
// bytes equal a load / change / write-back cycle of the working buffer: the
// 24-bit copy in and out of that cycle costs more than an invert itself.
#pragma once

#include "pixels/WorkingBuffer.h"

#include <cstdint>
#include <functional>

namespace pictora {

// A bitmap's own pixels in the display format: 4 bytes a pixel (blue, green,
// red, a fourth byte), rows Stride bytes apart, top row first.
struct TOwnRows {
    uint8_t* Top = nullptr;
    int64_t Stride = 0;
    int Width = 0;
    int Height = 0;
    // Row Y, counted from the top.
    uint8_t* Row(int64_t Y) const { return Top + Y * Stride; }
};

// For changes that give exactly the bytes of a load / change / write-back
// cycle without passing the pixels through 24-bit rows: outlines Buffer for
// Bitmap as such a cycle leaves it, then returns the bitmap's rows for
// writing in place (none, Height 0, when Bitmap is nullptr or has no
// pixels). An image shared with another bitmap is copied first; EOutOfMemory
// when it cannot be, with Bitmap unchanged. A change must set every fourth
// byte it writes to 0xFF, as writing 24-bit rows back does.
TOwnRows OwnRows(TWorkingBuffer& Buffer, TBitmap* Bitmap);
// OwnRows, then Change(Row, Width) over every row, on the worker pool for
// large pictures. Change works pixel by pixel, sets every fourth byte to
// 0xFF and must not throw.
void ChangeOwnRows(TWorkingBuffer& Buffer, TBitmap* Bitmap, const std::function<void(uint8_t* Row, int Width)>& Change);

}  // namespace pictora
