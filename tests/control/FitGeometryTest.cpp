// The fit geometry kernel against an exact integer model of single-precision
// rounding, over whole domains of picture sizes.
#include "control/FitGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace pictora;

namespace {

// A single-precision value held exactly as M / 2^K (M below 2^24).
struct TDyadic {
    uint64_t M = 0;
    int K = 0;
    double Value() const { return std::ldexp(double(M), -K); }
};

// The nearest single-precision value of P / Q (P, Q >= 1, below 2^15), ties
// to even, found with integer division only.
TDyadic NearestSingle(uint64_t P, uint64_t Q)
{
    int K = 0;
    while (((P << K) / Q) < (uint64_t(1) << 23))
        ++K;
    const uint64_t N = P << K;
    uint64_t M = N / Q;
    const uint64_t R = N % Q;
    if (2 * R > Q || (2 * R == Q && (M & 1)))
        ++M;
    if (M == (uint64_t(1) << 24)) {
        M >>= 1;
        --K;
    }
    return {M, K};
}

// Width and height the scale style gives a P1 x P2 picture in an A1 x A2 area.
std::pair<int, int> ModelScaledSize(int A1, int A2, int P1, int P2, bool OverSize)
{
    TDyadic H = NearestSingle(A1, P1);
    TDyadic V = NearestSingle(A2, P2);
    TDyadic S = H.Value() > V.Value() ? V : H;
    if (S.Value() > 1.0 && !OverSize)
        S = {uint64_t(1) << 23, 23};
    return {int((uint64_t(P1) * S.M) >> S.K), int((uint64_t(P2) * S.M) >> S.K)};
}

TFitInput Fit(int CW, int CH, int PW, int PH, TFitStyle Style, bool OverSize, bool Center, bool Border)
{
    TFitInput In;
    In.ControlWidth = CW;
    In.ControlHeight = CH;
    In.PictureWidth = PW;
    In.PictureHeight = PH;
    In.Style = Style;
    In.OverSize = OverSize;
    In.Center = Center;
    In.Border = Border;
    return In;
}

}  // namespace

TEST(FitGeometry, WorkedExamplesOfTheFittedPreview)
{
    struct Row {
        int PW, PH;
        bool OverSize;
        float Scale;
        TRect Dest;
    };
    const Row Rows[] = {
        {640, 480, false, 0.33958334f, Rect(1, 1, 218, 164)},
        {640, 480, true, 0.33958334f, Rect(1, 1, 218, 164)},
        {1024, 768, false, 0.21223958f, Rect(1, 1, 218, 163)},
        {1024, 768, true, 0.21223958f, Rect(1, 1, 218, 163)},
        {100, 50, false, 1.0f, Rect(60, 57, 160, 107)},
        {100, 50, true, 2.18f, Rect(1, 28, 219, 137)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << R.PW << "x" << R.PH << " OverSize " << R.OverSize);
        EXPECT_EQ(ScaleFactor(218, 163, R.PW, R.PH, R.OverSize), R.Scale);
        EXPECT_EQ(FitRect(Fit(220, 165, R.PW, R.PH, fsScale, R.OverSize, true, true)), R.Dest);
    }
}

TEST(FitGeometry, SinglePrecisionDecidesOnePixel)
{
    // 1/3 is held slightly above one third: 300 x 300 stays 100 x 100.
    EXPECT_EQ(FitRect(Fit(100, 100, 300, 300, fsScale, false, false, false)), Rect(0, 0, 100, 100));
    // 100/7 is held slightly below: 7 x 14.285714 truncates to 99.
    EXPECT_EQ(FitRect(Fit(100, 100, 3, 7, fsScale, true, false, false)), Rect(0, 0, 42, 99));
    // 5 x 0.1 truncates to 0: an empty rectangle.
    EXPECT_EQ(FitRect(Fit(100, 100, 1000, 5, fsScale, false, false, false)).Height(), 0);
    // The same quotients in double precision would give other sizes.
    EXPECT_EQ(int(7 * (100.0 / 7)), 100);
}

