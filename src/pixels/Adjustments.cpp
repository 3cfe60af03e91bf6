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

using namespace pictora;

namespace {

// Saturation, contrast and brightness (each optional) on every pixel of the
// buffer. Every pixel is adjusted on its own, so applying the three one row at
// a time gives the bytes of three whole passes in that order, while each row
// is read from memory once.
void AdjustRows(TPictora& C, const TSaturationKernel* Saturation, const TContrastTable* Contrast,
                const TBrightnessKernel* Brightness)
{
    if (C.FBitsWidth <= 0 || C.FBitsHeight <= 0 || (!Saturation && !Contrast && !Brightness))
        return;
    const int Width = C.FBitsWidth;
    uint8_t** Rows = C.FRows;
    ForRowRanges(C.FBitsHeight, 3 * int64_t(Width), [&](int64_t First, int64_t Last) {
        for (int64_t R = First; R < Last; ++R) {
            if (Saturation)
                Saturation->Row(Rows[R], Width);
            if (Contrast)
                Contrast->Apply(Rows[R], 3 * int64_t(Width));
            if (Brightness)
                Brightness->Row(Rows[R], Width);
        }
    });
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
    {
        TBitsCycle Cycle(*this);
        BrightnessBits(Value);
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}

void TPictora::AdjustSaturation(int16_t Value)
{
    if (Value == 0)
        return;
    {
        TBitsCycle Cycle(*this);
        SaturationBits(Value);
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}

void TPictora::AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    {
        TBitsCycle Cycle(*this);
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
        AdjustRows(*this, S ? &*S : nullptr, C ? &*C : nullptr, B ? &*B : nullptr);
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}
