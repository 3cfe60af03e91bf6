/*
 * Contrast maps each byte through a table built by RefContrastTable. For long passes it uses a
 * 65536-entry pair table that maps two bytes per lookup; the pair table is built once, on first
 * need. Apply rewrites raw bytes. ApplyRow32 handles 4-byte pixels and forces each fourth byte to
 * 0xFF, going through AVX-512 or AVX2 kernels where enabled and scalar loops for the rest.
 */
#include "pixels/ContrastTable.h"

#include "pixels/ColorMath.h"
#include "pixels/RowsAVX2.h"

#include <cstring>

namespace pictora {

TContrastTable::TContrastTable(int Value)
{
    RefContrastTable(Value, FTable);
    // FIdentity is set only if every entry maps to itself.
    FIdentity = true;
    for (int I = 0; I < 256; ++I)
        FIdentity = FIdentity && FTable[I] == I;
}

const uint16_t* TContrastTable::Pairs() const
{
    // call_once lets concurrent callers build the table exactly once, with the others waiting for
    // it.
    std::call_once(FPairsOnce, [this] {
        FPairs.reset(new uint16_t[65536 + 1]());  // + 1: room for a 4-byte read at the last entry
        for (int Hi = 0; Hi < 256; ++Hi)
            for (int Lo = 0; Lo < 256; ++Lo)
                FPairs[Hi << 8 | Lo] = uint16_t(FTable[Hi] << 8 | FTable[Lo]);
    });
    return FPairs.get();
}

void TContrastTable::Apply(uint8_t* Row, int64_t Bytes) const
{
    const uint8_t* T = FTable;
    int64_t I = 0;
    if (Bytes >= 4096) {
        // Long rows pay for the pair table (128 KiB, once per amount).
        const uint16_t* P = Pairs();
        // Each step maps 8 bytes with four pair lookups. The fewer than 8 bytes left over go
        // through the loops below.
        for (; I + 8 <= Bytes; I += 8) {
            uint64_t W;
            std::memcpy(&W, Row + I, 8);
            W = uint64_t(P[W & 0xFFFF]) | uint64_t(P[(W >> 16) & 0xFFFF]) << 16 |
                uint64_t(P[(W >> 32) & 0xFFFF]) << 32 | uint64_t(P[W >> 48]) << 48;
            std::memcpy(Row + I, &W, 8);
        }
    }
    for (; I + 4 <= Bytes; I += 4) {
        const uint8_t A = T[Row[I]], B = T[Row[I + 1]], C = T[Row[I + 2]], D = T[Row[I + 3]];
        Row[I] = A;
        Row[I + 1] = B;
        Row[I + 2] = C;
        Row[I + 3] = D;
    }
    for (; I < Bytes; ++I)
        Row[I] = T[Row[I]];
}

void TContrastTable::ApplyRow32(uint8_t* Row, int Width) const
{
    // The AVX-512 kernel returns how many pixels it has done; X is 0 when that kernel is not used.
    int X = UseAVX512Rows() ? ContrastPixelsAVX512(Row, Width, FTable) : 0;
    // Two pair lookups a pixel: blue and green, red and the fourth byte,
    // which is then set.
    const uint16_t* P = Width - X >= 1024 ? Pairs() : nullptr;
    if (P && UseAVX2Rows())
        X += ContrastPixelsAVX2(Row + 4 * int64_t(X), Width - X, P);
    for (; P && X < Width; ++X) {
        uint32_t W;
        std::memcpy(&W, Row + 4 * int64_t(X), 4);
        W = uint32_t(P[W & 0xFFFF]) | uint32_t(P[W >> 16]) << 16 | 0xFF000000u;
        std::memcpy(Row + 4 * int64_t(X), &W, 4);
    }
    for (uint8_t* Px = Row + 4 * int64_t(X); X < Width; ++X, Px += 4) {
        const uint8_t B = FTable[Px[0]], G = FTable[Px[1]], R = FTable[Px[2]];
        Px[0] = B;
        Px[1] = G;
        Px[2] = R;
        Px[3] = 0xFF;
    }
}

}  // namespace pictora
