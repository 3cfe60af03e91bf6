// Colour adjustments: brightness (YUV), contrast (table) and saturation
// (HSV). Amounts are in percent; contrast beyond -103..103 is taken as the
// nearest amount inside.
#pragma once

#include "pixels/BrightnessKernel.h"
#include "pixels/ContrastTable.h"
#include "pixels/SaturationKernel.h"
#include "pixels/WorkingBuffer.h"

#include <cstdint>
#include <optional>

namespace pictora {

// Saturation, contrast and brightness in that order, as AdjustBitmapColors
// applies them, on 24-bit rows (blue, green, red) the caller holds. Every
// pixel is adjusted on its own, so any division of the picture into rows and
// bands gives the same bytes. Amounts of 0 (and a contrast whose table is the
// identity) are left out.
class TColorAdjustment {
public:
    TColorAdjustment(int16_t Saturation, int16_t Contrast, int16_t Brightness);
    // False when the three change nothing.
    bool Changes() const { return FSaturation || FContrast || FBrightness; }
    // Adjusts Width pixels of Row in place.
    void Row(uint8_t* Row, int Width) const;
    // The same on 4-byte pixels (blue, green, red, a fourth byte), whose
    // fourth byte becomes 0xFF even when nothing else changes.
    void Row32(uint8_t* Row, int Width) const;

private:
    std::optional<TSaturationKernel> FSaturation;
    std::optional<TContrastTable> FContrast;
    std::optional<TBrightnessKernel> FBrightness;
};

// On a loaded buffer, in place, without reading or writing a bitmap. An
// amount of 0 (and a contrast whose table is the identity) changes nothing.
void BrightnessRows(TWorkingBuffer& Buffer, int16_t Value);
void ContrastRows(TWorkingBuffer& Buffer, int16_t Value);
void SaturationRows(TWorkingBuffer& Buffer, int16_t Value);

// The bytes of one whole cycle of Buffer over Bitmap (every piece read,
// adjusted and written back, the buffer released), made in the bitmap's own
// pixels: Buffer is left as that cycle leaves it (OwnRows).
// AdjustBitmapColors applies saturation, contrast and brightness in that
// order, and runs the cycle even when all three change nothing.
// AdjustBitmapBrightness and AdjustBitmapSaturation run nothing for 0 and
// return false; they return true when the cycle ran (the caller repaints).
// A shared image that cannot be copied raises EOutOfMemory with Bitmap
// unchanged.
bool AdjustBitmapBrightness(TWorkingBuffer& Buffer, TBitmap* Bitmap, int16_t Value);
bool AdjustBitmapSaturation(TWorkingBuffer& Buffer, TBitmap* Bitmap, int16_t Value);
void AdjustBitmapColors(TWorkingBuffer& Buffer, TBitmap* Bitmap, int16_t Saturation, int16_t Contrast,
                        int16_t Brightness);

}  // namespace pictora
