#include "pixels/BrightnessKernel.h"

#include "pixels/ColorMath.h"
#include "pixels/Luma.h"

#include <array>

namespace pictora {

namespace {

constexpr int kTie = 0x7fff;
constexpr int kMaxU = 112;  // |U| <= 111
constexpr int kMaxV = 157;  // |V| <= 157

// Nearest integer of 1.14 V (114 V / 100); kTie where 114 V / 100 is exactly a
// half-integer.
constexpr std::array<int16_t, 2 * kMaxV + 1> MakeRedOffsets()
{
    std::array<int16_t, 2 * kMaxV + 1> T{};
    for (int V = -kMaxV; V <= kMaxV; ++V) {
        const int M = 114 * V + 50 + 100000;  // positive, a multiple of 100 added
        T[V + kMaxV] = int16_t(M % 100 == 0 ? kTie : M / 100 - 1000);
    }
    return T;
}

// Nearest integer of 2.029 U (2029 U / 1000). 2029 U = 500 (mod 1000) needs
// U = 500 (mod 1000), so there is no tie for |U| <= 111.
constexpr std::array<int16_t, 2 * kMaxU + 1> MakeBlueOffsets()
{
    std::array<int16_t, 2 * kMaxU + 1> T{};
    for (int U = -kMaxU; U <= kMaxU; ++U) {
        const int M = 2029 * U + 500 + 1000000;
        T[U + kMaxU] = int16_t(M / 1000 - 1000);
    }
    return T;
}

constexpr auto kRedOffsets = MakeRedOffsets();
constexpr auto kBlueOffsets = MakeBlueOffsets();

inline int Clamp(int X) { return X < 0 ? 0 : X > 255 ? 255 : X; }

}  // namespace

TBrightnessKernel::TBrightnessKernel(int Value)
{
    for (int Y = 0; Y < 256; ++Y) {
        FShifted[Y] = int32_t(RefShiftLuma(Y, Value));
        for (int K = 0; K < 6; ++K)
            FRedTies[Y][K] = uint8_t(RefRedFromYUV(FShifted[Y], K * 50 - 125));
    }
}

void TBrightnessKernel::ToYUV(int R, int G, int B, int& Y, int& U, int& V)
{
    bool Tie;
    Y = FastLuma(R, G, B);
    U = RoundDiv1000(-147 * R - 289 * G + 436 * B, Tie);
    if (Tie) [[unlikely]]
        U = RefChromaU(R, G, B);
    V = RoundDiv1000(615 * R - 515 * G - 100 * B, Tie);
    if (Tie) [[unlikely]]
        V = RefChromaV(R, G, B);
}

int TBrightnessKernel::Red(int Y, int V) const
{
    const int Offset = kRedOffsets[V + kMaxV];
    if (Offset == kTie) [[unlikely]]
        return FRedTies[Y][(V + 125) / 50];
    return Clamp(FShifted[Y] + Offset);
}

int TBrightnessKernel::Green(int32_t ShiftedY, int U, int V)
{
    bool Tie;
    const int Offset = RoundDiv1000(396 * U + 581 * V, Tie);
    if (Tie) [[unlikely]]
        return RefGreenFromYUV(ShiftedY, U, V);
    return Clamp(ShiftedY - Offset);
}

int TBrightnessKernel::Blue(int32_t ShiftedY, int U) { return Clamp(ShiftedY + kBlueOffsets[U + kMaxU]); }

void TBrightnessKernel::Row(uint8_t* Row, int Width) const
{
    for (int X = 0; X < Width; ++X, Row += 3) {
        int Y, U, V;
        ToYUV(Row[2], Row[1], Row[0], Y, U, V);
        const int32_t Ys = FShifted[Y];
        Row[2] = uint8_t(Red(Y, V));
        Row[1] = uint8_t(Green(Ys, U, V));
        Row[0] = uint8_t(Blue(Ys, U));
    }
}

}  // namespace pictora
