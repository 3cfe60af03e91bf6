/*
 * Scalar row kernels that take over where the AVX2 or SSSE3 form stops, when the processor has
 * one, and finish the row: each vector form returns how many bytes or pixels it handled, and the
 * scalar loop starts there. Every 32-bit kernel leaves the fourth byte at 0xFF. The two histogram
 * counters add one bin per 24-bit pixel, luminance directly and saturation through a table built
 * on first use.
 */
#include "pixels/RowKernels.h"

#include "pixels/ColorMath.h"
#include "pixels/Luma.h"
#include "pixels/RowsAVX2.h"

#include <cstring>
#include <utility>

namespace pictora {

void InvertBytes(uint8_t* Row, int64_t Bytes)
{
    // The AVX2 form covers whole 32-byte groups; what remains goes in 8-byte words, then single
    // bytes.
    int64_t I = UseAVX2Rows() ? InvertGroupsAVX2(Row, Bytes) : 0;
    for (; I + 8 <= Bytes; I += 8) {
        uint64_t W;
        std::memcpy(&W, Row + I, 8);
        W = ~W;
        std::memcpy(Row + I, &W, 8);
    }
    for (; I < Bytes; ++I)
        Row[I] = uint8_t(~Row[I]);
}

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace

void InvertPixels(uint8_t* Row, int64_t Pixels)
{
    int64_t I = UseAVX2Rows() ? InvertPixelsAVX2(Row, Pixels) : 0;
    for (; I < Pixels; ++I) {
        uint32_t W;
        std::memcpy(&W, Row + 4 * I, 4);
        // Complementing also flips the fourth byte, so OR with kOpaque sets it back to 0xFF.
        W = ~W | kOpaque;
        std::memcpy(Row + 4 * I, &W, 4);
    }
}

void SwapPixels(uint8_t* A, uint8_t* B, int64_t Pixels)
{
    // Two pixels at a time through registers: the compiler turns this into
    // vector moves.
    constexpr uint64_t Opaque = uint64_t(kOpaque) << 32 | kOpaque;
    int64_t I = 0;
    for (; I + 2 <= Pixels; I += 2) {
        uint64_t X, Y;
        std::memcpy(&X, A + 4 * I, 8);
        std::memcpy(&Y, B + 4 * I, 8);
        X |= Opaque;
        Y |= Opaque;
        std::memcpy(A + 4 * I, &Y, 8);
        std::memcpy(B + 4 * I, &X, 8);
    }
    // An odd Pixels leaves one last pixel, exchanged alone.
    if (I < Pixels) {
        uint32_t X, Y;
        std::memcpy(&X, A + 4 * I, 4);
        std::memcpy(&Y, B + 4 * I, 4);
        X |= kOpaque;
        Y |= kOpaque;
        std::memcpy(A + 4 * I, &Y, 4);
        std::memcpy(B + 4 * I, &X, 4);
    }
}

void MakeOpaque(uint8_t* Row, int64_t Pixels)
{
    for (int64_t I = 0; I < Pixels; ++I)
        Row[4 * I + 3] = 0xFF;
}

namespace {

template <int PixelBytes>
void Gray(uint8_t* Row, int Width)
{
    const bool Simd = UseAVX2Rows();
    int X = 0;
    // The vector form stops at a block with an exact-half lane or near the row's end; the scalar
    // loop then does at most 8 pixels and the vector form is tried again. Example: 4-byte pixels,
    // Width 20, a tie in pixels 8..15: the vector form returns 8, the scalar loop does 8..15, the
    // vector form does none from 16, and the scalar loop finishes 16..19.
    while (X < Width) {
        if (Simd)
            X += GrayBlocksAVX2<PixelBytes>(Row + PixelBytes * int64_t(X), Width - X);
        // The block the vector form stopped at, or the end of the row.
        const int End = X + 8 < Width ? X + 8 : Width;
        for (uint8_t* P = Row + PixelBytes * int64_t(X); X < End; ++X, P += PixelBytes) {
            const uint8_t L = uint8_t(FastLuma(P[2], P[1], P[0]));
            P[0] = L;
            P[1] = L;
            P[2] = L;
            if constexpr (PixelBytes == 4)
                P[3] = 0xFF;
        }
    }
}

}  // namespace

void GrayRow(uint8_t* Row, int Width) { Gray<3>(Row, Width); }

void GrayPixels(uint8_t* Row, int Width) { Gray<4>(Row, Width); }

void MirrorPixels(uint8_t* Row, int Width)
{
    // Done pixels at each end are already exchanged, so both pointers start inward from the ends.
    const int Done = UseAVX2Rows() ? MirrorPixelsAVX2(Row, Width) : 0;
    uint8_t* A = Row + 4 * int64_t(Done);
    uint8_t* B = Row + 4 * int64_t(Width - 1 - Done);
    for (; A < B; A += 4, B -= 4) {
        uint32_t X, Y;
        std::memcpy(&X, A, 4);
        std::memcpy(&Y, B, 4);
        X |= 0xFF000000u;
        Y |= 0xFF000000u;
        std::memcpy(A, &Y, 4);
        std::memcpy(B, &X, 4);
    }
    // A meets B only when an odd number of pixels remains in the middle.
    if (A == B)
        A[3] = 0xFF;  // the middle pixel of an odd width stays
}

void MirrorRow(uint8_t* Row, int Width)
{
    // The SSSE3 form exchanges Done pixels at each end, so only the middle Width - 2 x Done pixels
    // are left, starting at pixel Done.
    if (UseSSSE3Rows()) {
        const int Done = MirrorEndsSSSE3(Row, Width);
        Row += 3 * int64_t(Done);
        Width -= 2 * Done;
    }
    uint8_t* A = Row;
    uint8_t* B = Row + 3 * int64_t(Width - 1);
    for (; A < B; A += 3, B -= 3) {
        std::swap(A[0], B[0]);
        std::swap(A[1], B[1]);
        std::swap(A[2], B[2]);
    }
}

void CountLuma(const uint8_t* Row, int Width, int64_t Counts[256])
{
    for (int X = 0; X < Width; ++X, Row += 3)
        ++Counts[FastLuma(Row[2], Row[1], Row[0])];
}

namespace {

struct TSaturationBins {
    // Entries with Mn above Mx are never read and hold 0.
    uint8_t Bin[256][256];  // [mx][mn], mn <= mx
    TSaturationBins()
    {
        for (int Mx = 0; Mx < 256; ++Mx)
            for (int Mn = 0; Mn < 256; ++Mn)
                Bin[Mx][Mn] = Mn <= Mx ? uint8_t(RefSaturationBin(Mx, Mn)) : 0;
    }
};

}  // namespace

void CountSaturation(const uint8_t* Row, int Width, int64_t Counts[256])
{
    // A function-local static, so the 64 KiB table is filled once, on the first call.
    static const TSaturationBins Bins;
    for (int X = 0; X < Width; ++X, Row += 3) {
        const int B = Row[0], G = Row[1], R = Row[2];
        const int Mx = std::max(R, std::max(G, B));
        const int Mn = std::min(R, std::min(G, B));
        ++Counts[Bins.Bin[Mx][Mn]];
    }
}

}  // namespace pictora
