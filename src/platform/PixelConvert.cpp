/*
 * Converts pixel rows between 4-byte and 3-byte layouts, and sets or clears the fourth byte of
 * 4-byte pixels. Each 3/4-byte conversion has a scalar loop plus SSSE3 and AVX2 kernels. A vector
 * kernel converts whole groups only while its wide loads and stores stay inside the buffers, then
 * passes the rest to the next narrower kernel, ending in the scalar loop. The processor's level is
 * detected once at static initialisation, and the current level is read on each call.
 */
#include "platform/PixelConvert.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace pictora {

#define PICTORA_X86 1
#endif

namespace {

// Keeps bytes 0-2 of each 4-byte pixel; a Pixels of zero or less writes nothing.
void ToBGR24Scalar(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    for (int64_t i = 0; i < Pixels; ++i) {
        Dst[0] = Src[0];
        Dst[1] = Src[1];
        Dst[2] = Src[2];
        Src += 4;
        Dst += 3;
    }
}

// Copies 3 bytes per pixel and appends 0xFF.
void ToRGB32Scalar(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    for (int64_t i = 0; i < Pixels; ++i) {
        Dst[0] = Src[0];
        Dst[1] = Src[1];
        Dst[2] = Src[2];
        Dst[3] = 0xFF;
        Src += 3;
        Dst += 4;
    }
}

#ifdef PICTORA_X86

// The vector loops load or store a full register that reaches past the last
// pixel of the group they convert; they stop while enough pixels remain for
// that to stay inside the buffers, and the scalar loop finishes the row.

__attribute__((target("ssse3"))) void ToBGR24SSSE3(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    // Packs bytes 0-2, 4-6, 8-10 and 12-14 into the first 12 bytes; index -1 makes pshufb write
    // zero to the last 4.
    const __m128i Shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int64_t i = 0;
    // 16-byte store of 12 useful bytes: needs 3 * (Pixels - i) >= 16.
    for (; i + 6 <= Pixels; i += 4) {
        // Each store's 4 zero bytes land where the next group or the scalar tail writes later, so
        // groups must go in order. With Pixels = 10, groups run at i = 0 and 4, and the scalar
        // loop does the last 2.
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + 3 * i), _mm_shuffle_epi8(V, Shuffle));
    }
    ToBGR24Scalar(Src + 4 * i, Dst + 3 * i, Pixels - i);
}

__attribute__((target("ssse3"))) void ToRGB32SSSE3(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    // Widens 12 source bytes to 4 pixels with a zero fourth byte for Alpha to fill; source bytes
    // 12-15 are ignored.
    const __m128i Shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // On little-endian x86 this is byte 3 of each pixel.
    const __m128i Alpha = _mm_set1_epi32(int(0xFF000000));
    int64_t i = 0;
    // 16-byte load of 12 useful bytes: needs 3 * (Pixels - i) >= 16.
    for (; i + 6 <= Pixels; i += 4) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + 4 * i), _mm_or_si128(_mm_shuffle_epi8(V, Shuffle), Alpha));
    }
    ToRGB32Scalar(Src + 3 * i, Dst + 4 * i, Pixels - i);
}

__attribute__((target("avx2"))) void ToBGR24AVX2(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    // Per 128-bit lane: 4 pixels -> 12 bytes at the lane's start; then the
    // dword permute joins the two 12-byte groups into 24 contiguous bytes.
    const __m256i Shuffle = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Moves dwords 0-2 of the low lane and 4-6 of the high lane to dwords 0-5, and the zero dwords
    // 3 and 7 to the top.
    const __m256i Join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int64_t i = 0;
    // 4 groups of 8 pixels (96 bytes out) per round, each stored as 32 bytes
    // of which 24 are useful: the last store needs 3 * (Pixels - i) >= 104.
    for (; i + 35 <= Pixels; i += 32) {
        const __m256i* S = reinterpret_cast<const __m256i*>(Src + 4 * i);
        const __m256i A = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_loadu_si256(S + 0), Shuffle), Join);
        const __m256i B = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_loadu_si256(S + 1), Shuffle), Join);
        const __m256i C = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_loadu_si256(S + 2), Shuffle), Join);
        const __m256i D = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_loadu_si256(S + 3), Shuffle), Join);
        uint8_t* O = Dst + 3 * i;
        // Stores 24 bytes apart overlap by 8, so each one overwrites the previous store's zero
        // tail. The order A to D therefore matters, and D's tail is covered by later writes.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(O + 0), A);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(O + 24), B);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(O + 48), C);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(O + 72), D);
    }
    // With Pixels = 50, one round covers 32 pixels and this loop 8 more (it needs 11 left for a
    // 32-byte store); SSSE3 then gets the last 10.
    for (; i + 11 <= Pixels; i += 8) {
        const __m256i V = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Src + 4 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + 3 * i),
                            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(V, Shuffle), Join));
    }
    ToBGR24SSSE3(Src + 4 * i, Dst + 3 * i, Pixels - i);
}

