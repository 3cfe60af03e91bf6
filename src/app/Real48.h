// The 48-bit real of the demonstration window's fitting arithmetic: a 40-bit
// significand (leading bit included) and an 8-bit exponent. The fitting of a
// picture into a control uses this precision for its scale factor, which
// decides fitted sizes by one pixel, so it is reproduced exactly here.
#pragma once

#include "platform/SysUtils.h"

#include <cmath>
#include <cstdint>

using namespace pictora;

namespace pictora {

constexpr int Real48SignificandBits = 40;

// Stores Value as a 48-bit real: keeps 40 significant bits and rounds up (in
// magnitude) when the first dropped bit is 1. Zero stays zero. Values outside
// the exponent's range (about 2.9e-39 to 1.7e38) do not occur in fitting and
// are returned unchanged.
inline long double RoundToReal48(long double Value)
{
    if (Value == 0.0L || !std::isfinite(Value))
        return Value;
    int Exponent = 0;
    const long double Mantissa = std::frexp(std::fabs(Value), &Exponent);  // in [0.5, 1)
    // Scaled < 2^40 is exact in the 64-bit significand, and so is Scaled + 0.5.
    const long double Scaled = std::ldexp(Mantissa, Real48SignificandBits);
    const long double Kept = std::floor(Scaled + 0.5L);
    const long double Result = std::ldexp(Kept, Exponent - Real48SignificandBits);
    return Value < 0 ? -Result : Result;
}

// A quotient of two pixel counts as the fitting stores it: formed with a
// 64-bit significand (rounded to nearest), then stored as a 48-bit real.
// Raises EZeroDivide for a zero divisor.
inline long double Real48Quotient(int32_t Dividend, int32_t Divisor)
{
    if (Divisor == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return RoundToReal48(static_cast<long double>(Dividend) / static_cast<long double>(Divisor));
}

struct TFittedSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TFittedSize&) const = default;
};

// The size of a Source picture reduced to fit a Box (never enlarged): the
// smaller of the two 48-bit ratios (the width ratio when they are equal),
// capped at exactly 1, times each source dimension with a 64-bit significand,
// truncated toward zero. Raises EZeroDivide when the source has no width or no
// height. A dimension that would truncate to 0 is kept at 1 pixel, so a very
// thin picture still has a visible copy.
inline TFittedSize FitPictureSize(int32_t BoxWidth, int32_t BoxHeight, int32_t SourceWidth, int32_t SourceHeight)
{
    const long double WidthRatio = Real48Quotient(BoxWidth, SourceWidth);
    const long double HeightRatio = Real48Quotient(BoxHeight, SourceHeight);
    long double Factor = WidthRatio <= HeightRatio ? WidthRatio : HeightRatio;
    if (Factor > 1.0L)
        Factor = 1.0L;
    TFittedSize Size;
    Size.Width = static_cast<int32_t>(std::trunc(Factor * static_cast<long double>(SourceWidth)));
    Size.Height = static_cast<int32_t>(std::trunc(Factor * static_cast<long double>(SourceHeight)));
    if (Size.Width < 1)
        Size.Width = 1;
    if (Size.Height < 1)
        Size.Height = 1;
    return Size;
}

}  // namespace pictora
