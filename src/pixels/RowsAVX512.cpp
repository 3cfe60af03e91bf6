// Kernels on 4-byte pixels, sixteen at a time: the brightness and saturation
// kernels (the steps of their AVX2 forms in RowsAVX2.cpp in 512-bit
// registers, with masks for the choices) and byte tables. Runs only where
// UseAVX512Rows() is true.
#include "pixels/RowsAVX2.h"
#include "pixels/SaturationCases.h"

#include <immintrin.h>

// GCC 12 warns inside its own AVX-512 headers that the placeholder operand
// of the masked forms is (or "may be") used uninitialized; it is never read.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace pictora {

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")
#endif

namespace {

// An 8-entry table in the low half of a register, for 16-lane permutes with
// indices below 8.
inline __m512i LoadCases(const void* Table)
{
    return _mm512_zextsi256_si512(_mm256_load_si256(static_cast<const __m256i*>(Table)));
}

// z = (1 - s g) v for eight lanes in double, g = f where Odd and 1 - f
// elsewhere (see ZByte in RowsAVX2.cpp); Uncertain gets the lanes within 64
// units of a single-precision rounding midpoint. Returns Trunc(float(z) x
// 255). 1 - s g is fused into one rounding: the double lies nearer the exact
// value than the AVX2 form's, so the same midpoint test decides.
inline __m256i ZBytes(__m256 S8, __m256 F8, __m256 V8, __mmask8 Odd, __mmask8& Uncertain)
{
    const __m512d S = _mm512_cvtps_pd(S8), F = _mm512_cvtps_pd(F8), V = _mm512_cvtps_pd(V8);
    const __m512d One = _mm512_set1_pd(1.0);
    const __m512d G = _mm512_mask_blend_pd(Odd, _mm512_sub_pd(One, F), F);
    const __m512d Z = _mm512_mul_pd(_mm512_fnmadd_pd(S, G, One), V);
    const __m512i Low = _mm512_and_si512(_mm512_castpd_si512(Z), _mm512_set1_epi64(0x1FFFFFFF));
    const __m512i Distance = _mm512_sub_epi64(Low, _mm512_set1_epi64(0x10000000 - 64));
    Uncertain = _mm512_cmple_epu64_mask(Distance, _mm512_set1_epi64(128));
    const __m512d Rounded = _mm512_cvtps_pd(_mm512_cvtpd_ps(Z));
    return _mm512_cvttpd_epi32(_mm512_mul_pd(Rounded, _mm512_set1_pd(255.0)));
}

// Two 16-bit weights for _mm512_madd_epi16: Low for the lane's low half,
// High for its high half.
inline __m512i Weights(int Low, int High)
{
    return _mm512_set1_epi32(int32_t(uint32_t(uint16_t(Low)) | uint32_t(uint16_t(High)) << 16));
}

// floor(M / 1000) for 0 <= M < 2^21 (see Div1000 in RowsAVX2.cpp); Exact
// gets the lanes where M is a multiple of 1000 (Q x 1000 and M are exact
// floats).
inline __m512i Div1000(__m512i M, __mmask16& Exact)
{
    const __m512 Mf = _mm512_cvtepi32_ps(M);
    const __m512i Q = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_add_ps(Mf, _mm512_set1_ps(0.5f)), _mm512_set1_ps(0.001f)));
    Exact = _mm512_cmp_ps_mask(_mm512_mul_ps(_mm512_cvtepi32_ps(Q), _mm512_set1_ps(1000.0f)), Mf, _CMP_EQ_OQ);
    return Q;
}

inline __m512i ClampByte(__m512i X)
{
    return _mm512_min_epi32(_mm512_max_epi32(X, _mm512_setzero_si512()), _mm512_set1_epi32(255));
}

// The low 16 bits of each 32-bit lane, sign-extended.
inline __m512i Signed16(__m512i X) { return _mm512_srai_epi32(_mm512_slli_epi32(X, 16), 16); }

}  // namespace

