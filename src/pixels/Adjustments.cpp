// Colour adjustments of TPictora: brightness (YUV), contrast (table) and
// saturation (HSV), as transforms of the working pixel buffer and as public
// methods that run the whole load / change / write-back / repaint cycle.
#include "control/Pictora.h"
#include "pixels/BrightnessKernel.h"
#include "pixels/ContrastTable.h"
#include "pixels/RowKernels.h"
#include "pixels/SaturationKernel.h"
#include "pixels/WorkingBuffer.h"

#include <optional>

namespace pictora {

using namespace pictora;

namespace {

// Saturation, contrast and brightness (each optional) on rows First to Last
// - 1. Every pixel is adjusted on its own, so applying the three one row at a
// time gives the bytes of three whole passes in that order, while each row is
// read from memory once.
void AdjustRowRange(TPictora& C, int64_t First, int64_t Last, const TSaturationKernel* Saturation,
                    const TContrastTable* Contrast, const TBrightnessKernel* Brightness)
{
    const int Width = C.FBitsWidth;
    for (int64_t R = First; R < Last; ++R) {
        if (Saturation)
            Saturation->Row(C.FRows[R], Width);
        if (Contrast)
            Contrast->Apply(C.FRows[R], 3 * int64_t(Width));
        if (Brightness)
            Brightness->Row(C.FRows[R], Width);
    }
}

// The same over every row of the loaded buffer.
void AdjustRows(TPictora& C, const TSaturationKernel* Saturation, const TContrastTable* Contrast,
                const TBrightnessKernel* Brightness)
{
    if (C.FBitsWidth <= 0 || C.FBitsHeight <= 0 || (!Saturation && !Contrast && !Brightness))
        return;
    ForRowRanges(C.FBitsHeight, 3 * int64_t(C.FBitsWidth), [&](int64_t First, int64_t Last) {
        AdjustRowRange(C, First, Last, Saturation, Contrast, Brightness);
    });
}

// One whole cycle: the buffer is read, adjusted and written back piece by
// piece while each piece is in the cache, then freed; then the repaint.
void AdjustCycle(TPictora& C, const TSaturationKernel* Saturation, const TContrastTable* Contrast,
                 const TBrightnessKernel* Brightness)
{
    {
        TBitsCycle Cycle(C, true);
        Cycle.ChangePieces(
            [&](int64_t First, int64_t Last) { AdjustRowRange(C, First, Last, Saturation, Contrast, Brightness); },
            true);
        Cycle.Finish(nullptr);
    }
    C.Repaint();
}

}  // namespace

void TPictora::BrightnessBits(int16_t Value)
{
    if (Value == 0)
        return;
    const TBrightnessKernel Kernel(Value);
    AdjustRows(*this, nullptr, nullptr, &Kernel);
}

void TPictora::ContrastBits(int16_t Value)
{
    if (Value == 0)
        return;
    const TContrastTable Table(Value);
    if (!Table.Identity())
        AdjustRows(*this, nullptr, &Table, nullptr);
}

void TPictora::SaturationBits(int16_t Value)
{
    if (Value == 0)
        return;
    const TSaturationKernel Kernel(Value);
    AdjustRows(*this, &Kernel, nullptr, nullptr);
}

void TPictora::AdjustBrightness(int16_t Value)
{
    if (Value == 0)
        return;
    const TBrightnessKernel Kernel(Value);
    AdjustCycle(*this, nullptr, nullptr, &Kernel);
}

void TPictora::AdjustSaturation(int16_t Value)
{
    if (Value == 0)
        return;
    const TSaturationKernel Kernel(Value);
    AdjustCycle(*this, &Kernel, nullptr, nullptr);
}

void TPictora::AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    // Zero amounts and identity contrast tables change nothing; the cycle
    // still reads and writes the pixels back and repaints.
    std::optional<TSaturationKernel> S;
    std::optional<TContrastTable> C;
    std::optional<TBrightnessKernel> B;
    if (Saturation != 0)
        S.emplace(Saturation);
    if (Contrast != 0) {
        C.emplace(Contrast);
        if (C->Identity())
            C.reset();
    }
    if (Brightness != 0)
        B.emplace(Brightness);
    AdjustCycle(*this, S ? &*S : nullptr, C ? &*C : nullptr, B ? &*B : nullptr);
}

}  // namespace pictora
