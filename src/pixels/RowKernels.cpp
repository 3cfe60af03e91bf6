#include "pixels/RowKernels.h"

#include "pixels/ColorMath.h"
#include "pixels/Luma.h"
#include "pixels/RowsAVX2.h"

#include <cstring>
#include <utility>

namespace pictora {

void InvertBytes(uint8_t* Row, int64_t Bytes)
{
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

void SwapBytes(uint8_t* A, uint8_t* B, int64_t Bytes)
{
    // Word-wise through registers: the compiler turns this into vector moves.
    int64_t I = 0;
    for (; I + 8 <= Bytes; I += 8) {
        uint64_t X, Y;
        std::memcpy(&X, A + I, 8);
        std::memcpy(&Y, B + I, 8);
        std::memcpy(A + I, &Y, 8);
        std::memcpy(B + I, &X, 8);
    }
    for (; I < Bytes; ++I)
        std::swap(A[I], B[I]);
}

void GrayRow(uint8_t* Row, int Width)
{
    const bool Simd = UseAVX2Rows();
    int X = 0;
    while (X < Width) {
        if (Simd)
            X += GrayBlocksAVX2(Row + 3 * int64_t(X), Width - X);
        // The block the vector form stopped at, or the end of the row.
        const int End = X + 8 < Width ? X + 8 : Width;
        for (uint8_t* P = Row + 3 * int64_t(X); X < End; ++X, P += 3) {
            const uint8_t L = uint8_t(FastLuma(P[2], P[1], P[0]));
            P[0] = L;
            P[1] = L;
            P[2] = L;
        }
    }
}

void MirrorRow(uint8_t* Row, int Width)
{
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
    static const TSaturationBins Bins;
    for (int X = 0; X < Width; ++X, Row += 3) {
        const int B = Row[0], G = Row[1], R = Row[2];
        const int Mx = std::max(R, std::max(G, B));
        const int Mn = std::min(R, std::min(G, B));
        ++Counts[Bins.Bin[Mx][Mn]];
    }
}

}  // namespace pictora
