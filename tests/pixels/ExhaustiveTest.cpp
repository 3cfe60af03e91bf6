// The fast kernels against the reference arithmetic over their whole domains
// (every colour, every slider amount), on both cores.
#include "pixels/BrightnessKernel.h"
#include "pixels/ColorMath.h"
#include "pixels/ContrastTable.h"
#include "pixels/Luma.h"
#include "pixels/RowKernels.h"
#include "pixels/SaturationKernel.h"
#include "platform/Parallel.h"
#include "platform/PixelConvert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <vector>

using namespace pictora;

namespace {

constexpr int64_t kColours = int64_t(1) << 24;

// Colour c as (R, G, B) = (c >> 16, c >> 8, c) & 255.
void Unpack(int64_t C, int& R, int& G, int& B)
{
    R = int(C >> 16) & 255;
    G = int(C >> 8) & 255;
    B = int(C) & 255;
}

// Every colour once, as one long row of blue-green-red pixels.
const std::vector<uint8_t>& AllColours()
{
    static const std::vector<uint8_t> Row = [] {
        std::vector<uint8_t> V(size_t(3 * kColours));
        for (int64_t C = 0; C < kColours; ++C) {
            int R, G, B;
            Unpack(C, R, G, B);
            V[3 * C] = uint8_t(B);
            V[3 * C + 1] = uint8_t(G);
            V[3 * C + 2] = uint8_t(R);
        }
        return V;
    }();
    return Row;
}

// Runs Check(First, Last) over [0, Count) on the worker pool; returns the
// number of mismatches it reported.
template <class TCheck>
int64_t CountMismatches(int64_t Count, const TCheck& Check)
{
    std::atomic<int64_t> Bad{0};
    ParallelFor(Count, 1 << 16, [&](int64_t First, int64_t Last) { Bad += Check(First, Last); });
    return Bad;
}

// A row kernel run over every colour against a per-pixel reference, in its
// 24-bit form (Row) and its 32-bit one (Row32, whose fourth byte, given
// any value, must come out 0xFF).
template <class TKernel, class TRef>
int64_t KernelMismatches(const TKernel& Kernel, const TRef& Ref)
{
    const std::vector<uint8_t>& All = AllColours();
    return CountMismatches(kColours, [&](int64_t First, int64_t Last) {
        int64_t Bad = 0;
        constexpr int64_t Chunk = 4096;
        uint8_t Fast[3 * Chunk], Slow[3 * Chunk], Wide[4 * Chunk];
        for (int64_t C = First; C < Last; C += Chunk) {
            const int64_t N = std::min(Chunk, Last - C);
            std::memcpy(Fast, &All[3 * C], size_t(3 * N));
            std::memcpy(Slow, &All[3 * C], size_t(3 * N));
            for (int64_t I = 0; I < N; ++I) {
                std::memcpy(Wide + 4 * I, Fast + 3 * I, 3);
                Wide[4 * I + 3] = uint8_t(I * 89 + C);
            }
            Kernel.Row(Fast, int(N));
            Kernel.Row32(Wide, int(N));
            for (int64_t I = 0; I < N; ++I) {
                Ref(Slow + 3 * I);
                Bad += std::memcmp(Wide + 4 * I, Slow + 3 * I, 3) != 0 || Wide[4 * I + 3] != 0xFF;
            }
            Bad += std::memcmp(Fast, Slow, size_t(3 * N)) != 0;
        }
        return Bad;
    });
}

}  // namespace

// Runs Body once at every SIMD level the processor supports (the vector row
// kernels and the scalar ones), restoring the level afterwards.
template <class TBody>
void AtEverySimdLevel(const TBody& Body)
{
    const TSimdLevel Saved = SimdLevel();
    for (TSimdLevel Level : {TSimdLevel::Scalar, TSimdLevel::SSSE3, TSimdLevel::AVX2, TSimdLevel::AVX512}) {
        if (Level > SupportedSimdLevel() || (Level == TSimdLevel::SSSE3 && SupportedSimdLevel() != Level))
            continue;  // SSSE3 selects the same row kernels as scalar
        SetSimdLevel(Level);
        SCOPED_TRACE(testing::Message() << "SIMD level " << int(Level));
        Body(Level);
    }
    SetSimdLevel(Saved);
}

static void CheckGrayOfEveryColour()
{
    const std::vector<uint8_t>& All = AllColours();
    EXPECT_EQ(0, CountMismatches(kColours, [&](int64_t First, int64_t Last) {
                  int64_t Bad = 0;
                  std::vector<uint8_t> Row(All.begin() + 3 * First, All.begin() + 3 * Last);
                  GrayRow(Row.data(), int(Last - First));
                  for (int64_t C = First; C < Last; ++C) {
                      int R, G, B;
                      Unpack(C, R, G, B);
                      const int L = RefLuma(R, G, B);
                      const uint8_t* P = &Row[3 * (C - First)];
                      Bad += FastLuma(R, G, B) != L || P[0] != L || P[1] != L || P[2] != L;
                  }
                  return Bad;
              }));
}

