// Vector forms of the row kernels. The AVX2 ones work on blocks of 8 pixels
// from the start of the row and stop before the first block that needs the
// reference (an exact half in its Y, U or V sums or in the green offset, an
// uncertain float in saturation), and, for 3-byte pixels, before the last 9
// pixels of the row (a block load reads 4 bytes past its pixels); the caller
// finishes those pixels with the scalar kernel and may call again after them.
// The bytes are the scalar kernels' bytes. PixelBytes is 3 for 24-bit rows
// (blue, green, red) and 4 for the display format's rows (blue, green, red,
// a fourth byte), whose fourth byte the kernels set to 0xFF.
#pragma once

#include <cstdint>

namespace pictora {

// True when the processor has AVX2 and the selected SIMD level allows it.
bool UseAVX2Rows();
// True when the processor has AVX-512 (F, BW, DQ, VL, VBMI) and the selected SIMD
// level allows it; the AVX2 kernels then run too, for what the wider ones
// leave.
bool UseAVX512Rows();
// True when SSSE3 byte shuffles are available and allowed.
bool UseSSSE3Rows();

// Mirrors a row of Width pixels in place with 16-byte shuffles, five pixels
// from each end at a time, and returns the pixels done at each end; the
// caller mirrors the middle Width - 2 x result pixels (which stay where they
// are as a block).
int MirrorEndsSSSE3(uint8_t* Row, int Width);

// Complements whole 32-byte groups from the start of Row; returns the bytes
// done (Bytes rounded down to a multiple of 32).
int64_t InvertGroupsAVX2(uint8_t* Row, int64_t Bytes);
// The same on 4-byte pixels, whose fourth byte becomes 0xFF; returns the
// pixels done (a multiple of 8).
int64_t InvertPixelsAVX2(uint8_t* Row, int64_t Pixels);

// TContrastTable::ApplyRow32 with its pair table (Pairs[hi << 8 | lo], one
// entry more for 4-byte reads): blue-green and red-fourth byte pairs looked
// up by gathers, the fourth byte set to 0xFF; returns the pixels done (a
// multiple of 8).
int ContrastPixelsAVX2(uint8_t* Row, int Width, const uint16_t* Pairs);

// GrayRow for whole blocks; returns the pixels done (a multiple of 8).
template <int PixelBytes>
int GrayBlocksAVX2(uint8_t* Row, int Width);

// Mirrors a row of Width 4-byte pixels in place, eight pixels from each end
// at a time, setting their fourth bytes to 0xFF; returns the pixels done at
// each end (the caller mirrors the middle Width - 2 x result pixels).
int MirrorPixelsAVX2(uint8_t* Row, int Width);

// The brightness kernel's tables (see BrightnessKernel.cpp). Red and Green
// are indexed [Y x 315 + V + 157] and [(U + 111) x 315 + V + 157], Blue
// [U + 111]; each table has room for a 4-byte read at its last entry. Green
// entries equal to Tie are exact halves.
struct TBrightnessTables {
    const int32_t* Shifted;
    const uint8_t* Red;
    const int16_t* Green;
    const int16_t* Blue;
    int16_t Tie;
};

// TBrightnessKernel::Row for whole blocks; returns the pixels done.
template <int PixelBytes>
int BrightnessBlocksAVX2(uint8_t* Row, int Width, const TBrightnessTables& T);

// The saturation kernel's tables (see SaturationKernel.cpp): P8 the byte of
// p by [mx x 256 + mn], with room for a 4-byte read at its last entry; S the
// scaled, clamped saturation by [mx x 256 + mn]; W the fraction e / d by
// [d x 256 + e]; V the value mx / 255 by [mx].
struct TSaturationTables {
    const uint8_t* P8;
    const float* S;
    const float* W;
    const float* V;
};

// TSaturationKernel::Row for whole blocks; stops before a block where the
// single-precision rounding of q or t is uncertain. Returns the pixels done.
template <int PixelBytes>
int SaturationBlocksAVX2(uint8_t* Row, int Width, const TSaturationTables& T);

// BrightnessBlocksAVX2<4> sixteen pixels at a time with AVX-512; stops
// before a block of 16 that needs the reference or when fewer than 16 pixels
// are left. Returns the pixels done.
int BrightnessBlocksAVX512(uint8_t* Row, int Width, const TBrightnessTables& T);

// SaturationBlocksAVX2<4> sixteen pixels at a time with AVX-512; stops
// before a block of 16 where a rounding is uncertain or fewer than 16
// pixels are left. Returns the pixels done.
int SaturationBlocksAVX512(uint8_t* Row, int Width, const TSaturationTables& T);

// Replaces the colour bytes of 4-byte pixels by their entries of a 256-byte
// Table and sets each fourth byte to 0xFF, sixteen pixels at a time; returns
// the pixels done (Width rounded down to a multiple of 16).
int ContrastPixelsAVX512(uint8_t* Row, int Width, const uint8_t* Table);

}  // namespace pictora
