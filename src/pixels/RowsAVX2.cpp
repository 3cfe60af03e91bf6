// Y, U and V as rounded N / 1000 in 32-bit lanes: N + 500 is made positive
// (an offset of 10^6 for U and V) and below 2^21, so it converts to float
// exactly, and (M + 0.5) x 0.001f lies within 2e-4 of (M + 0.5) / 1000, which
// is at least 5e-4 from an integer: truncating it gives floor(M / 1000)
// exactly. A lane whose M is a multiple of 1000 is an exact half, left to the
// scalar kernel with its reference fallback.
#include "pixels/RowsAVX2.h"

#include "platform/PixelConvert.h"

#include <immintrin.h>

namespace pictora {

bool UseAVX2Rows() { return SimdLevel() == TSimdLevel::AVX2; }

namespace {

constexpr int kOffset = 1000000;

__attribute__((target("avx2"))) inline __m256i Dot(__m256i R, __m256i G, __m256i B, int Wr, int Wg, int Wb, int Add)
{
    const __m256i Sum = _mm256_add_epi32(_mm256_mullo_epi32(R, _mm256_set1_epi32(Wr)),
                                         _mm256_mullo_epi32(G, _mm256_set1_epi32(Wg)));
    return _mm256_add_epi32(Sum, _mm256_add_epi32(_mm256_mullo_epi32(B, _mm256_set1_epi32(Wb)), _mm256_set1_epi32(Add)));
}

// floor(M / 1000) for 0 <= M < 2^21; Exact gets the lanes where M is a
// multiple of 1000.
__attribute__((target("avx2"))) inline __m256i Div1000(__m256i M, __m256i& Exact)
{
    const __m256 F = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(M), _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.001f));
    const __m256i Q = _mm256_cvttps_epi32(F);
    Exact = _mm256_cmpeq_epi32(_mm256_mullo_epi32(Q, _mm256_set1_epi32(1000)), M);
    return Q;
}

// Eight pixels of 3 bytes from P as lanes blue | green << 8 | red << 16 |
// (next byte) << 24; reads 25 bytes.
__attribute__((target("avx2"))) inline __m256i LoadPixels(const uint8_t* P)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(P), _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21), 1);
}

// The low three bytes of each lane to 24 bytes at P.
__attribute__((target("avx2"))) inline void StorePixels(uint8_t* P, __m256i Lanes)
{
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

__attribute__((target("avx2"))) inline __m256i ClampByte(__m256i X)
{
    return _mm256_min_epi32(_mm256_max_epi32(X, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

}  // namespace

__attribute__((target("avx2"))) int GrayBlocksAVX2(uint8_t* Row, int Width)
{
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    int X = 0;
    for (; X + 9 <= Width; X += 8) {
        uint8_t* P = Row + 3 * X;
        const __m256i Px = LoadPixels(P);
        const __m256i B = _mm256_and_si256(Px, Byte);
        const __m256i G = _mm256_and_si256(_mm256_srli_epi32(Px, 8), Byte);
        const __m256i R = _mm256_and_si256(_mm256_srli_epi32(Px, 16), Byte);
        __m256i Exact;
        const __m256i Y = Div1000(Dot(R, G, B, 299, 587, 114, 500), Exact);
        if (!_mm256_testz_si256(Exact, Exact))
            break;
        StorePixels(P, _mm256_mullo_epi32(Y, _mm256_set1_epi32(0x010101)));
    }
    return X;
}

__attribute__((target("avx2"))) int BrightnessBlocksAVX2(uint8_t* Row, int Width, const TBrightnessTables& T)
{
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    const __m256i Thousand = _mm256_set1_epi32(kOffset / 1000);
    const __m256i Tie = _mm256_set1_epi32(T.Tie);
    int X = 0;
    for (; X + 9 <= Width; X += 8) {
        uint8_t* P = Row + 3 * X;
        const __m256i Px = LoadPixels(P);
        const __m256i B = _mm256_and_si256(Px, Byte);
        const __m256i G = _mm256_and_si256(_mm256_srli_epi32(Px, 8), Byte);
        const __m256i R = _mm256_and_si256(_mm256_srli_epi32(Px, 16), Byte);
        __m256i ExactY, ExactU, ExactV;
        const __m256i Y = Div1000(Dot(R, G, B, 299, 587, 114, 500), ExactY);
        const __m256i Uq = Div1000(Dot(R, G, B, -147, -289, 436, 500 + kOffset), ExactU);
        const __m256i Vq = Div1000(Dot(R, G, B, 615, -515, -100, 500 + kOffset), ExactV);
        const __m256i Exact = _mm256_or_si256(ExactY, _mm256_or_si256(ExactU, ExactV));
        if (!_mm256_testz_si256(Exact, Exact))
            break;
        // Table indices: U + 111 and V + 157.
        const __m256i Ui = _mm256_add_epi32(_mm256_sub_epi32(Uq, Thousand), _mm256_set1_epi32(111));
        const __m256i Vi = _mm256_add_epi32(_mm256_sub_epi32(Vq, Thousand), _mm256_set1_epi32(157));
        const __m256i Ys = _mm256_i32gather_epi32(T.Shifted, Y, 4);
        const __m256i RedIndex = _mm256_add_epi32(_mm256_mullo_epi32(Y, _mm256_set1_epi32(315)), Vi);
        const __m256i Red = _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(T.Red), RedIndex, 1), Byte);
        const __m256i GreenIndex = _mm256_add_epi32(_mm256_mullo_epi32(Ui, _mm256_set1_epi32(315)), Vi);
        const __m256i GreenOff = _mm256_srai_epi32(
            _mm256_slli_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(T.Green), GreenIndex, 2), 16), 16);
        const __m256i GreenTie = _mm256_cmpeq_epi32(GreenOff, Tie);
        if (!_mm256_testz_si256(GreenTie, GreenTie))
            break;
        const __m256i BlueOff = _mm256_srai_epi32(
            _mm256_slli_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(T.Blue), Ui, 2), 16), 16);
        const __m256i Gn = ClampByte(_mm256_sub_epi32(Ys, GreenOff));
        const __m256i Bn = ClampByte(_mm256_add_epi32(Ys, BlueOff));
        StorePixels(P, _mm256_or_si256(Bn, _mm256_or_si256(_mm256_slli_epi32(Gn, 8), _mm256_slli_epi32(Red, 16))));
    }
    return X;
}

}  // namespace pictora
