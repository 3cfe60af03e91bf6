#include "pixels/Adjustments.h"

#include "pixels/OwnRows.h"
#include "pixels/RowKernels.h"

namespace pictora {

namespace {

// The adjustment over every row of the loaded buffer.
void AdjustRows(TWorkingBuffer& B, const TColorAdjustment& Adjustment)
{
    if (!B.HasPixels() || !B.Rows || !Adjustment.Changes())
        return;
    ForRowRanges(B.Height, 3 * int64_t(B.Width), [&](int64_t First, int64_t Last) {
        for (int64_t R = First; R < Last; ++R)
            Adjustment.Row(B.Rows[R], B.Width);
    });
}

// The adjustment in the bitmap's own pixels, which gives the bytes of the
// whole load / adjust / write-back cycle without the 24-bit copy.
void AdjustOwnRows(TWorkingBuffer& B, TBitmap* Bitmap, const TColorAdjustment& Adjustment)
{
    ChangeOwnRows(B, Bitmap, [&](uint8_t* Row, int Width) { Adjustment.Row32(Row, Width); });
}

}  // namespace

void BrightnessRows(TWorkingBuffer& B, int16_t Value) { AdjustRows(B, TColorAdjustment(0, 0, Value)); }

void ContrastRows(TWorkingBuffer& B, int16_t Value) { AdjustRows(B, TColorAdjustment(0, Value, 0)); }

void SaturationRows(TWorkingBuffer& B, int16_t Value) { AdjustRows(B, TColorAdjustment(Value, 0, 0)); }

bool AdjustBitmapBrightness(TWorkingBuffer& B, TBitmap* Bitmap, int16_t Value)
{
    if (Value == 0)
        return false;
    AdjustOwnRows(B, Bitmap, TColorAdjustment(0, 0, Value));
    return true;
}

bool AdjustBitmapSaturation(TWorkingBuffer& B, TBitmap* Bitmap, int16_t Value)
{
    if (Value == 0)
        return false;
    AdjustOwnRows(B, Bitmap, TColorAdjustment(Value, 0, 0));
    return true;
}

TColorAdjustment::TColorAdjustment(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    if (Saturation != 0)
        FSaturation.emplace(Saturation);
    if (Contrast != 0) {
        FContrast.emplace(Contrast);
        if (FContrast->Identity())
            FContrast.reset();
    }
    if (Brightness != 0)
        FBrightness.emplace(Brightness);
}

void TColorAdjustment::Row(uint8_t* Row, int Width) const
{
    if (FSaturation)
        FSaturation->Row(Row, Width);
    if (FContrast)
        FContrast->Apply(Row, 3 * int64_t(Width));
    if (FBrightness)
        FBrightness->Row(Row, Width);
}

void TColorAdjustment::Row32(uint8_t* Row, int Width) const
{
    if (FSaturation)
        FSaturation->Row32(Row, Width);
    if (FContrast)
        FContrast->ApplyRow32(Row, Width);
    if (FBrightness)
        FBrightness->Row32(Row, Width);
    if (!Changes())
        MakeOpaque(Row, Width);
}

void AdjustBitmapColors(TWorkingBuffer& B, TBitmap* Bitmap, int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    // Zero amounts and identity contrast tables change no colour; the
    // pixels are still written as the cycle writes them back.
    AdjustOwnRows(B, Bitmap, TColorAdjustment(Saturation, Contrast, Brightness));
}

}  // namespace pictora
