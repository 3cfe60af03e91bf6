/*
 * Packing writes each block's non-zero mask, then only the coefficients its set bits name, lowest
 * first. Unpacking zero-fills each block and puts the coefficients back by the same mask. Both
 * return the bytes used, so a caller can size and walk a packed row.
 */
#include "jpeg/BlockPacking.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictora {

namespace {

// Bit K set when coefficient K is not zero.
uint64_t NonZeroMask(const int16_t* Block)
{
#if defined(__SSE2__)
    // Eight coefficients a compare; two compares packed to 16 bytes give 16
    // bits of the mask (the compare marks zeros, so the mask is inverted).
    const __m128i Zero = _mm_setzero_si128();
    uint64_t Zeros = 0;
    for (int I = 0; I < BlockCoefficients; I += 16) {
        const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block + I));
        const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block + I + 8));
        // Each compare gives 0xFFFF per zero coefficient, and the signed pack saturates those to
        // 0xFF bytes. Movemask takes one bit per byte, so 16 coefficients give 16 mask bits at bit
        // I.
        const __m128i Z = _mm_packs_epi16(_mm_cmpeq_epi16(A, Zero), _mm_cmpeq_epi16(B, Zero));
        Zeros |= uint64_t(uint16_t(_mm_movemask_epi8(Z))) << I;
    }
    return ~Zeros;
#else
    uint64_t Mask = 0;
    for (int K = 0; K < BlockCoefficients; ++K)
        Mask |= uint64_t(Block[K] != 0) << K;
    return Mask;
#endif
}

}  // namespace

size_t PackBlocks(const int16_t* Blocks, size_t Count, uint8_t* Out)
{
    uint8_t* P = Out;
    for (size_t B = 0; B < Count; ++B, Blocks += BlockCoefficients) {
        const uint64_t Mask = NonZeroMask(Blocks);
        std::memcpy(P, &Mask, 8);
        P += 8;
        // M &= M - 1 clears the lowest set bit: mask 0b1010 writes coefficients 1 and 3, 12 bytes
        // in all.
        for (uint64_t M = Mask; M; M &= M - 1) {
            std::memcpy(P, Blocks + __builtin_ctzll(M), 2);
            P += 2;
        }
    }
    return size_t(P - Out);
}

size_t UnpackBlocks(const uint8_t* Packed, size_t Count, int16_t* Blocks)
{
    const uint8_t* P = Packed;
    for (size_t B = 0; B < Count; ++B, Blocks += BlockCoefficients) {
        uint64_t Mask;
        std::memcpy(&Mask, P, 8);
        P += 8;
        std::memset(Blocks, 0, BlockCoefficients * sizeof(int16_t));
        for (; Mask; Mask &= Mask - 1) {
            std::memcpy(Blocks + __builtin_ctzll(Mask), P, 2);
            P += 2;
        }
    }
    return size_t(P - Packed);
}

}  // namespace pictora
