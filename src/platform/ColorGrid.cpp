/*
 * Builds a grid of Nodes cubed colour samples from a sampler function and applies it to 32-bit
 * pixels in blue, green, red, alpha byte order by tetrahedral interpolation. The constructor first
 * runs a gray ramp through the sampler to space the nodes along each axis by the ramp's output,
 * then samples the conversion at every node, then tabulates for each input byte its cell offset
 * and its fraction within the cell. Apply hands whole groups of eight pixels to the AVX2 kernel
 * when it is built, the CPU supports it and TKernel::Best is asked for, and the rest to the
 * one-at-a-time kernel. Both kernels keep each pixel's alpha byte.
 */
#include "platform/ColorGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define PICTORA_GRID_AVX2
#include <immintrin.h>
#endif

namespace pictora {

namespace {

constexpr int N = TColorGrid::Nodes;
// Red is the slowest axis and blue the fastest, so node (R,G,B) sits at index R*N*N + G*N + B.
constexpr int RedStride = N * N, GreenStride = N, BlueStride = 1;

// Points of the gray ramp the placement is read from.
constexpr int RampPoints = 4097;

// The gray ramp's output of one channel, rescaled to 0..1 from its two
// ends: the place of each input along the axis. A ramp that falls anywhere
// or barely moves cannot place nodes; the axis is then divided evenly.
std::vector<double> AxisPlaces(const std::vector<float>& RampOut, int Channel)
{
    std::vector<double> Places(RampPoints);
    // RampOut holds interleaved RGB triples; Low and High are this channel's outputs for inputs 0
    // and 1.
    const double Low = RampOut[size_t(Channel)];
    const double High = RampOut[size_t(RampPoints - 1) * 3 + size_t(Channel)];
    bool Usable = High - Low > 1e-3;
    for (int I = 0; I < RampPoints && Usable; ++I) {
        Places[size_t(I)] = (RampOut[size_t(I) * 3 + size_t(Channel)] - Low) / (High - Low);
        // The loop stops at the first non-finite or falling place. Example: with Low 0.1 and High
        // 0.9, an output of 0.5 has place 0.5.
        Usable = std::isfinite(Places[size_t(I)]) && (I == 0 || Places[size_t(I)] >= Places[size_t(I) - 1]);
    }
    if (!Usable)
        for (int I = 0; I < RampPoints; ++I)
            Places[size_t(I)] = double(I) / (RampPoints - 1);
    // The ends are pinned to exactly 0 and 1 so that PlaceOf and InputAt cover the whole 0..1
    // range.
    Places.front() = 0;
    Places.back() = 1;
    return Places;
}

// The place of input X (0..1), interpolated in the ramp.
double PlaceOf(const std::vector<double>& Places, double X)
{
    const double P = X * (RampPoints - 1);
    // The clamp lets X = 1 use the last segment with W = 1. Example: X = 0.5 gives P = 2048, I =
    // 2048 and W = 0.
    const int I = std::min(int(P), RampPoints - 2);
    const double W = P - I;
    return Places[size_t(I)] * (1 - W) + Places[size_t(I) + 1] * W;
}

// The input (0..1) whose place is T: the inverse of PlaceOf.
double InputAt(const std::vector<double>& Places, double T)
{
    if (T <= 0)
        return 0;
    if (T >= 1)
        return 1;
    const auto Above = std::lower_bound(Places.begin(), Places.end(), T);
    const size_t I = size_t(Above - Places.begin());
    const double A = Places[I - 1], B = Places[I];
    // A flat segment, where A equals B, takes its start.
    const double W = B > A ? (T - A) / (B - A) : 0;
    return (double(I - 1) + W) / (RampPoints - 1);
}

}  // namespace

// Blue, green, red and a spare lane, in the pixels' byte order, so that one
// vector holds a node; 0..255.
struct alignas(16) TColorGrid::TNode {
    // The 16-byte alignment lets the SSE kernel use aligned loads.
    float V[4];
};

TColorGrid::TColorGrid(const TSampler& Sample) : FNodes(new TNode[size_t(N) * N * N])
{
    // Phase 1: the placement of the nodes along each axis, from the gray ramp.
    std::vector<float> RampIn(size_t(RampPoints) * 3), RampOut(size_t(RampPoints) * 3);
    // Every ramp point has equal red, green and blue, running evenly from 0 to 1.
    for (int I = 0; I < RampPoints; ++I)
        std::fill_n(&RampIn[size_t(I) * 3], 3, float(I) / (RampPoints - 1));
    Sample(RampIn.data(), RampOut.data(), RampPoints);
    std::vector<double> Places[3];
    float Inputs[3][N];
    for (int C = 0; C < 3; ++C) {
        Places[C] = AxisPlaces(RampOut, C);
        for (int K = 0; K < N; ++K)
            Inputs[C][K] = float(InputAt(Places[C], double(K) / (N - 1)));
    }

    // Phase 2: the conversion at every node, clipped.
    const size_t Count = size_t(N) * N * N;
    std::vector<float> In(Count * 3), Out(Count * 3);
    for (size_t I = 0, R = 0; R < size_t(N); ++R)
        for (size_t G = 0; G < size_t(N); ++G)
            for (size_t B = 0; B < size_t(N); ++B, I += 3) {
                In[I] = Inputs[0][R];
                In[I + 1] = Inputs[1][G];
                In[I + 2] = Inputs[2][B];
            }
    Sample(In.data(), Out.data(), int(Count));
    for (size_t I = 0; I < Count; ++I) {
        for (int C = 0; C < 3; ++C) {
            // 2 - C turns the sampler's RGB order into the nodes' blue, green, red lanes;
            // non-finite outputs become 0.
            const float V = Out[I * 3 + size_t(2 - C)] * 255.0f;
            FNodes[I].V[C] = std::isfinite(V) ? std::clamp(V, 0.0f, 255.0f) : 0.0f;
        }
        FNodes[I].V[3] = 0;
    }

    // Phase 3: each input byte's cell and place in it.
    const uint32_t Strides[3] = {RedStride, GreenStride, BlueStride};
    for (int C = 0; C < 3; ++C)
        for (int V = 0; V < 256; ++V) {
            // P is the position in cell units, 0..N-1.
            const double P = PlaceOf(Places[C], V / 255.0) * (N - 1);
            // Capping the cell at N-2 keeps Cell + 1 inside the grid; byte 255 has place 1, so P =
            // N-1, the cell is N-2 and the fraction is 1.
            const int Cell = std::clamp(int(P), 0, N - 2);
            FOffset[C][V] = uint32_t(Cell) * Strides[C];
            FFraction[C][V] = float(std::clamp(P - Cell, 0.0, 1.0));
        }
}

TColorGrid::~TColorGrid() = default;

void TColorGrid::Apply(const uint8_t* In, uint8_t* Out, int64_t Count, TKernel Kernel) const
{
#if defined(PICTORA_GRID_AVX2)
    // The CPU is asked once, on the first call.
    static const bool HasAVX2 = __builtin_cpu_supports("avx2");
    if (Kernel == TKernel::Best && HasAVX2) {
        // Only multiples of eight go to the vector kernel; with Count 21, 16 pixels go there and 5
        // to the one-at-a-time kernel.
        const int64_t Whole = Count / 8 * 8;
        ApplyAVX2(In, Out, Whole);
        // Both pointers step 4 bytes per pixel.
        In += Whole * 4, Out += Whole * 4, Count -= Whole;
    }
#else
    (void)Kernel;
#endif
    ApplyOneAtATime(In, Out, Count);
}

#if defined(PICTORA_GRID_AVX2)
// The one-at-a-time kernel's arithmetic in eight lanes, operation for
// operation (the same tetrahedron for ties, the same order of additions,
// no fused multiply-add), so that the bytes are the same.
__attribute__((target("avx2"))) void TColorGrid::ApplyAVX2(const uint8_t* In, uint8_t* Out, int64_t Count) const
{
    // A node index shifted left by 2 is the float index of its first lane, and adding C picks the
    // channel.
    const float* const Values = FNodes[0].V;
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    const __m256i Red = _mm256_set1_epi32(RedStride), Green = _mm256_set1_epi32(GreenStride),
                  Blue = _mm256_set1_epi32(BlueStride), Far = _mm256_set1_epi32(RedStride + GreenStride + BlueStride);
    for (int64_t I = 0; I < Count; I += 8, In += 32, Out += 32) {
        const __m256i Pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In));
        const __m256i B = _mm256_and_si256(Pixels, Byte);
        const __m256i G = _mm256_and_si256(_mm256_srli_epi32(Pixels, 8), Byte);
        const __m256i R = _mm256_and_si256(_mm256_srli_epi32(Pixels, 16), Byte);
        // FOffset is read as three 256-entry tables laid end to end: red, then green, then blue.
        const auto* Offsets = reinterpret_cast<const int*>(FOffset);
        const __m256i Corner = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_i32gather_epi32(Offsets, R, 4), _mm256_i32gather_epi32(Offsets + 256, G, 4)),
            _mm256_i32gather_epi32(Offsets + 512, B, 4));
        const __m256 FR = _mm256_i32gather_ps(FFraction[0], R, 4);
        const __m256 FG = _mm256_i32gather_ps(FFraction[1], G, 4);
        const __m256 FB = _mm256_i32gather_ps(FFraction[2], B, 4);
        // The >= comparisons give ties the same order as the branches of the one-at-a-time kernel.
        const __m256i RG = _mm256_castps_si256(_mm256_cmp_ps(FR, FG, _CMP_GE_OQ));
        const __m256i GB = _mm256_castps_si256(_mm256_cmp_ps(FG, FB, _CMP_GE_OQ));
        const __m256i RB = _mm256_castps_si256(_mm256_cmp_ps(FR, FB, _CMP_GE_OQ));
        // The largest fraction's axis first, then the middle one's.
        const __m256i Step1 = _mm256_blendv_epi8(Blue, _mm256_blendv_epi8(Green, Red, RG), _mm256_or_si256(GB, RB));
        const __m256i Step2 = _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_add_epi32(Green, Blue), _mm256_add_epi32(Red, Green), RB),
                                                 _mm256_blendv_epi8(_mm256_add_epi32(Red, Blue), _mm256_add_epi32(Red, Green), GB),
                                                 RG);
        const __m256 F1 = _mm256_max_ps(FR, _mm256_max_ps(FG, FB));
        const __m256 F3 = _mm256_min_ps(FR, _mm256_min_ps(FG, FB));
        // F2 is the median of the three fractions.
        const __m256 F2 = _mm256_max_ps(_mm256_min_ps(FR, FG), _mm256_min_ps(_mm256_max_ps(FR, FG), FB));
        const __m256i At[4] = {_mm256_slli_epi32(Corner, 2), _mm256_slli_epi32(_mm256_add_epi32(Corner, Step1), 2),
                               _mm256_slli_epi32(_mm256_add_epi32(Corner, Step2), 2),
                               _mm256_slli_epi32(_mm256_add_epi32(Corner, Far), 2)};
        // The input alpha byte is carried into the result.
        __m256i Result = _mm256_and_si256(Pixels, _mm256_set1_epi32(int(0xFF000000u)));
        for (int C = 0; C < 3; ++C) {
            const __m256 A = _mm256_i32gather_ps(Values + C, At[0], 4);
            const __m256 P = _mm256_i32gather_ps(Values + C, At[1], 4);
            const __m256 Q = _mm256_i32gather_ps(Values + C, At[2], 4);
            const __m256 D = _mm256_i32gather_ps(Values + C, At[3], 4);
            const __m256 Sum = _mm256_add_ps(
                A, _mm256_add_ps(_mm256_mul_ps(F1, _mm256_sub_ps(P, A)),
                                 _mm256_add_ps(_mm256_mul_ps(F2, _mm256_sub_ps(Q, P)), _mm256_mul_ps(F3, _mm256_sub_ps(D, Q)))));
            // The conversion rounds to nearest under the default rounding mode, like the SSE path;
            // the result is then clamped to 0..255.
            __m256i V = _mm256_cvtps_epi32(Sum);
            V = _mm256_min_epi32(_mm256_max_epi32(V, _mm256_setzero_si256()), Byte);
            Result = _mm256_or_si256(Result, _mm256_slli_epi32(V, 8 * C));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), Result);
    }
}
#else
// Not built without AVX2; Apply never calls it then.
void TColorGrid::ApplyAVX2(const uint8_t*, uint8_t*, int64_t) const {}
#endif

