// The 48-bit real of the window's fitting, checked against an independent
// integer computation of the same roundings.
#include "app/Real48.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

using namespace pictora;

namespace pictora {
void PrintTo(const TFittedSize& S, std::ostream* Out)
{
    *Out << S.Width << " x " << S.Height;
}
}  // namespace pictora

namespace {

using pictora::FitPictureSize;
using pictora::TFittedSize;

// A positive quotient A / B held as Significand * 2^-Shift.
struct TExact {
    unsigned __int128 Significand;
    int Shift;
};

// A / B rounded to 64 significant bits (to nearest, ties to even), then to 40
// (up when the first dropped bit is 1), with 128-bit integers only.
TExact Reference48(uint32_t A, uint32_t B)
{
    using U128 = unsigned __int128;
    // Shift so that the quotient has exactly 64 bits before the binary point.
    int Shift = 0;
    while ((U128(A) << Shift) / B < (U128(1) << 63))
        ++Shift;
    const U128 Numerator = U128(A) << Shift;
    U128 Q = Numerator / B;
    const U128 Rem = Numerator % B;
    if (2 * Rem > B || (2 * Rem == B && (Q & 1)))
        ++Q;  // a carry to 2^64 is still exact below
    // Drop 24 bits, rounding half up.
    Q = (Q + (U128(1) << 23)) >> 24;
    return {Q, Shift - 24};
}

// Truncated Size * Factor.
int32_t TruncatedProduct(const TExact& Factor, uint32_t Size)
{
    return int32_t((Factor.Significand * Size) >> Factor.Shift);
}

bool LessOrEqual(const TExact& L, const TExact& R)
{
    // Compare L.S * 2^-L.Shift with R.S * 2^-R.Shift; both significands < 2^41.
    if (L.Shift >= R.Shift)
        return L.Significand <= (R.Significand << (L.Shift - R.Shift));
    return (L.Significand << (R.Shift - L.Shift)) <= R.Significand;
}

TFittedSize ReferenceFit(uint32_t BoxW, uint32_t BoxH, uint32_t W, uint32_t H)
{
    const TExact Rw = Reference48(BoxW, W), Rh = Reference48(BoxH, H);
    const TExact F = LessOrEqual(Rw, Rh) ? Rw : Rh;
    const TExact One{1, 0};
    if (!LessOrEqual(F, One))
        return {int32_t(W), int32_t(H)};
    TFittedSize S{TruncatedProduct(F, W), TruncatedProduct(F, H)};
    if (S.Width < 1)
        S.Width = 1;
    if (S.Height < 1)
        S.Height = 1;
    return S;
}

struct TFitCase {
    int32_t W, H;
    TFittedSize Expected;
};

TEST(Real48, FitsTheKnownPictureSizesInto220By165)
{
    const TFitCase Cases[] = {
        {200, 200, {164, 164}},  // 0.825 is stored just below: 164.99... truncates
        {300, 100, {220, 73}},   // wide: limited by the width
        {1280, 1024, {206, 165}},
        {352, 288, {201, 165}},  // 165/288 is stored just above: exactly 165
        {100, 300, {55, 165}},   // tall: limited by the height
        {240, 180, {220, 165}},  // equal ratios
        {640, 480, {220, 165}},
        {100, 100, {100, 100}},  // never enlarged
        {220, 165, {220, 165}},
        {1, 1, {1, 1}},
        {10000, 1, {219, 1}},  // 0.022 is stored just below; a thin picture keeps one pixel
        {1, 10000, {1, 165}},
    };
    for (const TFitCase& C : Cases)
        EXPECT_EQ(FitPictureSize(220, 165, C.W, C.H), C.Expected) << C.W << " x " << C.H;
}

TEST(Real48, StoringKeeps40SignificantBitsAndRoundsHalfUp)
{
    EXPECT_EQ(pictora::RoundToReal48(0.0L), 0.0L);
    EXPECT_EQ(pictora::RoundToReal48(1.0L), 1.0L);
    EXPECT_EQ(pictora::RoundToReal48(0.625L), 0.625L);
    // 1 + 2^-40: the first dropped bit is 1, so it rounds up to 1 + 2^-39.
    EXPECT_EQ(pictora::RoundToReal48(1.0L + std::ldexp(1.0L, -40)), 1.0L + std::ldexp(1.0L, -39));
    // 1 + 2^-41: the first dropped bit is 0.
    EXPECT_EQ(pictora::RoundToReal48(1.0L + std::ldexp(1.0L, -41)), 1.0L);
    EXPECT_EQ(pictora::RoundToReal48(-(1.0L + std::ldexp(1.0L, -40))), -(1.0L + std::ldexp(1.0L, -39)));
    // Ties go up, not to even: 1 + 2^-39 + 2^-40 becomes 1 + 2^-38.
    EXPECT_EQ(pictora::RoundToReal48(1.0L + std::ldexp(1.0L, -39) + std::ldexp(1.0L, -40)),
              1.0L + std::ldexp(1.0L, -38));
}

TEST(Real48, ZeroSizedSourceRaisesEZeroDivide)
{
    EXPECT_THROW(FitPictureSize(220, 165, 0, 100), EZeroDivide);
    EXPECT_THROW(FitPictureSize(220, 165, 100, 0), EZeroDivide);
    EXPECT_THROW(FitPictureSize(220, 165, 0, 0), EZeroDivide);
}

// Every source size up to 1400 x 1400 against the integer computation.
TEST(Real48, EverySourceSizeMatchesTheIntegerReference)
{
    int Mismatches = 0;
    for (int32_t W = 1; W <= 1400; ++W) {
        for (int32_t H = 1; H <= 1400; ++H) {
            const TFittedSize Got = FitPictureSize(220, 165, W, H);
            const TFittedSize Want = ReferenceFit(220, 165, uint32_t(W), uint32_t(H));
            if (!(Got == Want) && ++Mismatches <= 5)
                ADD_FAILURE() << W << " x " << H << ": " << Got.Width << " x " << Got.Height << ", expected "
                              << Want.Width << " x " << Want.Height;
        }
    }
    EXPECT_EQ(Mismatches, 0);
}

}  // namespace