TEST(Exhaustive, LuminanceAndGrayOfEveryColour)
{
    AtEverySimdLevel([](TSimdLevel) { CheckGrayOfEveryColour(); });
}

TEST(Exhaustive, HistogramBinsOfEveryColour)
{
    const std::vector<uint8_t>& All = AllColours();
    int64_t Luma[256] = {}, Sat[256] = {}, RefL[256] = {}, RefS[256] = {};
    CountLuma(All.data(), int(kColours), Luma);
    CountSaturation(All.data(), int(kColours), Sat);
    for (int64_t C = 0; C < kColours; ++C) {
        int R, G, B;
        Unpack(C, R, G, B);
        ++RefL[RefLuma(R, G, B)];
        ++RefS[RefSaturationBin(std::max({R, G, B}), std::min({R, G, B}))];
    }
    for (int I = 0; I < 256; ++I) {
        EXPECT_EQ(Luma[I], RefL[I]) << I;
        EXPECT_EQ(Sat[I], RefS[I]) << I;
    }
    // Every bin of the saturation table against the reference's own rounding.
    for (int Mx = 1; Mx < 256; ++Mx)
        for (int Mn = 0; Mn <= Mx; ++Mn) {
            const uint8_t Px[3] = {uint8_t(Mn), uint8_t(Mx), uint8_t(Mn)};
            int64_t S[256] = {};
            CountSaturation(Px, 1, S);
            ASSERT_EQ(S[RefSaturationBin(Mx, Mn)], 1) << Mx << " " << Mn;
        }
}

TEST(Exhaustive, YUVOfEveryColour)
{
    EXPECT_EQ(0, CountMismatches(kColours, [&](int64_t First, int64_t Last) {
                  int64_t Bad = 0;
                  for (int64_t C = First; C < Last; ++C) {
                      int R, G, B, Y, U, V;
                      Unpack(C, R, G, B);
                      TBrightnessKernel::ToYUV(R, G, B, Y, U, V);
                      Bad += Y != RefLuma(R, G, B) || U != RefChromaU(R, G, B) || V != RefChromaV(R, G, B);
                  }
                  return Bad;
              }));
}

// The brightness kernel is ToYUV, the shift table and Red/Green/Blue of the
// shifted luminance. With ToYUV equal over every colour, the whole kernel
// equals the reference for an amount when the back conversion does over all
// (Y, U, V) for it. Green depends on the amount only through the shifted
// luminance, which lies in -128..383 for the slider's amounts.
TEST(Exhaustive, BrightnessBackConversionForEverySliderAmount)
{
    int64_t Bad = 0;
    for (int Value = -100; Value <= 100; ++Value) {
        const TBrightnessKernel K(Value);
        for (int Y = 0; Y < 256; ++Y) {
            const long long Ys = RefShiftLuma(Y, Value);
            Bad += K.ShiftedLuma(Y) != Ys;
            for (int V = -157; V <= 157; ++V)
                Bad += K.Red(Y, V) != RefRedFromYUV(Ys, V);
            for (int U = -111; U <= 111; ++U)
                Bad += TBrightnessKernel::Blue(int32_t(Ys), U) != RefBlueFromYUV(Ys, U);
        }
    }
    EXPECT_EQ(Bad, 0);
    EXPECT_EQ(0, CountMismatches(383 + 128 + 1, [&](int64_t First, int64_t Last) {
                  int64_t Bad = 0;
                  for (int64_t Ys = First - 128; Ys < Last - 128; ++Ys)
                      for (int U = -111; U <= 111; ++U)
                          for (int V = -157; V <= 157; ++V)
                              Bad += TBrightnessKernel::Green(int32_t(Ys), U, V) != RefGreenFromYUV(Ys, U, V);
                  return Bad;
              }));
}

TEST(Exhaustive, BrightnessOfEveryColourForSomeAmounts)
{
    AtEverySimdLevel([](TSimdLevel Level) {
        const std::vector<int> Amounts = Level >= TSimdLevel::AVX2 ? std::vector<int>{-32768, -100, 20, 100, 32767}
                                                                   : std::vector<int>{-100, 20, 100};
        for (int Value : Amounts) {
            const TBrightnessKernel K(Value);
            EXPECT_EQ(0, KernelMismatches(K, [Value](uint8_t* P) { RefBrightnessPixel(P, Value); })) << Value;
        }
    });
}

TEST(Exhaustive, BrightnessOfRandomColoursForEveryAmount)
{
    // Every 16-bit amount, 2000 random colours each (beyond the slider's range
    // the shifted luminance leaves the exhaustively checked one).
    std::mt19937 Random(7);
    int64_t Bad = 0;
    for (int Value = -32768; Value <= 32767; Value += (Value >= -200 && Value < 200) ? 1 : 37) {
        const TBrightnessKernel K(Value);
        for (int I = 0; I < 2000; ++I) {
            const uint32_t C = Random();
            uint8_t A[3] = {uint8_t(C), uint8_t(C >> 8), uint8_t(C >> 16)};
            uint8_t B[3] = {A[0], A[1], A[2]};
            K.Row(A, 1);
            RefBrightnessPixel(B, Value);
            Bad += std::memcmp(A, B, 3) != 0;
        }
    }
    EXPECT_EQ(Bad, 0);
}

