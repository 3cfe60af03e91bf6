// Exact integer forms of the rounded weighted sums of the colour arithmetic.
//
// A sum such as 0.299 R + 0.587 G + 0.114 B equals N / 1000 for the integer
// N = 299 R + 587 G + 114 B. Its distance from a half-integer is then at least
// 0.001 unless N / 1000 is exactly a half-integer, while the extended-precision
// evaluation errs by less than 1e-15: every non-tie rounds as the integer form
// says. The exact ties (N = 500 mod 1000) are resolved by the extended-precision
// evaluation itself, which may land on either side; callers fall back to the
// reference routine for them.
#pragma once

#include "pixels/ColorMath.h"

#include <cstdint>

namespace pictora {

// Nearest integer of N / 1000 for N in -2^20..2^20; Tie is set when N / 1000
// is exactly a half-integer (the result is then meaningless).
inline int RoundDiv1000(int32_t N, bool& Tie)
{
    // Offset to a positive dividend so that unsigned division floors.
    constexpr uint32_t Offset = 2000000;  // multiple of 1000, > 2^20
    const uint32_t M = uint32_t(N + 500) + Offset;
    const uint32_t Q = M / 1000;
    Tie = Q * 1000 == M;
    return int(Q) - int(Offset / 1000);
}

// RefLuma, exactly, in integer arithmetic with the rare ties from RefLuma.
inline int FastLuma(int R, int G, int B)
{
    const uint32_t M = uint32_t(299 * R + 587 * G + 114 * B + 500);
    const uint32_t Q = M / 1000;
    if (Q * 1000 == M) [[unlikely]]
        return RefLuma(R, G, B);
    return int(Q);
}

}  // namespace pictora
