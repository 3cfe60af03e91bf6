// Whole-picture effects: invert, gray, mirror left to right and top to
// bottom. Each runs one load / change / write-back cycle of Buffer over
// Bitmap and leaves the buffer released. A Bitmap that is nullptr or has no
// pixels is left as it is. A block that cannot be allocated raises
// EOutOfMemory with Bitmap unchanged.
#pragma once

#include "pixels/WorkingBuffer.h"

namespace pictora {

void InvertBitmap(TWorkingBuffer& Buffer, TBitmap* Bitmap);
void GrayBitmap(TWorkingBuffer& Buffer, TBitmap* Bitmap);
void FlipBitmapHorizontal(TWorkingBuffer& Buffer, TBitmap* Bitmap);
void FlipBitmapVertical(TWorkingBuffer& Buffer, TBitmap* Bitmap);

}  // namespace pictora
