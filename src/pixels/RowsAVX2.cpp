// Y, U and V as rounded N / 1000 in 32-bit lanes: N + 500 is made positive
// (an offset of 10^6 for U and V) and below 2^21, so it converts to float
// exactly, and (M + 0.5) x 0.001f lies within 2e-4 of (M + 0.5) / 1000, which
// is at least 5e-4 from an integer: truncating it gives floor(M / 1000)
// exactly. A lane whose M is a multiple of 1000 is an exact half, left to the
// scalar kernel with its reference fallback.
#include "pixels/RowsAVX2.h"

#include "pixels/SaturationCases.h"
#include "platform/PixelConvert.h"

#include <immintrin.h>

namespace pictora {

bool UseAVX2Rows() { return SimdLevel() >= TSimdLevel::AVX2; }
bool UseAVX512Rows() { return SimdLevel() == TSimdLevel::AVX512; }
bool UseSSSE3Rows() { return SimdLevel() >= TSimdLevel::SSSE3; }

__attribute__((target("ssse3"))) int MirrorEndsSSSE3(uint8_t* Row, int Width)
{
    // Left chunk: pixels x .. x + 4 in bytes 0..14, byte 15 belongs to pixel
    // x + 5. Right chunk: byte 0 belongs to the pixel before, pixels
    // W - 5 - x .. W - 1 - x in bytes 1..15. Each side takes the other's five
    // pixels in reverse order and keeps its own outside byte.
    const __m128i ToLeft = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -1);
    const __m128i ToRight = _mm_setr_epi8(-1, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2);
    const __m128i KeepLeft = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    const __m128i KeepRight = _mm_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    int X = 0;
    // The chunks, 16 bytes from 3x and from 3(W - 5 - x) - 1, must not meet.
    for (; 3 * (X + 5) + 1 <= 3 * (Width - 5 - X) - 1; X += 5) {
        uint8_t* L = Row + 3 * int64_t(X);
        uint8_t* R = Row + 3 * int64_t(Width - 5 - X) - 1;
        const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(L));
        const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(R));
        const __m128i NewL = _mm_or_si128(_mm_shuffle_epi8(B, ToLeft), _mm_and_si128(A, KeepLeft));
        const __m128i NewR = _mm_or_si128(_mm_shuffle_epi8(A, ToRight), _mm_and_si128(B, KeepRight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(L), NewL);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(R), NewR);
    }
    return X;
}

// Everything below runs only where the processor has AVX2 (UseAVX2Rows);
// the pragma also covers the function templates, whose own target
// attributes GCC does not carry into their instances, and the small
// helpers (clang's form of it for clang, which has no GCC target pragma).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

constexpr int kOffset = 1000000;

// Two 16-bit weights for _mm256_madd_epi16: Low for the lane's low half,
// High for its high half.
__attribute__((target("avx2"))) inline __m256i Weights(int Low, int High)
{
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(Low)) | uint32_t(uint16_t(High)) << 16));
}

// Wr R + Wg G + Wb B + 500 + Offset of pixel lanes blue | green << 8 | red
// << 16 (any fourth byte), as two 16-bit multiply-adds: blue | red << 16,
// and green | 1 << 16 with the 1 taking the 500.
__attribute__((target("avx2"))) inline __m256i Dot(__m256i Px, int Wr, int Wg, int Wb, int Offset)
{
    const __m256i BlueRed = _mm256_and_si256(Px, _mm256_set1_epi32(0x00FF00FF));
    const __m256i GreenOne =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(Px, 8), _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(0x10000));
    const __m256i Sum =
        _mm256_add_epi32(_mm256_madd_epi16(BlueRed, Weights(Wb, Wr)), _mm256_madd_epi16(GreenOne, Weights(Wg, 500)));
    return _mm256_add_epi32(Sum, _mm256_set1_epi32(Offset));
}

// floor(M / 1000) for 0 <= M < 2^21; Exact gets the lanes where M is a
// multiple of 1000 (Q x 1000 and M are exact floats).
__attribute__((target("avx2"))) inline __m256i Div1000(__m256i M, __m256i& Exact)
{
    const __m256 Mf = _mm256_cvtepi32_ps(M);
    const __m256 F = _mm256_mul_ps(_mm256_add_ps(Mf, _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.001f));
    const __m256i Q = _mm256_cvttps_epi32(F);
    Exact = _mm256_castps_si256(_mm256_cmp_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(Q), _mm256_set1_ps(1000.0f)), Mf, _CMP_EQ_OQ));
    return Q;
}

