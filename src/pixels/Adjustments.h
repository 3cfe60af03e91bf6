// Colour adjustments: brightness (YUV), contrast (table) and saturation
// (HSV). Amounts are in percent; contrast beyond -103..103 is taken as the
// nearest amount inside.
#pragma once

#include "pixels/WorkingBuffer.h"

#include <cstdint>

namespace pictora {

// On a loaded buffer, in place, without reading or writing a bitmap. An
// amount of 0 (and a contrast whose table is the identity) changes nothing.
void BrightnessRows(TWorkingBuffer& Buffer, int16_t Value);
void ContrastRows(TWorkingBuffer& Buffer, int16_t Value);
void SaturationRows(TWorkingBuffer& Buffer, int16_t Value);

// One whole cycle of Buffer over Bitmap: every piece is read, adjusted and
// written back while it is in the cache, then the buffer is released.
// AdjustBitmapColors applies saturation, contrast and brightness in that
// order, and runs the cycle even when all three change nothing.
// AdjustBitmapBrightness and AdjustBitmapSaturation run nothing for 0 and
// return false; they return true when the cycle ran (the caller repaints).
// A block that cannot be allocated raises EOutOfMemory with Bitmap unchanged.
bool AdjustBitmapBrightness(TWorkingBuffer& Buffer, TBitmap* Bitmap, int16_t Value);
bool AdjustBitmapSaturation(TWorkingBuffer& Buffer, TBitmap* Bitmap, int16_t Value);
void AdjustBitmapColors(TWorkingBuffer& Buffer, TBitmap* Bitmap, int16_t Saturation, int16_t Contrast,
                        int16_t Brightness);

}  // namespace pictora
