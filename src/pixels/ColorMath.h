// Reference colour arithmetic, one pixel or one value at a time.
//
// These routines define the exact bytes of every colour operation. They use
// `long double` (x87 extended precision, 64-bit significand) for every
// operation, `float` where a value is held in single precision, rounding to
// nearest with halves to even, truncation toward zero, and left-to-right sums
// as the formulas are written. The fast kernels must give the same bytes; the
// tests compare them over whole domains.
#pragma once

#include <cstdint>

namespace pictora {

// Round to nearest, halves to the even neighbour (the default rounding mode).
long long RoundEven(long double X);

inline int ClampByte(long long X) { return X < 0 ? 0 : X > 255 ? 255 : int(X); }

// Round(0.299 R + 0.587 G + 0.114 B): the luminance used by gray conversion,
// the brightness histogram and the brightness adjustment. Always 0..255.
int RefLuma(int R, int G, int B);
// Round(-0.147 R - 0.289 G + 0.436 B).
int RefChromaU(int R, int G, int B);
// Round(0.615 R - 0.515 G - 0.1 B).
int RefChromaV(int R, int G, int B);

// Brightness: the shifted luminance Round(Y + Value * 127.5 / 100).
long long RefShiftLuma(int Y, int Value);
// Brightness, back from YUV: clamped Round(Y + 1.14 V), Round(Y - 0.396 U -
// 0.581 V), Round(Y + 2.029 U).
int RefRedFromYUV(long long Y, int V);
int RefGreenFromYUV(long long Y, int U, int V);
int RefBlueFromYUV(long long Y, int U);
// One pixel through the brightness adjustment (bytes blue, green, red in Bgr).
void RefBrightnessPixel(uint8_t* Bgr, int Value);

// Contrast: amounts beyond -103..103 are taken as the nearest one inside
// (further out the factor divides by zero).
int ClampContrastAmount(int Value);
// The factor f of a contrast amount (already clamped), held in single precision.
float RefContrastFactor(int Value);
// The 256-entry table T[i] = clamped Round((i - 127) f + 127); any amount.
void RefContrastTable(int Value, uint8_t Table[256]);

// Saturation: the multiplier m = Value / 100 + 1, held in single precision.
float SaturationMultiplier(int Value);
// One pixel through the HSV saturation scaling with multiplier M.
void RefSaturationPixel(uint8_t* Bgr, float M);

// The saturation histogram's bin of a pixel with largest byte Mx and smallest
// Mn: 0 when Mx is 0, else Round((Mx - Mn) / Mx * 255).
int RefSaturationBin(int Mx, int Mn);

}  // namespace pictora