// Eight pixels from P as lanes blue | green << 8 | red << 16 (and, for
// 4-byte pixels, their fourth byte << 24). 3-byte pixels read 28 bytes (two
// 16-byte loads, 12 bytes apart); 4-byte pixels read their own 32.
template <int PixelBytes>
__attribute__((target("avx2"))) inline __m256i LoadPixels(const uint8_t* P)
{
    if constexpr (PixelBytes == 4)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
    const __m256i Spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                            -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i Bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(P + 12),
                                              reinterpret_cast<const __m128i*>(P));
    return _mm256_shuffle_epi8(Bytes, Spread);
}

// The low three bytes of each lane to 8 pixels at P; 4-byte pixels get a
// fourth byte of 0xFF, as the display format keeps it.
template <int PixelBytes>
__attribute__((target("avx2"))) inline void StorePixels(uint8_t* P, __m256i Lanes)
{
    if constexpr (PixelBytes == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(P),
                            _mm256_or_si256(Lanes, _mm256_set1_epi32(int32_t(0xFF000000u))));
        return;
    }
    const __m256i Pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9,
                                          10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i Packed = _mm256_shuffle_epi8(Lanes, Pack);
    const __m128i Lo = _mm256_castsi256_si128(Packed), Hi = _mm256_extracti128_si256(Packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(P), Lo);
    const int LoTail = _mm_extract_epi32(Lo, 2);
    __builtin_memcpy(P + 8, &LoTail, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(P + 12), Hi);
    const int HiTail = _mm_extract_epi32(Hi, 2);
    __builtin_memcpy(P + 20, &HiTail, 4);
}

// True while a block of 8 pixels from pixel X may be loaded: 3-byte loads
// read 4 bytes past the block, so they stop 9 pixels before the end.
template <int PixelBytes>
inline bool BlockFits(int X, int Width)
{
    return X + (PixelBytes == 4 ? 8 : 10) <= Width;
}

__attribute__((target("avx2"))) inline __m256i ClampByte(__m256i X)
{
    return _mm256_min_epi32(_mm256_max_epi32(X, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// The blue, green and red bytes of eight loaded pixels, one per 32-bit lane.
__attribute__((target("avx2"))) inline void SplitChannels(__m256i Px, __m256i& B, __m256i& G, __m256i& R)
{
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    B = _mm256_and_si256(Px, Byte);
    G = _mm256_and_si256(_mm256_srli_epi32(Px, 8), Byte);
    R = _mm256_and_si256(_mm256_srli_epi32(Px, 16), Byte);
}

}  // namespace

__attribute__((target("avx2"))) int64_t InvertGroupsAVX2(uint8_t* Row, int64_t Bytes)
{
    const __m256i Ones = _mm256_set1_epi32(-1);
    int64_t I = 0;
    for (; I + 32 <= Bytes; I += 32) {
        __m256i* P = reinterpret_cast<__m256i*>(Row + I);
        _mm256_storeu_si256(P, _mm256_xor_si256(_mm256_loadu_si256(P), Ones));
    }
    return I;
}

__attribute__((target("avx2"))) int MirrorPixelsAVX2(uint8_t* Row, int Width)
{
    // Eight pixels from each end, reversed, change places; every fourth
    // byte becomes 0xFF.
    const __m256i Reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i Opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    int X = 0;
    for (; X + 8 <= Width - 8 - X; X += 8) {
        __m256i* L = reinterpret_cast<__m256i*>(Row + 4 * int64_t(X));
        __m256i* R = reinterpret_cast<__m256i*>(Row + 4 * int64_t(Width - 8 - X));
        const __m256i A = _mm256_loadu_si256(L), B = _mm256_loadu_si256(R);
        _mm256_storeu_si256(L, _mm256_or_si256(_mm256_permutevar8x32_epi32(B, Reverse), Opaque));
        _mm256_storeu_si256(R, _mm256_or_si256(_mm256_permutevar8x32_epi32(A, Reverse), Opaque));
    }
    return X;
}

__attribute__((target("avx2"))) int ContrastPixelsAVX2(uint8_t* Row, int Width, const uint16_t* Pairs)
{
    const __m256i Low16 = _mm256_set1_epi32(0xFFFF), Opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    const int* Table = reinterpret_cast<const int*>(Pairs);
    int X = 0;
    for (; X + 8 <= Width; X += 8) {
        __m256i* P = reinterpret_cast<__m256i*>(Row + 4 * int64_t(X));
        const __m256i Px = _mm256_loadu_si256(P);
        const __m256i BlueGreen = _mm256_i32gather_epi32(Table, _mm256_and_si256(Px, Low16), 2);
        const __m256i RedRest = _mm256_i32gather_epi32(Table, _mm256_srli_epi32(Px, 16), 2);
        const __m256i Out = _mm256_or_si256(_mm256_and_si256(BlueGreen, Low16), _mm256_slli_epi32(RedRest, 16));
        _mm256_storeu_si256(P, _mm256_or_si256(Out, Opaque));
    }
    return X;
}

__attribute__((target("avx2"))) int64_t InvertPixelsAVX2(uint8_t* Row, int64_t Pixels)
{
    // The rows stream from memory: asking for the line 1 KiB ahead keeps
    // more of them in flight than the hardware prefetcher alone does.
    const __m256i Ones = _mm256_set1_epi32(-1), Opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    int64_t I = 0;
    for (; I + 8 <= Pixels; I += 8) {
        __m256i* P = reinterpret_cast<__m256i*>(Row + 4 * I);
        _mm_prefetch(reinterpret_cast<const char*>(P) + 1024, _MM_HINT_T0);
        _mm256_storeu_si256(P, _mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(P), Ones), Opaque));
    }
    return I;
}