int BrightnessBlocksAVX512(uint8_t* Row, int Width, const TBrightnessTables& T)
{
    constexpr int kOffset = 1000000;
    const __m512i Byte = _mm512_set1_epi32(0xFF);
    int X = 0;
    for (; X + 16 <= Width; X += 16) {
        uint8_t* P = Row + 4 * int64_t(X);
        const __m512i Px = _mm512_loadu_si512(P);
        // The weighted sums as pairs of 16-bit products: blue | red << 16
        // and green | 1 << 16, the 1 taking the rounding's 500.
        const __m512i BlueRed = _mm512_and_si512(Px, _mm512_set1_epi32(0x00FF00FF));
        const __m512i GreenOne =
            _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(Px, 8), Byte), _mm512_set1_epi32(0x10000));
        const auto Sum = [&](int Wr, int Wg, int Wb, int Add) {
            return _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(BlueRed, Weights(Wb, Wr)),
                                                     _mm512_madd_epi16(GreenOne, Weights(Wg, 500))),
                                    _mm512_set1_epi32(Add));
        };
        __mmask16 ExactY, ExactU, ExactV;
        const __m512i Y = Div1000(Sum(299, 587, 114, 0), ExactY);
        const __m512i Uq = Div1000(Sum(-147, -289, 436, kOffset), ExactU);
        const __m512i Vq = Div1000(Sum(615, -515, -100, kOffset), ExactV);
        if (ExactY | ExactU | ExactV)
            break;
        // Table indices: U + 111 and V + 157; Y x 315 + V + 157 and (U +
        // 111) x 315 + V + 157 as 16-bit pairs too.
        const __m512i Ui = _mm512_sub_epi32(Uq, _mm512_set1_epi32(kOffset / 1000 - 111));
        const __m512i Vi = _mm512_sub_epi32(Vq, _mm512_set1_epi32(kOffset / 1000 - 157));
        const __m512i ViHigh = _mm512_slli_epi32(Vi, 16);
        const __m512i Ys = _mm512_i32gather_epi32(Y, T.Shifted, 4);
        const __m512i RedIndex = _mm512_madd_epi16(_mm512_or_si512(Y, ViHigh), Weights(315, 1));
        const __m512i Red = _mm512_and_si512(_mm512_i32gather_epi32(RedIndex, T.Red, 1), Byte);
        const __m512i GreenIndex = _mm512_madd_epi16(_mm512_or_si512(Ui, ViHigh), Weights(315, 1));
        const __m512i GreenOff = Signed16(_mm512_i32gather_epi32(GreenIndex, T.Green, 2));
        if (_mm512_cmpeq_epi32_mask(GreenOff, _mm512_set1_epi32(T.Tie)))
            break;
        const __m512i BlueOff = Signed16(_mm512_i32gather_epi32(Ui, T.Blue, 2));
        const __m512i Gn = ClampByte(_mm512_sub_epi32(Ys, GreenOff));
        const __m512i Bn = ClampByte(_mm512_add_epi32(Ys, BlueOff));
        const __m512i Out = _mm512_or_si512(_mm512_or_si512(Bn, _mm512_slli_epi32(Gn, 8)),
                                            _mm512_or_si512(_mm512_slli_epi32(Red, 16), _mm512_set1_epi32(int32_t(0xFF000000u))));
        _mm512_storeu_si512(P, Out);
    }
    return X;
}

