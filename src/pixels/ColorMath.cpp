/*
 * Reference pixel arithmetic: each routine evaluates its formula in extended precision, then
 * rounds with RoundEven or truncates, and the resulting bytes are what the faster kernels are
 * checked against. Brightness converts a pixel to YUV, shifts only the luminance by Value × 1.275
 * and converts back with clamping. Contrast turns the amount into a single-precision factor and
 * builds a 256-entry table from it. Saturation converts to HSV with float intermediates, scales S,
 * and converts back by truncation.
 */
#include "pixels/ColorMath.h"

#include <cfloat>
#include <cmath>

namespace pictora {

// Every long double step is meant to round as the 64-bit-significand format does, so the build
// stops rather than produce other bytes where long double is narrower.
static_assert(LDBL_MANT_DIG == 64, "the colour arithmetic needs the 64-bit-significand extended format");

// llrintl follows the current rounding mode; in the default mode halves go to the even neighbour:
// 2.5 gives 2, 3.5 gives 4.
long long RoundEven(long double X) { return std::llrintl(X); }

int RefLuma(int R, int G, int B) { return int(RoundEven(0.299L * R + 0.587L * G + 0.114L * B)); }

int RefChromaU(int R, int G, int B) { return int(RoundEven(-0.147L * R - 0.289L * G + 0.436L * B)); }

int RefChromaV(int R, int G, int B) { return int(RoundEven(0.615L * R - 0.515L * G - 0.1L * B)); }

// Value 10 with Y 100 gives 100 + 12.75 = 112.75, which rounds to 113. The result is not clamped
// here; it can leave 0..255 and is clamped only after the conversion back.
long long RefShiftLuma(int Y, int Value) { return RoundEven(Y + Value * 127.5L / 100); }

int RefRedFromYUV(long long Y, int V) { return ClampByte(RoundEven(Y + 1.14L * V)); }

int RefGreenFromYUV(long long Y, int U, int V) { return ClampByte(RoundEven(Y - 0.396L * U - 0.581L * V)); }

int RefBlueFromYUV(long long Y, int U) { return ClampByte(RoundEven(Y + 2.029L * U)); }

void RefBrightnessPixel(uint8_t* Bgr, int Value)
{
    const int B = Bgr[0], G = Bgr[1], R = Bgr[2];
    const int U = RefChromaU(R, G, B);
    const int V = RefChromaV(R, G, B);
    // U and V come from the unshifted colour, so only the luminance moves.
    const long long Y = RefShiftLuma(RefLuma(R, G, B), Value);
    // B, G and R were read before any write, so the order of these stores does not matter.
    Bgr[2] = uint8_t(RefRedFromYUV(Y, V));
    Bgr[1] = uint8_t(RefGreenFromYUV(Y, U, V));
    Bgr[0] = uint8_t(RefBlueFromYUV(Y, U));
}

int ClampContrastAmount(int Value) { return Value < -103 ? -103 : Value > 103 ? 103 : Value; }

float RefContrastFactor(int Value)
{
    // Truncation toward zero: 50 gives 15.5, so K = 15 and f = 32/17. An amount of -50 gives K =
    // -15 and f = 17/32. At 103, K = 31 and f = 32; at 104, K would be 32 and the divisor 0.
    const long long K = static_cast<long long>(std::truncl(Value / 100.0L * 31));
    const long long AbsK = K < 0 ? -K : K;
    float F = float(32.0L / (32 - AbsK));
    if (K < 0)
        F = float(1.0L / F);
    return F;
}

void RefContrastTable(int Value, uint8_t Table[256])
{
    const float F = RefContrastFactor(ClampContrastAmount(Value));
    for (int I = 0; I < 256; ++I)
        Table[I] = uint8_t(ClampByte(RoundEven((I - 127) * static_cast<long double>(F) + 127)));
}

// An amount of -100 gives 0, which removes all saturation; an amount of 100 gives 2.
float SaturationMultiplier(int Value) { return float(Value / 100.0L + 1); }

void RefSaturationPixel(uint8_t* Bgr, float M)
{
    const int B = Bgr[0], G = Bgr[1], R = Bgr[2];
    int Mx = R > G ? R : G;
    Mx = B > Mx ? B : Mx;
    int Mn = R < G ? R : G;
    Mn = B < Mn ? B : Mn;
    float H = 0, S = 0, V = 0;
    // For black (Mx 0), S stays 0; the hue branch is then skipped and H stays 0.
    if (Mx != 0)
        S = float(static_cast<long double>(Mx - Mn) / Mx);
    V = float(static_cast<long double>(Mx) / 255);
    if (S != 0) {
        const long double D = Mx - Mn;
        const float Rr = float((Mx - R) / D);
        const float Gg = float((Mx - G) / D);
        const float Bb = float((Mx - B) / D);
        // H lies in 0..6, one unit per sector. For R 200, G 100, B 50: Mx is R and G is not Mn, so
        // H = 1 - (200 - 100) / 150 ≈ 0.333.
        if (R == Mx)
            H = G == Mn ? float(5 + static_cast<long double>(Bb)) : float(1 - static_cast<long double>(Gg));
        else if (G == Mx)
            H = B == Mn ? float(1 + static_cast<long double>(Rr)) : float(3 - static_cast<long double>(Bb));
        else
            H = R == Mn ? float(3 + static_cast<long double>(Gg)) : float(5 - static_cast<long double>(Rr));
    }
    // The product is clamped to 0..1, so any multiplier that pushes S above 1 gives full
    // saturation.
    S = float(static_cast<long double>(S) * M);
    S = S < 0 ? 0 : S > 1 ? 1 : S;
    V = V < 0 ? 0 : V > 1 ? 1 : V;
    H = H < 0 ? 0 : H > 6 ? 6 : H;
    // H reaches 6 only as 5 + Bb with Bb equal to 1. That case folds into sector 0 with F equal to
    // 0.
    int I = int(std::truncl(H));
    const float F = float(H - static_cast<long double>(I));
    if (I == 6)
        I = 0;
    const long double Sl = S, Vl = V, Fl = F;
    const float P = float((1 - Sl) * Vl);
    const float Q = float((1 - Sl * Fl) * Vl);
    const float T = float((1 - (1 - Fl) * Sl) * Vl);
    // Each channel is truncated, not rounded.
    const int V8 = int(std::truncl(Vl * 255));
    const int P8 = int(std::truncl(static_cast<long double>(P) * 255));
    const int Q8 = int(std::truncl(static_cast<long double>(Q) * 255));
    const int T8 = int(std::truncl(static_cast<long double>(T) * 255));
    int Rn, Gn, Bn;
    switch (I) {
    case 0: Rn = V8, Gn = T8, Bn = P8; break;
    case 1: Rn = Q8, Gn = V8, Bn = P8; break;
    case 2: Rn = P8, Gn = V8, Bn = T8; break;
    case 3: Rn = P8, Gn = Q8, Bn = V8; break;
    case 4: Rn = T8, Gn = P8, Bn = V8; break;
    // The default case covers sector 5.
    default: Rn = V8, Gn = P8, Bn = Q8; break;
    }
    Bgr[0] = uint8_t(Bn);
    Bgr[1] = uint8_t(Gn);
    Bgr[2] = uint8_t(Rn);
}

int RefSaturationBin(int Mx, int Mn)
{
    if (Mx == 0)
        return 0;
    // For Mx 200 and Mn 50: 0.75 × 255 = 191.25, which rounds to 191.
    return int(RoundEven(static_cast<long double>(Mx - Mn) / Mx * 255));
}

}  // namespace pictora