template <int PixelBytes>
__attribute__((target("avx2"))) int GrayBlocksAVX2(uint8_t* Row, int Width)
{
    int X = 0;
    for (; BlockFits<PixelBytes>(X, Width); X += 8) {
        uint8_t* P = Row + PixelBytes * X;
        const __m256i Px = LoadPixels<PixelBytes>(P);
        __m256i Exact;
        const __m256i Y = Div1000(Dot(Px, 299, 587, 114, 0), Exact);
        if (!_mm256_testz_si256(Exact, Exact))
            break;
        StorePixels<PixelBytes>(P, _mm256_mullo_epi32(Y, _mm256_set1_epi32(0x010101)));
    }
    return X;
}

template <int PixelBytes>
__attribute__((target("avx2"))) int BrightnessBlocksAVX2(uint8_t* Row, int Width, const TBrightnessTables& T)
{
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    const __m256i Thousand = _mm256_set1_epi32(kOffset / 1000);
    const __m256i Tie = _mm256_set1_epi32(T.Tie);
    int X = 0;
    for (; BlockFits<PixelBytes>(X, Width); X += 8) {
        uint8_t* P = Row + PixelBytes * X;
        const __m256i Px = LoadPixels<PixelBytes>(P);
        __m256i ExactY, ExactU, ExactV;
        const __m256i Y = Div1000(Dot(Px, 299, 587, 114, 0), ExactY);
        const __m256i Uq = Div1000(Dot(Px, -147, -289, 436, kOffset), ExactU);
        const __m256i Vq = Div1000(Dot(Px, 615, -515, -100, kOffset), ExactV);
        const __m256i Exact = _mm256_or_si256(ExactY, _mm256_or_si256(ExactU, ExactV));
        if (!_mm256_testz_si256(Exact, Exact))
            break;
        // Table indices: U + 111 and V + 157.
        const __m256i Ui = _mm256_add_epi32(_mm256_sub_epi32(Uq, Thousand), _mm256_set1_epi32(111));
        const __m256i Vi = _mm256_add_epi32(_mm256_sub_epi32(Vq, Thousand), _mm256_set1_epi32(157));
        const __m256i Ys = _mm256_i32gather_epi32(T.Shifted, Y, 4);
        // Y x 315 + V + 157 and (U + 111) x 315 + V + 157 as 16-bit pairs.
        const __m256i ViHigh = _mm256_slli_epi32(Vi, 16);
        const __m256i RedIndex = _mm256_madd_epi16(_mm256_or_si256(Y, ViHigh), Weights(315, 1));
        const __m256i Red = _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(T.Red), RedIndex, 1), Byte);
        const __m256i GreenIndex = _mm256_madd_epi16(_mm256_or_si256(Ui, ViHigh), Weights(315, 1));
        const __m256i GreenOff = _mm256_srai_epi32(
            _mm256_slli_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(T.Green), GreenIndex, 2), 16), 16);
        const __m256i GreenTie = _mm256_cmpeq_epi32(GreenOff, Tie);
        if (!_mm256_testz_si256(GreenTie, GreenTie))
            break;
        const __m256i BlueOff = _mm256_srai_epi32(
            _mm256_slli_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(T.Blue), Ui, 2), 16), 16);
        const __m256i Gn = ClampByte(_mm256_sub_epi32(Ys, GreenOff));
        const __m256i Bn = ClampByte(_mm256_add_epi32(Ys, BlueOff));
        StorePixels<PixelBytes>(P, _mm256_or_si256(Bn, _mm256_or_si256(_mm256_slli_epi32(Gn, 8), _mm256_slli_epi32(Red, 16))));
    }
    return X;
}

