// The per-pixel arithmetic of the reference, rearranged:
// - s = (mx - mn) / mx and the hue fractions (mx - c) / d are single-precision
//   values of small integer ratios: process-wide tables, built once with the
//   reference's own arithmetic. v = mx / 255 gives back mx through
//   Trunc(v x 255) for every mx, so the largest byte stays.
// - s x m and the hue sums (5 + b, 1 - g, ...) are exact extended results
//   rounded once to single precision, which is what float arithmetic does.
// - p = (1 - s) v and s depend on mx and mn only: a per-call table of 32640
//   pairs holds s and Trunc(p x 255), computed by the reference's arithmetic.
// - Of q and t each pixel uses one (q for odd sectors, t for even ones). It is
//   computed in double (error below a few units in the last place, far below
//   2^-48 relative) and accepted when the double is not within 64 units of a
//   single-precision rounding midpoint: then the exact value, the double and
//   the reference's extended value all round to the same float. Otherwise
//   (rare) the pixel is taken from the reference. Truncating a float times 255
//   is exact in double.
// - The vector form (RowsAVX2.cpp) takes the same steps eight pixels at a
//   time, gathering the same tables' floats.
#include "pixels/SaturationKernel.h"

#include "pixels/ColorMath.h"
#include "pixels/RowsAVX2.h"

#include <bit>
#include <cmath>

namespace pictora {

namespace {

struct TRatioTables {
    float S[256][256];  // [mx][mn]: (mx - mn) / mx, 0 for mx = 0
    float W[256][256];  // [d][e]: e / d, for 0 <= e <= d, d > 0
    float V[256];       // mx / 255