__attribute__((target("avx2"))) void ToRGB32AVX2(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    // The dword permute spreads 24 source bytes as 12 per lane; the shuffle
    // then widens each lane's 4 pixels to 16 bytes.
    const __m256i Spread = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i Shuffle = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                             0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i Alpha = _mm256_set1_epi32(int(0xFF000000));
    int64_t i = 0;
    // 32-byte loads of 24 useful bytes: the last load needs 3 * (Pixels - i) >= 104.
    for (; i + 35 <= Pixels; i += 32) {
        // Loads 24 bytes apart overlap; each takes 8 pixels plus 8 bytes of the next group, which
        // Spread drops.
        const uint8_t* S = Src + 3 * i;
        __m256i* O = reinterpret_cast<__m256i*>(Dst + 4 * i);
        const __m256i A = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + 0));
        const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + 24));
        const __m256i C = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + 48));
        const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + 72));
        _mm256_storeu_si256(O + 0, _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(A, Spread), Shuffle), Alpha));
        _mm256_storeu_si256(O + 1, _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(B, Spread), Shuffle), Alpha));
        _mm256_storeu_si256(O + 2, _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(C, Spread), Shuffle), Alpha));
        _mm256_storeu_si256(O + 3, _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(D, Spread), Shuffle), Alpha));
    }
    // Converts one 8-pixel group while the 32-byte load stays inside the source, which needs 11
    // pixels left.
    for (; i + 11 <= Pixels; i += 8) {
        const __m256i V = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Src + 3 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + 4 * i),
                            _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(V, Spread), Shuffle), Alpha));
    }
    ToRGB32SSSE3(Src + 3 * i, Dst + 4 * i, Pixels - i);
}

#endif  // PICTORA_X86

using TConvert = void (*)(const uint8_t*, uint8_t*, int64_t);

TSimdLevel DetectLevel()
{
#ifdef PICTORA_X86
    // Needed because DetectLevel runs as a static initialiser, possibly before the runtime's own
    // processor detection.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512vbmi"))
        return TSimdLevel::AVX512;
    if (__builtin_cpu_supports("avx2"))
        return TSimdLevel::AVX2;
    if (__builtin_cpu_supports("ssse3"))
        return TSimdLevel::SSSE3;
#endif
    return TSimdLevel::Scalar;
}

const TSimdLevel gSupported = DetectLevel();
std::atomic<TSimdLevel> gLevel{gSupported};

}  // namespace

void ConvertRGB32ToBGR24(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    // Relaxed order is enough because the level only selects a kernel and guards no other data.
    // AVX512 uses the AVX2 kernels, and on non-x86 builds every level goes to the scalar loop.
    switch (gLevel.load(std::memory_order_relaxed)) {
#ifdef PICTORA_X86
    case TSimdLevel::AVX512:
    case TSimdLevel::AVX2: ToBGR24AVX2(Src, Dst, Pixels); return;
    case TSimdLevel::SSSE3: ToBGR24SSSE3(Src, Dst, Pixels); return;
#endif
    default: ToBGR24Scalar(Src, Dst, Pixels); return;
    }
}

void ConvertBGR24ToRGB32(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    switch (gLevel.load(std::memory_order_relaxed)) {
#ifdef PICTORA_X86
    case TSimdLevel::AVX512:
    case TSimdLevel::AVX2: ToRGB32AVX2(Src, Dst, Pixels); return;
    case TSimdLevel::SSSE3: ToRGB32SSSE3(Src, Dst, Pixels); return;
#endif
    default: ToRGB32Scalar(Src, Dst, Pixels); return;
    }
}

// Plain loops over 32-bit words: the compiler vectorises them at every level.
void ConvertRGB32ToBGRX32(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    for (int64_t i = 0; i < Pixels; ++i) {
        uint32_t V;
        std::memcpy(&V, Src + 4 * i, 4);
        // On a little-endian host the top byte of V is the fourth byte in memory; memcpy avoids
        // unaligned or type-punned access.
        V &= 0x00FFFFFFu;
        std::memcpy(Dst + 4 * i, &V, 4);
    }
}

void ConvertBGRX32ToRGB32(const uint8_t* Src, uint8_t* Dst, int64_t Pixels)
{
    for (int64_t i = 0; i < Pixels; ++i) {
        uint32_t V;
        std::memcpy(&V, Src + 4 * i, 4);
        V |= 0xFF000000u;
        std::memcpy(Dst + 4 * i, &V, 4);
    }
}

TSimdLevel SupportedSimdLevel() { return gSupported; }
TSimdLevel SimdLevel() { return gLevel.load(std::memory_order_relaxed); }
// The enum order Scalar < SSSE3 < AVX2 < AVX512 makes std::min a cap: asking for AVX512 on an
// SSSE3-only processor stores SSSE3.
void SetSimdLevel(TSimdLevel Level) { gLevel.store(std::min(Level, gSupported), std::memory_order_relaxed); }

}  // namespace pictora
