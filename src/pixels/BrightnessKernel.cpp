// The brightness arithmetic in integers:
// - Y, U and V are rounded weighted sums N / 1000 of integers N (Luma.h);
//   the rare exact halves come from the reference.
// - The shifted luminance depends on Y only: a per-amount table.
// - Red = clamped Round(Ys + 1.14 V) depends on (Y, V): a per-amount table of
//   256 x 315 bytes, with the reference's result where 1.14 V is exactly a
//   half-integer (V = 25 mod 50), because the extended sum then rounds by its
//   representation error.
// - Green = Round(Ys - (0.396 U + 0.581 V)) and Blue = Round(Ys + 2.029 U) are
//   Ys minus or plus a rounded offset of (U, V) or U: process-wide tables, the
//   offsets' exact halves (green only) marked and taken from the reference.
#include "pixels/BrightnessKernel.h"

#include "pixels/ColorMath.h"
#include "pixels/Luma.h"
#include "pixels/RowsAVX2.h"

#include <array>

namespace pictora {

namespace {

constexpr int16_t kTie = 0x7fff;
constexpr int kMaxU = 111;  // |U| <= 111
constexpr int kMaxV = 157;  // |V| <= 157
constexpr int kUs = 2 * kMaxU + 1;
constexpr int kVs = 2 * kMaxV + 1;
static_assert(kVs == 315);

// Nearest integer of Num / Den for |Num| < 10^6, or kTie at an exact half.
constexpr int16_t RoundedRatio(int Num, int Den)
{
    const int M = 2 * Num + Den + 2000000 / Den * 2 * Den;  // positive
    if (M % (2 * Den) == 0)
        return kTie;
    return int16_t(M / (2 * Den) - 2000000 / Den);
}

// 1.14 V, 2.029 U (no exact halves for |U| <= 111) and 0.396 U + 0.581 V.
struct TOffsets {
    int16_t Red[kVs];
    int16_t Blue[kUs + 1];  // + 1: room for a 4-byte read at the last entry
    int16_t Green[kUs * kVs + 1];
    TOffsets()
    {
        for (int V = -kMaxV; V <= kMaxV; ++V)
            Red[V + kMaxV] = RoundedRatio(114 * V, 100);
        for (int U = -kMaxU; U <= kMaxU; ++U) {
            Blue[U + kMaxU] = RoundedRatio(2029 * U, 1000);
            for (int V = -kMaxV; V <= kMaxV; ++V)
                Green[(U + kMaxU) * kVs + V + kMaxV] = RoundedRatio(396 * U + 581 * V, 1000);
        }
        Blue[kUs] = 0;
        Green[kUs * kVs] = 0;
    }
};

const TOffsets& Offsets()
{
    static const std::unique_ptr<TOffsets> Instance = std::make_unique<TOffsets>();
    return *Instance;
}

inline int Clamp(int X) { return X < 0 ? 0 : X > 255 ? 255 : X; }

// Y, U and V of a colour; false at an exact half of any of them.
inline bool FastYUV(int R, int G, int B, int& Y, int& U, int& V)
{
    // Offsets that keep the dividends positive, multiples of 1000.
    constexpr uint32_t Offset = 1000000;
    const uint32_t My = uint32_t(299 * R + 587 * G + 114 * B + 500);
    const uint32_t Mu = uint32_t(-147 * R - 289 * G + 436 * B + 500) + Offset;
    const uint32_t Mv = uint32_t(615 * R - 515 * G - 100 * B + 500) + Offset;
    const uint32_t Qy = My / 1000, Qu = Mu / 1000, Qv = Mv / 1000;
    Y = int(Qy);
    U = int(Qu) - int(Offset / 1000);
    V = int(Qv) - int(Offset / 1000);
    return (Qy * 1000 != My) & (Qu * 1000 != Mu) & (Qv * 1000 != Mv);
}

}  // namespace

TBrightnessKernel::TBrightnessKernel(int Value) : FRed(new uint8_t[256 * kVs + 3]())
{
    const TOffsets& O = Offsets();
    for (int Y = 0; Y < 256; ++Y) {
        FShifted[Y] = int32_t(RefShiftLuma(Y, Value));
        for (int V = -kMaxV; V <= kMaxV; ++V) {
            const int16_t Off = O.Red[V + kMaxV];
            FRed[Y * kVs + V + kMaxV] = uint8_t(Off == kTie ? RefRedFromYUV(FShifted[Y], V) : Clamp(FShifted[Y] + Off));
        }
    }
}

TBrightnessKernel::~TBrightnessKernel() = default;
TBrightnessKernel::TBrightnessKernel(TBrightnessKernel&&) noexcept = default;
TBrightnessKernel& TBrightnessKernel::operator=(TBrightnessKernel&&) noexcept = default;

void TBrightnessKernel::ToYUV(int R, int G, int B, int& Y, int& U, int& V)
{
    if (!FastYUV(R, G, B, Y, U, V)) {
        Y = RefLuma(R, G, B);
        U = RefChromaU(R, G, B);
        V = RefChromaV(R, G, B);
    }
}

int TBrightnessKernel::Red(int Y, int V) const { return FRed[Y * kVs + V + kMaxV]; }

int TBrightnessKernel::Green(int32_t ShiftedY, int U, int V)
{
    const int16_t Off = Offsets().Green[(U + kMaxU) * kVs + V + kMaxV];
    if (Off == kTie) [[unlikely]]
        return RefGreenFromYUV(ShiftedY, U, V);
    return Clamp(ShiftedY - Off);
}

int TBrightnessKernel::Blue(int32_t ShiftedY, int U) { return Clamp(ShiftedY + Offsets().Blue[U + kMaxU]); }

template <int PixelBytes>
void TBrightnessKernel::Pixels(uint8_t* Row, int Width) const
{
    const TOffsets& O = Offsets();
    const bool Simd = UseAVX2Rows();
    const bool Wide = PixelBytes == 4 && UseAVX512Rows();
    const TBrightnessTables Tables{FShifted, FRed.get(), O.Green, O.Blue, kTie};
    int X = 0;
    while (X < Width) {
        if (Wide)
            X += BrightnessBlocksAVX512(Row + PixelBytes * int64_t(X), Width - X, Tables);
        if (Simd)
            X += BrightnessBlocksAVX2<PixelBytes>(Row + PixelBytes * int64_t(X), Width - X, Tables);
        // The block the vector form stopped at, or the end of the row.
        const int End = X + 8 < Width ? X + 8 : Width;
        for (uint8_t* P = Row + PixelBytes * int64_t(X); X < End; ++X, P += PixelBytes) {
            int Y, U, V;
            if (!FastYUV(P[2], P[1], P[0], Y, U, V)) [[unlikely]]
                ToYUV(P[2], P[1], P[0], Y, U, V);
            const int32_t Ys = FShifted[Y];
            const int16_t GreenOff = O.Green[(U + kMaxU) * kVs + V + kMaxV];
            P[2] = FRed[Y * kVs + V + kMaxV];
            P[1] = uint8_t(GreenOff == kTie ? RefGreenFromYUV(Ys, U, V) : Clamp(Ys - GreenOff));
            P[0] = uint8_t(Clamp(Ys + O.Blue[U + kMaxU]));
            if constexpr (PixelBytes == 4)
                P[3] = 0xFF;
        }
    }
}

void TBrightnessKernel::Row(uint8_t* Row, int Width) const { Pixels<3>(Row, Width); }

void TBrightnessKernel::Row32(uint8_t* Row, int Width) const { Pixels<4>(Row, Width); }

}  // namespace pictora