TEST(FitGeometry, CentringTruncatesNegativeDifferencesTowardZero)
{
    // 218 - 223 = -5 -> -2, plus the border inset: -1. 163 - 170 = -7 -> -3 -> -2.
    EXPECT_EQ(FitRect(Fit(220, 165, 223, 170, fsNormal, false, true, true)), Bounds(-1, -2, 223, 170));
    EXPECT_EQ(FitRect(Fit(220, 165, 223, 170, fsNormal, false, true, false)), Bounds(-1, -2, 223, 170));
    EXPECT_EQ(FitRect(Fit(100, 100, 103, 101, fsNormal, false, true, false)), Bounds(-1, 0, 103, 101));
    // Without centring the picture stays at the corner (inside the frame).
    EXPECT_EQ(FitRect(Fit(220, 165, 223, 170, fsNormal, false, false, true)), Bounds(1, 1, 223, 170));
}

TEST(FitGeometry, StretchStyles)
{
    struct Row {
        TFitStyle Style;
        bool Center, Border;
        TRect Dest;
    };
    const Row Rows[] = {
        {fsStretchXY, true, true, Rect(1, 1, 219, 164)},   {fsStretchXY, false, false, Rect(0, 0, 220, 165)},
        {fsStretchX, true, true, Rect(1, 57, 219, 107)},   {fsStretchX, false, true, Rect(1, 1, 219, 51)},
        {fsStretchY, true, true, Rect(60, 1, 160, 164)},   {fsStretchY, false, false, Rect(0, 0, 100, 165)},
        {fsNormal, true, true, Rect(60, 57, 160, 107)},    {fsNormal, false, false, Rect(0, 0, 100, 50)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(R.Style) << " center " << R.Center << " border " << R.Border);
        EXPECT_EQ(FitRect(Fit(220, 165, 100, 50, R.Style, false, R.Center, R.Border)), R.Dest);
    }
}

// Every picture size up to 1200 x 1200 in the preview's area and in a square
// one, with and without OverSize, against the integer model.
TEST(FitGeometry, ScaleSizesMatchExactSinglePrecisionModelExhaustively)
{
    struct Area {
        int CW, CH;
        bool Border;
    };
    const Area Areas[] = {{220, 165, true}, {100, 100, false}};
    for (const Area& A : Areas) {
        const int AW = A.CW - (A.Border ? 2 : 0);
        const int AH = A.CH - (A.Border ? 2 : 0);
        for (int OverSize = 0; OverSize < 2; ++OverSize) {
            int Failures = 0;
            for (int PW = 1; PW <= 1200 && Failures < 5; ++PW)
                for (int PH = 1; PH <= 1200 && Failures < 5; ++PH) {
                    const auto [W, H] = ModelScaledSize(AW, AH, PW, PH, OverSize);
                    const TRect R = FitRect(Fit(A.CW, A.CH, PW, PH, fsScale, OverSize, false, A.Border));
                    if (R.Width() != W || R.Height() != H || R.Left != (A.Border ? 1 : 0)) {
                        ADD_FAILURE() << PW << "x" << PH << " in " << AW << "x" << AH << " OverSize " << OverSize
                                      << ": got " << R.Width() << "x" << R.Height() << ", model " << W << "x" << H;
                        ++Failures;
                    }
                    // Never larger than the area; one side fills it or the
                    // picture keeps its natural size.
                    if (W > AW || H > AH || (W < AW - 1 && H < AH - 1 && !(W == PW && H == PH && !OverSize)))
                        ++Failures, ADD_FAILURE() << "bad model size " << W << "x" << H << " for " << PW << "x" << PH;
                }
        }
    }
}

// The single-precision ratio equals the exactly rounded quotient for every
// numerator and denominator of 12 bits, and for spread samples of 15 bits.
TEST(FitGeometry, SingleRatioIsTheNearestSingleOfTheExactQuotient)
{
    int Failures = 0;
    auto Check = [&](int P, int Q) {
        if (double(SingleRatio(P, Q)) != NearestSingle(P, Q).Value() && ++Failures < 5)
            ADD_FAILURE() << P << "/" << Q;
    };
    for (int P = 1; P < 4096; ++P)
        for (int Q = 1; Q < 4096; ++Q)
            Check(P, Q);
    for (int P = 1; P < 32768; P += 97)
        for (int Q = 1; Q < 32768; Q += 13)
            Check(P, Q);
    EXPECT_EQ(Failures, 0);
}