int SaturationBlocksAVX512(uint8_t* Row, int Width, const TSaturationTables& T)
{
    const __m512i Byte = _mm512_set1_epi32(0xFF);
    const __m512i CaseBase = LoadCases(kCaseBase), CaseByte = LoadCases(kCaseByte),
                  SectorOrder = LoadCases(kSectorOrder);
    const __m512i LaneBytes = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kLaneBytes)));
    int X = 0;
    for (; X + 16 <= Width; X += 16) {
        uint8_t* P = Row + 4 * int64_t(X);
        const __m512i Px = _mm512_loadu_si512(P);
        const __m512i B = _mm512_and_si512(Px, Byte);
        const __m512i G = _mm512_and_si512(_mm512_srli_epi32(Px, 8), Byte);
        const __m512i R = _mm512_and_si512(_mm512_srli_epi32(Px, 16), Byte);
        const __m512i Mx = _mm512_max_epi32(R, _mm512_max_epi32(G, B));
        const __m512i Mn = _mm512_min_epi32(R, _mm512_min_epi32(G, B));
        const __m512i D = _mm512_sub_epi32(Mx, Mn);
        const __mmask16 Gray = _mm512_cmpeq_epi32_mask(D, _mm512_setzero_si512());
        // The hue case K (see kCaseBase).
        const __mmask16 IsR = _mm512_cmpeq_epi32_mask(R, Mx);
        const __mmask16 IsG = __mmask16(~IsR & _mm512_cmpeq_epi32_mask(G, Mx));
        const __mmask16 Up = __mmask16((IsR & _mm512_cmpeq_epi32_mask(G, Mn)) | (IsG & _mm512_cmpeq_epi32_mask(B, Mn)) |
                                       (~(IsR | IsG) & _mm512_cmpeq_epi32_mask(R, Mn)));
        __m512i K = _mm512_set1_epi32(4);
        K = _mm512_mask_sub_epi32(K, IsR, K, _mm512_set1_epi32(4));
        K = _mm512_mask_sub_epi32(K, IsG, K, _mm512_set1_epi32(2));
        K = _mm512_mask_add_epi32(K, Up, K, _mm512_set1_epi32(1));
        const __m512 Base = _mm512_castsi512_ps(_mm512_permutexvar_epi32(K, CaseBase));
        const __m512i C = _mm512_shuffle_epi8(Px, _mm512_add_epi8(_mm512_permutexvar_epi32(K, CaseByte), LaneBytes));
        const __m512i E = _mm512_sub_epi32(Mx, C);
        const __m512 Fraction = _mm512_i32gather_ps(_mm512_add_epi32(_mm512_slli_epi32(D, 8), E), T.W, 4);
        const __m512 H = _mm512_mask_sub_ps(_mm512_add_ps(Base, Fraction), __mmask16(~Up), Base, Fraction);
        __m512i I = _mm512_cvttps_epi32(H);
        const __m512 F = _mm512_sub_ps(H, _mm512_cvtepi32_ps(I));
        I = _mm512_maskz_mov_epi32(__mmask16(~_mm512_cmpeq_epi32_mask(I, _mm512_set1_epi32(6))), I);  // 6 is 0
        const __m512i Pair = _mm512_add_epi32(_mm512_slli_epi32(Mx, 8), Mn);
        const __m512 S = _mm512_i32gather_ps(Pair, T.S, 4);
        const __m512 V = _mm512_i32gather_ps(Mx, T.V, 4);
        const __mmask16 Odd = _mm512_test_epi32_mask(I, _mm512_set1_epi32(1));
        __mmask8 UncertainLo, UncertainHi;
        const __m256i ZLo = ZBytes(_mm512_castps512_ps256(S), _mm512_castps512_ps256(F), _mm512_castps512_ps256(V),
                                   __mmask8(Odd), UncertainLo);
        const __m256i ZHi = ZBytes(_mm512_extractf32x8_ps(S, 1), _mm512_extractf32x8_ps(F, 1),
                                   _mm512_extractf32x8_ps(V, 1), __mmask8(Odd >> 8), UncertainHi);
        if (UncertainLo | UncertainHi)
            break;
        const __m512i Z = _mm512_inserti64x4(_mm512_castsi256_si512(ZLo), ZHi, 1);
        const __m512i P8 = _mm512_and_si512(_mm512_i32gather_epi32(Pair, T.P8, 1), Byte);
        const __m512i Vals = _mm512_or_si512(Mx, _mm512_or_si512(_mm512_slli_epi32(Z, 8), _mm512_slli_epi32(P8, 16)));
        __m512i Out = _mm512_shuffle_epi8(Vals, _mm512_add_epi8(_mm512_permutexvar_epi32(I, SectorOrder), LaneBytes));
        Out = _mm512_mask_mov_epi32(Out, Gray, Px);
        _mm512_storeu_si512(P, _mm512_or_si512(Out, _mm512_set1_epi32(int32_t(0xFF000000u))));
    }
    return X;
}

int ContrastPixelsAVX512(uint8_t* Row, int Width, const uint8_t* Table)
{
    // The 256-byte table in four registers: two-register byte permutes look
    // up the low 7 bits in each half, the top bit chooses the half.
    const __m512i T0 = _mm512_loadu_si512(Table), T1 = _mm512_loadu_si512(Table + 64),
                  T2 = _mm512_loadu_si512(Table + 128), T3 = _mm512_loadu_si512(Table + 192);
    const __m512i Opaque = _mm512_set1_epi32(int32_t(0xFF000000u));
    int X = 0;
    for (; X + 16 <= Width; X += 16) {
        uint8_t* P = Row + 4 * int64_t(X);
        const __m512i Px = _mm512_loadu_si512(P);
        const __m512i Low = _mm512_permutex2var_epi8(T0, Px, T1), High = _mm512_permutex2var_epi8(T2, Px, T3);
        const __m512i Mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(Px), Low, High);
        _mm512_storeu_si512(P, _mm512_or_si512(Mapped, Opaque));
    }
    return X;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace pictora