TEST(Exhaustive, SaturationOfEveryColourForSomeAmounts)
{
    AtEverySimdLevel([](TSimdLevel Level) {
        const std::vector<int> Amounts = Level >= TSimdLevel::AVX2 ? std::vector<int>{-32768, -250, -100, -1, 1, 37, 100, 250, 32767}
                                                                   : std::vector<int>{-100, 37};
        for (int Value : Amounts) {
            const TSaturationKernel K(Value);
            const float M = K.Multiplier();
            EXPECT_EQ(0, KernelMismatches(K, [M](uint8_t* P) { RefSaturationPixel(P, M); })) << Value;
        }
    });
}

TEST(Exhaustive, SaturationOfRandomColoursForEverySliderAmount)
{
    int64_t Bad = CountMismatches(201, [&](int64_t First, int64_t Last) {
        int64_t Bad = 0;
        std::mt19937 Random(uint32_t(First + 11));
        for (int Value = int(First) - 100; Value < int(Last) - 100; ++Value) {
            const TSaturationKernel K(Value);
            for (int I = 0; I < 100000; ++I) {
                const uint32_t C = Random();
                uint8_t A[3] = {uint8_t(C), uint8_t(C >> 8), uint8_t(C >> 16)};
                uint8_t B[3] = {A[0], A[1], A[2]};
                K.Row(A, 1);
                RefSaturationPixel(B, K.Multiplier());
                Bad += std::memcmp(A, B, 3) != 0;
            }
        }
        return Bad;
    });
    EXPECT_EQ(Bad, 0);
}

TEST(Exhaustive, ContrastOfEveryBytePairForEveryAmountInRange)
{
    // Long rows go through the two-byte table: a row holding every pair of
    // bytes (at even offsets, then the odd offsets' pairs straddle them),
    // plus a tail of 7 bytes for the byte-wise end.
    constexpr int64_t Bytes = 2 * 65536 + 7;
    std::vector<uint8_t> Row(Bytes), In(Bytes);
    for (int64_t I = 0; I < Bytes; ++I)
        In[I] = I < 2 * 65536 ? uint8_t(I % 2 ? (I / 2) >> 8 : I / 2) : uint8_t(I * 37);
    uint8_t Ref[256];
    int64_t Bad = 0;
    for (int Value = -105; Value <= 105; ++Value) {
        Row = In;
        TContrastTable(Value).Apply(Row.data(), Bytes);
        RefContrastTable(Value, Ref);
        for (int64_t I = 0; I < Bytes; ++I)
            Bad += Row[I] != Ref[In[I]];
    }
    EXPECT_EQ(Bad, 0);
    // The 32-bit form at every level: every blue-green pair and every
    // red-fourth byte pair, and a tail of 7 pixels past the vector blocks;
    // the fourth byte is made 0xFF.
    constexpr int Pixels = 65536 + 7;
    std::vector<uint8_t> WideIn(4 * Pixels);
    for (int P = 0; P < Pixels; ++P) {
        const uint8_t Px[4] = {uint8_t(P), uint8_t(P >> 8), uint8_t(P * 7), uint8_t(P * 13 + (P >> 8))};
        std::memcpy(&WideIn[size_t(4 * P)], Px, 4);
    }
    AtEverySimdLevel([&](TSimdLevel) {
        int64_t Bad = 0;
        for (int Value = -105; Value <= 105; ++Value) {
            std::vector<uint8_t> Wide = WideIn;
            TContrastTable(Value).ApplyRow32(Wide.data(), Pixels);
            RefContrastTable(Value, Ref);
            for (size_t I = 0; I < Wide.size(); ++I)
                Bad += Wide[I] != (I % 4 == 3 ? 0xFF : Ref[WideIn[I]]);
        }
        EXPECT_EQ(Bad, 0);
    });
}

TEST(Exhaustive, ContrastTablesOfEveryAmount)
{
    // Every 16-bit amount: the table applied to a row equals the reference
    // table, and amounts beyond -103..103 give the edge amount's table.
    uint8_t Row[256 + 7];
    uint8_t Ref[256], Edge[256];
    for (int Value = -32768; Value <= 32767; ++Value) {
        for (int I = 0; I < 256 + 7; ++I)
            Row[I] = uint8_t(I);
        const TContrastTable T(Value);
        T.Apply(Row, 256 + 7);
        RefContrastTable(Value, Ref);
        RefContrastTable(Value < -103 ? -103 : Value > 103 ? 103 : Value, Edge);
        ASSERT_EQ(0, std::memcmp(Row, Ref, 256)) << Value;
        ASSERT_EQ(0, std::memcmp(Row + 256, Ref, 7)) << Value;
        ASSERT_EQ(0, std::memcmp(Ref, Edge, 256)) << Value;
    }
}