void TColorGrid::ApplyOneAtATime(const uint8_t* In, uint8_t* Out, int64_t Count) const
{
    const TNode* const Nodes = FNodes.get();
    for (int64_t I = 0; I < Count; ++I, In += 4, Out += 4) {
        // Bytes are read in memory order: blue, green, red, then alpha.
        const uint8_t B = In[0], G = In[1], R = In[2];
        const TNode* Corner = Nodes + FOffset[0][R] + FOffset[1][G] + FOffset[2][B];
        const float FR = FFraction[0][R], FG = FFraction[1][G], FB = FFraction[2][B];
        // The tetrahedron that holds the point: walk from the cell's first
        // corner along the axes in the order of their fractions, largest
        // first.
        uint32_t Step1, Step2;
        float F1, F2, F3;
        // The six branches pick one of the cell's six tetrahedra. Example: FR 0.7, FG 0.2, FB 0.5
        // steps along red, then red plus blue, with F1 0.7, F2 0.5 and F3 0.2.
        if (FR >= FG) {
            if (FG >= FB)
                Step1 = RedStride, Step2 = RedStride + GreenStride, F1 = FR, F2 = FG, F3 = FB;
            else if (FR >= FB)
                Step1 = RedStride, Step2 = RedStride + BlueStride, F1 = FR, F2 = FB, F3 = FG;
            else
                Step1 = BlueStride, Step2 = RedStride + BlueStride, F1 = FB, F2 = FR, F3 = FG;
        } else {
            if (FR >= FB)
                Step1 = GreenStride, Step2 = RedStride + GreenStride, F1 = FG, F2 = FR, F3 = FB;
            else if (FG >= FB)
                Step1 = GreenStride, Step2 = GreenStride + BlueStride, F1 = FG, F2 = FB, F3 = FR;
            else
                Step1 = BlueStride, Step2 = GreenStride + BlueStride, F1 = FB, F2 = FG, F3 = FR;
        }
        const TNode& A = Corner[0];
        const TNode& P = Corner[Step1];
        const TNode& Q = Corner[Step2];
        // D is the corner diagonally opposite A, one step along every axis.
        const TNode& D = Corner[RedStride + GreenStride + BlueStride];
        uint32_t Pixel;
#if defined(__SSE2__)
        const __m128 VA = _mm_load_ps(A.V), VP = _mm_load_ps(P.V), VQ = _mm_load_ps(Q.V), VD = _mm_load_ps(D.V);
        const __m128 Sum = _mm_add_ps(
            VA, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(F1), _mm_sub_ps(VP, VA)),
                           _mm_add_ps(_mm_mul_ps(_mm_set1_ps(F2), _mm_sub_ps(VQ, VP)),
                                      _mm_mul_ps(_mm_set1_ps(F3), _mm_sub_ps(VD, VQ)))));
        __m128i Bytes = _mm_cvtps_epi32(Sum);  // to nearest, ties to even
        // The two saturating packs clamp each channel to 0..255 and put blue, green, red and the
        // spare lane in bytes 0..3.
        Bytes = _mm_packs_epi32(Bytes, Bytes);
        Bytes = _mm_packus_epi16(Bytes, Bytes);
        Pixel = uint32_t(_mm_cvtsi128_si32(Bytes));
#else
        Pixel = 0;
        for (int C = 0; C < 3; ++C) {
            const float V = A.V[C] + (F1 * (P.V[C] - A.V[C]) + (F2 * (Q.V[C] - P.V[C]) + F3 * (D.V[C] - Q.V[C])));
            // nearbyint follows the current rounding mode, by default to nearest with ties to
            // even, as the vector conversion does.
            Pixel |= uint32_t(std::clamp(std::nearbyint(V), 0.0f, 255.0f)) << (8 * C);
        }
#endif
        uint32_t Kept;
        std::memcpy(&Kept, In, 4);
        // The channel bytes come from the grid and the alpha byte from the input pixel.
        Pixel = (Pixel & 0x00FFFFFFu) | (Kept & 0xFF000000u);
        std::memcpy(Out, &Pixel, 4);
    }
}

}  // namespace pictora