namespace {

// z = (1 - s g) v with g = f in odd sectors (q) and 1 - f in even ones
// (t), in double for four lanes: 1 - f is exact there, and s g is the
// product the reference forms either way. Uncertain gets the lanes within
// 64 units of a single-precision rounding midpoint (see
// SaturationKernel.cpp). Returns Trunc(float(z) x 255).
inline __m128i ZByte(__m128 S4, __m128 F4, __m128 V4, __m128i Odd4, __m256i& Uncertain)
{
    const __m256d S = _mm256_cvtps_pd(S4), F = _mm256_cvtps_pd(F4), V = _mm256_cvtps_pd(V4);
    const __m256d One = _mm256_set1_pd(1.0);
    const __m256d G = _mm256_blendv_pd(_mm256_sub_pd(One, F), F, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(Odd4)));
    const __m256d Z = _mm256_mul_pd(_mm256_sub_pd(One, _mm256_mul_pd(S, G)), V);
    const __m256i Low = _mm256_and_si256(_mm256_castpd_si256(Z), _mm256_set1_epi64x(0x1FFFFFFF));
    const __m256i Distance = _mm256_sub_epi64(Low, _mm256_set1_epi64x(0x10000000 - 64));
    // Unsigned Distance <= 128: compare as signed after flipping the sign bit.
    const __m256i Flip = _mm256_set1_epi64x(int64_t(0x8000000000000000ull));
    Uncertain = _mm256_or_si256(
        Uncertain, _mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t(0x8000000000000000ull) + 129),
                                      _mm256_xor_si256(Distance, Flip)));
    const __m256d Rounded = _mm256_cvtps_pd(_mm256_cvtpd_ps(Z));
    return _mm256_cvttpd_epi32(_mm256_mul_pd(Rounded, _mm256_set1_pd(255.0)));
}

inline __m256i LoadTable(const void* Table) { return _mm256_load_si256(static_cast<const __m256i*>(Table)); }

// Lanes of A where Mask, else B.
__attribute__((target("avx2"))) inline __m256i Select(__m256i Mask, __m256i A, __m256i B)
{
    return _mm256_blendv_epi8(B, A, Mask);
}

}  // namespace

