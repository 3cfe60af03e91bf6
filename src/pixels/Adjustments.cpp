#include "pixels/Adjustments.h"

#include "pixels/RowKernels.h"

namespace pictora {

namespace {

// Saturation, contrast and brightness (each optional) on rows First to Last
// - 1. Every pixel is adjusted on its own, so applying the three one row at a
// time gives the bytes of three whole passes in that order, while each row is
// read from memory once.
void AdjustRowRange(TWorkingBuffer& B, int64_t First, int64_t Last, const TSaturationKernel* Saturation,
                    const TContrastTable* Contrast, const TBrightnessKernel* Brightness)
{
    const int Width = B.Width;
    for (int64_t R = First; R < Last; ++R) {
        if (Saturation)
            Saturation->Row(B.Rows[R], Width);
        if (Contrast)
            Contrast->Apply(B.Rows[R], 3 * int64_t(Width));
        if (Brightness)
            Brightness->Row(B.Rows[R], Width);
    }
}

// The same over every row of the loaded buffer.
void AdjustRows(TWorkingBuffer& B, const TSaturationKernel* Saturation, const TContrastTable* Contrast,
                const TBrightnessKernel* Brightness)
{
    if (!B.HasPixels() || !B.Rows || (!Saturation && !Contrast && !Brightness))
        return;
    ForRowRanges(B.Height, 3 * int64_t(B.Width), [&](int64_t First, int64_t Last) {
        AdjustRowRange(B, First, Last, Saturation, Contrast, Brightness);
    });
}

void AdjustCycle(TWorkingBuffer& B, TBitmap* Bitmap, const TSaturationKernel* Saturation,
                 const TContrastTable* Contrast, const TBrightnessKernel* Brightness)
{
    TBitsCycle Cycle(B, Bitmap, true);
    Cycle.ChangePieces(
        [&](int64_t First, int64_t Last) { AdjustRowRange(B, First, Last, Saturation, Contrast, Brightness); },
        true);
    Cycle.Finish(nullptr);
}

}  // namespace

void BrightnessRows(TWorkingBuffer& B, int16_t Value)
{
    if (Value == 0)
        return;
    const TBrightnessKernel Kernel(Value);
    AdjustRows(B, nullptr, nullptr, &Kernel);
}

void ContrastRows(TWorkingBuffer& B, int16_t Value)
{
    if (Value == 0)
        return;
    const TContrastTable Table(Value);
    if (!Table.Identity())
        AdjustRows(B, nullptr, &Table, nullptr);
}

void SaturationRows(TWorkingBuffer& B, int16_t Value)
{
    if (Value == 0)
        return;
    const TSaturationKernel Kernel(Value);
    AdjustRows(B, &Kernel, nullptr, nullptr);
}

bool AdjustBitmapBrightness(TWorkingBuffer& B, TBitmap* Bitmap, int16_t Value)
{
    if (Value == 0)
        return false;
    const TBrightnessKernel Kernel(Value);
    AdjustCycle(B, Bitmap, nullptr, nullptr, &Kernel);
    return true;
}

bool AdjustBitmapSaturation(TWorkingBuffer& B, TBitmap* Bitmap, int16_t Value)
{
    if (Value == 0)
        return false;
    const TSaturationKernel Kernel(Value);
    AdjustCycle(B, Bitmap, &Kernel, nullptr, nullptr);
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

void AdjustBitmapColors(TWorkingBuffer& B, TBitmap* Bitmap, int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    // Zero amounts and identity contrast tables change nothing; the cycle
    // still reads and writes the pixels back.
    const TColorAdjustment Adjustment(Saturation, Contrast, Brightness);
    TBitsCycle Cycle(B, Bitmap, true);
    Cycle.ChangePieces(
        [&](int64_t First, int64_t Last) {
            for (int64_t R = First; R < Last; ++R)
                Adjustment.Row(B.Rows[R], B.Width);
        },
        true);
    Cycle.Finish(nullptr);
}

}  // namespace pictora
