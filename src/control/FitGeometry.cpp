#include "control/FitGeometry.h"

#include <cfloat>
#include <cmath>

namespace pictora {

// Every ratio below must be rounded to single precision once; wider
// intermediate evaluation would change sizes by one pixel.
static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in single precision");

float SingleRatio(int Numerator, int Denominator)
{
    // The double quotient rounded to single equals the exact quotient rounded
    // once: a/b with b below 2^27 has no run of 27 equal bits in its binary
    // expansion, so the double result never lands on a single-precision
    // midpoint that the exact value does not sit on.
    const double Exact = double(Numerator) / double(Denominator);
    return float(Exact);
}

float ScaleFactor(int AvailableWidth, int AvailableHeight, int PictureWidth, int PictureHeight, bool OverSize)
{
    const float HorizontalRatio = SingleRatio(AvailableWidth, PictureWidth);
    const float VerticalRatio = SingleRatio(AvailableHeight, PictureHeight);
    float Scale = HorizontalRatio > VerticalRatio ? VerticalRatio : HorizontalRatio;
    if (Scale > 1.0f && !OverSize)
        Scale = 1.0f;
    return Scale;
}

// Integer times single-precision scale, truncated toward zero. The product is
// exact in double for sizes below 2^29 (a bitmap is at most 2^28 pixels wide).
static int ScaledSize(int Size, float Scale) { return int(std::trunc(double(Size) * double(Scale))); }

TRect FitRect(const TFitInput& In)
{
    int AvailableWidth = In.ControlWidth;
    int AvailableHeight = In.ControlHeight;
    if (In.Border) {
        AvailableWidth -= 2;
        AvailableHeight -= 2;
    }

    int W = In.PictureWidth;
    int H = In.PictureHeight;
    switch (In.Style) {
    case fsNormal:
        break;
    case fsScale: {
        const float Scale = ScaleFactor(AvailableWidth, AvailableHeight, In.PictureWidth, In.PictureHeight, In.OverSize);
        W = ScaledSize(In.PictureWidth, Scale);
        H = ScaledSize(In.PictureHeight, Scale);
        break;
    }
    case fsStretchXY:
        W = AvailableWidth;
        H = AvailableHeight;
        break;
    case fsStretchX:
        W = AvailableWidth;
        break;
    case fsStretchY:
        H = AvailableHeight;
        break;
    }

    int Left = 0;
    int Top = 0;
    if (In.Center) {
        // C++ integer division truncates toward zero: -5 / 2 == -2.
        Left = (AvailableWidth - W) / 2;
        Top = (AvailableHeight - H) / 2;
    }
    if (In.Border) {
        ++Left;
        ++Top;
    }
    return Bounds(Left, Top, W, H);
}

}  // namespace pictora