template <int PixelBytes>
__attribute__((target("avx2"))) int SaturationBlocksAVX2(uint8_t* Row, int Width, const TSaturationTables& T)
{
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    const __m256i One = _mm256_set1_epi32(1);
    const __m256i CaseBase = LoadTable(kCaseBase), CaseSign = LoadTable(kCaseSign), CaseByte = LoadTable(kCaseByte),
                  SectorOrder = LoadTable(kSectorOrder), LaneBytes = LoadTable(kLaneBytes);
    int X = 0;
    for (; BlockFits<PixelBytes>(X, Width); X += 8) {
        uint8_t* P = Row + PixelBytes * X;
        const __m256i Px = LoadPixels<PixelBytes>(P);
        __m256i B, G, R;
        SplitChannels(Px, B, G, R);
        const __m256i Mx = _mm256_max_epi32(R, _mm256_max_epi32(G, B));
        const __m256i Mn = _mm256_min_epi32(R, _mm256_min_epi32(G, B));
        const __m256i D = _mm256_sub_epi32(Mx, Mn);
        const __m256i Gray = _mm256_cmpeq_epi32(D, _mm256_setzero_si256());
        // The sector formula, chosen as the scalar kernel's branches do: the
        // largest channel (red before green before blue) and whether the
        // next one round the hexcone is the smallest give a case K of 6,
        // and K the base, the sign of the fraction (mx - c) / d and the byte
        // c, read from small in-register tables.
        const __m256i IsR = _mm256_cmpeq_epi32(R, Mx);
        const __m256i IsG = _mm256_andnot_si256(IsR, _mm256_cmpeq_epi32(G, Mx));
        const __m256i Up = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(IsR, _mm256_cmpeq_epi32(G, Mn)),
                            _mm256_and_si256(IsG, _mm256_cmpeq_epi32(B, Mn))),
            _mm256_andnot_si256(_mm256_or_si256(IsR, IsG), _mm256_cmpeq_epi32(R, Mn)));
        // K = 2 x (0 red, 1 green, 2 blue) + (1 when Up); the masks are -1.
        const __m256i K = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(4), _mm256_add_epi32(_mm256_slli_epi32(IsR, 2), _mm256_slli_epi32(IsG, 1))),
            Up);
        const __m256 Base = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(CaseBase, K));
        const __m256i C = _mm256_shuffle_epi8(Px, _mm256_add_epi8(_mm256_permutevar8x32_epi32(CaseByte, K), LaneBytes));
        const __m256i E = _mm256_sub_epi32(Mx, C);
        // e / d, the scaled saturation and mx / 255 from the kernel's tables
        // (gathers cost less than three divisions here). Gray lanes read
        // d = 0 entries; their results are not used.
        const __m256 Fraction = _mm256_i32gather_ps(T.W, _mm256_add_epi32(_mm256_slli_epi32(D, 8), E), 4);
        // Base - fraction as base + (-fraction), which is the same float.
        const __m256 H = _mm256_add_ps(
            Base, _mm256_xor_ps(Fraction, _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(CaseSign, K))));
        __m256i I = _mm256_cvttps_epi32(H);
        const __m256 F = _mm256_sub_ps(H, _mm256_cvtepi32_ps(I));
        I = _mm256_andnot_si256(_mm256_cmpeq_epi32(I, _mm256_set1_epi32(6)), I);  // 6 is 0
        const __m256i Pair = _mm256_add_epi32(_mm256_slli_epi32(Mx, 8), Mn);
        const __m256 S = _mm256_i32gather_ps(T.S, Pair, 4);
        const __m256 V = _mm256_i32gather_ps(T.V, Mx, 4);
        const __m256i Odd = _mm256_cmpeq_epi32(_mm256_and_si256(I, One), One);
        __m256i Uncertain = _mm256_setzero_si256();
        const __m128i ZLo = ZByte(_mm256_castps256_ps128(S), _mm256_castps256_ps128(F), _mm256_castps256_ps128(V),
                                  _mm256_castsi256_si128(Odd), Uncertain);
        const __m128i ZHi = ZByte(_mm256_extractf128_ps(S, 1), _mm256_extractf128_ps(F, 1),
                                  _mm256_extractf128_ps(V, 1), _mm256_extracti128_si256(Odd, 1), Uncertain);
        // Gray lanes need no care: s is 0 there, so z = v, a float.
        if (!_mm256_testz_si256(Uncertain, Uncertain))
            break;
        const __m256i Z = _mm256_set_m128i(ZHi, ZLo);
        const __m256i P8 = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(T.P8), Pair, 1), Byte);
        // Places by sector: v, z and p as bytes 0, 1 and 2 of each lane,
        // shuffled into blue, green and red by the sector's order.
        const __m256i Vals = _mm256_or_si256(Mx, _mm256_or_si256(_mm256_slli_epi32(Z, 8), _mm256_slli_epi32(P8, 16)));
        const __m256i Out =
            _mm256_shuffle_epi8(Vals, _mm256_add_epi8(_mm256_permutevar8x32_epi32(SectorOrder, I), LaneBytes));
        StorePixels<PixelBytes>(P, Select(Gray, Px, Out));
    }
    return X;
}

template int GrayBlocksAVX2<3>(uint8_t*, int);
template int GrayBlocksAVX2<4>(uint8_t*, int);
template int BrightnessBlocksAVX2<3>(uint8_t*, int, const TBrightnessTables&);
template int BrightnessBlocksAVX2<4>(uint8_t*, int, const TBrightnessTables&);
template int SaturationBlocksAVX2<3>(uint8_t*, int, const TSaturationTables&);
template int SaturationBlocksAVX2<4>(uint8_t*, int, const TSaturationTables&);

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace pictora
