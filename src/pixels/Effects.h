// Whole-picture effects: invert, gray, mirror left to right and top to
// bottom. Each gives the bytes of one load / change / write-back cycle of
// Buffer over Bitmap, made in the bitmap's own pixels, and leaves the buffer
// as that cycle leaves it, released (OwnRows). A Bitmap that is nullptr or
// has no pixels is left as it is. An image shared with another bitmap that
// cannot be copied, or an alpha plane that cannot be mirrored, raises
// EOutOfMemory with Bitmap unchanged.
#pragma once

#include "pixels/WorkingBuffer.h"

namespace pictora {

void InvertBitmap(TWorkingBuffer& Buffer, TBitmap* Bitmap);
void GrayBitmap(TWorkingBuffer& Buffer, TBitmap* Bitmap);
void FlipBitmapHorizontal(TWorkingBuffer& Buffer, TBitmap* Bitmap);
void FlipBitmapVertical(TWorkingBuffer& Buffer, TBitmap* Bitmap);

}  // namespace pictora
