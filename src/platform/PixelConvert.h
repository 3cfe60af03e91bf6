// Row conversions between the display format (QImage::Format_RGB32: bytes
// blue, green, red, 0xFF per pixel) and 24-bit DIB pixels (blue, green, red).
// Vectorised with runtime dispatch; every level produces identical bytes.
#pragma once

#include <cstdint>

namespace pictora {

// Drops the fourth byte of each pixel: Pixels * 4 bytes in, Pixels * 3 out.
void ConvertRGB32ToBGR24(const uint8_t* Src, uint8_t* Dst, int64_t Pixels);
// Adds a 0xFF fourth byte to each pixel: Pixels * 3 bytes in, Pixels * 4 out.
void ConvertBGR24ToRGB32(const uint8_t* Src, uint8_t* Dst, int64_t Pixels);
// 32-bit DIB pixels: clears (ToDIB) or sets (FromDIB) the fourth byte.
void ConvertRGB32ToBGRX32(const uint8_t* Src, uint8_t* Dst, int64_t Pixels);
void ConvertBGRX32ToRGB32(const uint8_t* Src, uint8_t* Dst, int64_t Pixels);

// AVX512 (F, BW, DQ, VL and VBMI) converts rows as AVX2 does; some pixel kernels
// have wider forms.
enum class TSimdLevel { Scalar, SSSE3, AVX2, AVX512 };
// The best level this processor supports, and the level in use.
TSimdLevel SupportedSimdLevel();
TSimdLevel SimdLevel();
// Selects a level (capped at the supported one); for tests and benchmarks.
void SetSimdLevel(TSimdLevel Level);

}  // namespace pictora