    TRatioTables()
    {
        for (int Mx = 0; Mx < 256; ++Mx) {
            V[Mx] = float(static_cast<long double>(Mx) / 255);
            for (int Mn = 0; Mn < 256; ++Mn)
                S[Mx][Mn] = Mx == 0 || Mn > Mx ? 0.0f : float(static_cast<long double>(Mx - Mn) / Mx);
        }
        for (int D = 0; D < 256; ++D)
            for (int E = 0; E < 256; ++E)
                W[D][E] = D == 0 || E > D ? 0.0f : float(E / static_cast<long double>(D));
    }
};

const TRatioTables& Tables()
{
    static const std::unique_ptr<TRatioTables> Instance = std::make_unique<TRatioTables>();
    return *Instance;
}

// Trunc(float(X) x 255) for X > 0 that approximates a value within a few
// units in the last place; false when X lies so near a single-precision
// rounding midpoint that the float is uncertain.
inline bool CertainByte(double X, int& Out)
{
    const uint64_t Low = std::bit_cast<uint64_t>(X) & 0x1FFFFFFFu;  // below float precision
    Out = int(double(float(X)) * 255.0);
    return Low - (0x10000000u - 64) > 128;  // unsigned: outside midpoint +- 64
}

// Bytes (red, green, blue) by sector: which of v, the sector's q or t, and p
// each takes. 0: v, 1: q or t, 2: p.
constexpr uint8_t kPlaces[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};

// One pixel, exactly as the reference.
void SaturatePixel(uint8_t* Px, float M, const TRatioTables& T, const float (&PairS)[256][256],
                   const uint8_t (&PairP8)[256][256])
{
    const int B = Px[0], G = Px[1], R = Px[2];
    int Mx = R > G ? R : G;
    Mx = B > Mx ? B : Mx;
    int Mn = R < G ? R : G;
    Mn = B < Mn ? B : Mn;
    // A gray pixel (s = 0) keeps its value: p = q = t = v.
    if (Mx == Mn)
        return;
    const int D = Mx - Mn;
    // The hue as base + or - a fraction (mx - c) / d.
    float Base;
    int E;
    bool Minus;
    if (R == Mx) {
        const bool Up = G == Mn;
        Base = Up ? 5.0f : 1.0f, E = Mx - (Up ? B : G), Minus = !Up;
    } else if (G == Mx) {
        const bool Up = B == Mn;
        Base = Up ? 1.0f : 3.0f, E = Mx - (Up ? R : B), Minus = !Up;
    } else {
        const bool Up = R == Mn;
        Base = Up ? 3.0f : 5.0f, E = Mx - (Up ? G : R), Minus = !Up;
    }
    const float Fraction = T.W[D][E];
    const float H = Minus ? Base - Fraction : Base + Fraction;
    int I = int(H);
    const float F = H - float(I);
    if (I == 6)
        I = 0;
    const double S = PairS[Mx][Mn], V = T.V[Mx];
    // q = (1 - s f) v for odd sectors, t = (1 - (1 - f) s) v for even ones.
    const double Fd = F;
    const double Z = (I & 1) ? (1.0 - S * Fd) * V : (1.0 - (1.0 - Fd) * S) * V;
    int Z8;
    if (!CertainByte(Z, Z8)) [[unlikely]] {
        RefSaturationPixel(Px, M);
        return;
    }
    const int Values[3] = {Mx, Z8, PairP8[Mx][Mn]};
    Px[2] = uint8_t(Values[kPlaces[I][0]]);
    Px[1] = uint8_t(Values[kPlaces[I][1]]);
    Px[0] = uint8_t(Values[kPlaces[I][2]]);
}

}  // namespace

struct TSaturationKernel::TPairs {
    float S[256][256];  // 0 where mn >= mx
    uint8_t P8[256][256];
    uint8_t Pad[3];  // room for a 4-byte read at the last entry
};

TSaturationKernel::TSaturationKernel(int Value) : FM(SaturationMultiplier(Value)), FPairs(new TPairs())
{
    const TRatioTables& T = Tables();
    for (int Mx = 1; Mx < 256; ++Mx) {
        const long double V = T.V[Mx];
        for (int Mn = 0; Mn < Mx; ++Mn) {
            float S = float(static_cast<long double>(T.S[Mx][Mn]) * FM);
            S = S < 0 ? 0.0f : S > 1 ? 1.0f : S;
            FPairs->S[Mx][Mn] = S;
            const float P = float((1 - static_cast<long double>(S)) * V);
            FPairs->P8[Mx][Mn] = uint8_t(std::truncl(static_cast<long double>(P) * 255));
        }
    }
}

TSaturationKernel::~TSaturationKernel() = default;
TSaturationKernel::TSaturationKernel(TSaturationKernel&&) noexcept = default;
TSaturationKernel& TSaturationKernel::operator=(TSaturationKernel&&) noexcept = default;

template <int PixelBytes>
void TSaturationKernel::Pixels(uint8_t* Row, int Width) const
{
    const TRatioTables& T = Tables();
    const TPairs& Pairs = *FPairs;
    const bool Simd = UseAVX2Rows();
    const bool Wide = PixelBytes == 4 && UseAVX512Rows();
    const TSaturationTables Vector{&Pairs.P8[0][0], &Pairs.S[0][0], &T.W[0][0], T.V};
    int X = 0;
    while (X < Width) {
        if (Wide)
            X += SaturationBlocksAVX512(Row + PixelBytes * int64_t(X), Width - X, Vector);
        if (Simd)
            X += SaturationBlocksAVX2<PixelBytes>(Row + PixelBytes * int64_t(X), Width - X, Vector);
        // The block the vector form stopped at, or the end of the row.
        const int End = X + 8 < Width ? X + 8 : Width;
        for (; X < End; ++X) {
            uint8_t* P = Row + PixelBytes * int64_t(X);
            SaturatePixel(P, FM, T, Pairs.S, Pairs.P8);
            if constexpr (PixelBytes == 4)
                P[3] = 0xFF;
        }
    }
}

void TSaturationKernel::Row(uint8_t* Row, int Width) const { Pixels<3>(Row, Width); }

void TSaturationKernel::Row32(uint8_t* Row, int Width) const { Pixels<4>(Row, Width); }

}  // namespace pictora
