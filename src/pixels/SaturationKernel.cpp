// The per-pixel arithmetic of the reference, rearranged:
// - s = (mx - mn) / mx, the hue fractions (mx - c) / d and v = mx / 255 are
//   single-precision values of small integer ratios: process-wide tables,
//   built once with the reference's own arithmetic.
// - s * m and the hue sums (5 + b, 1 - g, ...) are exact extended results
//   rounded once to single precision, which is what float arithmetic does.
// - p, q and t are single-precision roundings of products of floats. They are
//   computed in double (relative error below 2^-51) and accepted only when the
//   interval x (1 +- 2^-48), which holds both the exact value and the
//   reference's extended one, rounds to one float; otherwise (values within
//   2^-48 of a rounding boundary, which are rare) the pixel is taken from the
//   reference. Truncating a float times 255 is exact in double.
#include "pixels/SaturationKernel.h"

#include "pixels/ColorMath.h"

#include <memory>

namespace pictora {

namespace {

struct TSaturationTables {
    float S[256][256];  // [mx][mn]: (mx - mn) / mx, 0 for mx = 0
    float W[256][256];  // [d][e]: e / d, for 0 <= e <= d, d > 0
    float V[256];       // mx / 255

    TSaturationTables()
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

const TSaturationTables& Tables()
{
    static const std::unique_ptr<TSaturationTables> Instance = std::make_unique<TSaturationTables>();
    return *Instance;
}

// The float nearest to the value that X approximates, when X's error margin
// does not straddle a rounding boundary.
inline bool CertainFloat(double X, float& Out)
{
    const float Lo = float(X * (1 - 0x1p-48));
    const float Hi = float(X * (1 + 0x1p-48));
    Out = Lo;
    return Lo == Hi;
}

}  // namespace

TSaturationKernel::TSaturationKernel(int Value) : FM(SaturationMultiplier(Value)) { Tables(); }

void TSaturationKernel::Row(uint8_t* Row, int Width) const
{
    const TSaturationTables& T = Tables();
    const float M = FM;
    for (int X = 0; X < Width; ++X, Row += 3) {
        const int B = Row[0], G = Row[1], R = Row[2];
        int Mx = R > G ? R : G;
        Mx = B > Mx ? B : Mx;
        int Mn = R < G ? R : G;
        Mn = B < Mn ? B : Mn;
        // A gray pixel (s = 0) keeps its value: p = q = t = v, and
        // Trunc(float(mx / 255) * 255) = mx for every mx.
        if (Mx == Mn)
            continue;
        const int D = Mx - Mn;
        float H;
        if (R == Mx)
            H = G == Mn ? 5.0f + T.W[D][Mx - B] : 1.0f - T.W[D][Mx - G];
        else if (G == Mx)
            H = B == Mn ? 1.0f + T.W[D][Mx - R] : 3.0f - T.W[D][Mx - B];
        else
            H = R == Mn ? 3.0f + T.W[D][Mx - G] : 5.0f - T.W[D][Mx - R];
        int I = int(H);
        const float F = H - float(I);
        if (I == 6)
            I = 0;
        float S = T.S[Mx][Mn] * M;
        S = S < 0 ? 0.0f : S > 1 ? 1.0f : S;
        const double Sd = S, Fd = F, Vd = T.V[Mx];
        float P, Q, Tt;
        const bool Certain = CertainFloat((1.0 - Sd) * Vd, P) & CertainFloat((1.0 - Sd * Fd) * Vd, Q) &
                             CertainFloat((1.0 - (1.0 - Fd) * Sd) * Vd, Tt);
        if (!Certain) [[unlikely]] {
            RefSaturationPixel(Row, M);
            continue;
        }
        const int V8 = Mx;
        const int P8 = int(double(P) * 255.0);
        const int Q8 = int(double(Q) * 255.0);
        const int T8 = int(double(Tt) * 255.0);
        int Rn, Gn, Bn;
        switch (I) {
        case 0: Rn = V8, Gn = T8, Bn = P8; break;
        case 1: Rn = Q8, Gn = V8, Bn = P8; break;
        case 2: Rn = P8, Gn = V8, Bn = T8; break;
        case 3: Rn = P8, Gn = Q8, Bn = V8; break;
        case 4: Rn = T8, Gn = P8, Bn = V8; break;
        default: Rn = V8, Gn = P8, Bn = Q8; break;
        }
        Row[0] = uint8_t(Bn);
        Row[1] = uint8_t(Gn);
        Row[2] = uint8_t(Rn);
    }
}

}  // namespace pictora
