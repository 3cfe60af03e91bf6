// Writes a starting corpus for bmp_fuzz into the directory given: small BMP
// files of every kind the reader handles (1, 4, 8, 16, 24 and 32 bits, RLE4
// and RLE8 with deltas and absolute runs, top-down rows, bit fields after a
// V3 header and inside V4/V5 headers, OS/2 1.x and 2.x headers), built byte
// by byte. Odd widths exercise the row padding.
//
//   bmp_fuzz_seeds CORPUS_DIR

#include "BmpFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;

struct TSeed {
    const char* Name;
    int Width, Height;  // negative height: top-down
    int Bits;
    uint32_t Compression;
    int HeaderSize;  // 12 (OS/2 1.x), 40, 64 (OS/2 2.x), 108 (V4), 124 (V5)
    uint32_t Masks[4];  // red, green, blue, alpha for bit fields
    int PaletteEntries;
};

// A deterministic pattern of pixel bytes.
uint8_t Sample(int x, int y, int c) { return uint8_t((x * 37 + y * 11 + c * 83) ^ (x * y)); }

TBytes Uncompressed(const TSeed& S)
{
    const int Rows = S.Height < 0 ? -S.Height : S.Height;
    const int RowBytes = (S.Width * S.Bits + 31) / 32 * 4;
    TBytes P;
    for (int y = 0; y < Rows; ++y) {
        const int Used = (S.Width * S.Bits + 7) / 8;
        for (int i = 0; i < RowBytes; ++i)
            P.push_back(i < Used ? Sample(i, y, 0) : 0);
    }
    return P;
}

// RLE rows: an encoded run, an absolute run, a delta over part of the next
// row, an end of line; the end-of-bitmap mark comes before the last row so
// that the rest keeps index 0.
TBytes RunLength(const TSeed& S)
{
    const bool Four = S.Compression == 2;
    TBytes P;
    for (int y = 0; y < S.Height - 1; ++y) {
        int x = 0;
        if (y % 3 == 1) {
            P.insert(P.end(), {0, 2, 2, 1});  // delta: 2 right, 1 down
            x = 2;
            ++y;
        }
        const int Run = 3;
        P.push_back(uint8_t(Run));
        P.push_back(Four ? uint8_t(0x12 + y) : uint8_t(y + 1));
        x += Run;
        const int Abs = S.Width - x >= 3 ? 3 : 0;
        if (Abs) {
            P.push_back(0);
            P.push_back(uint8_t(Abs));
            const int Bytes = Four ? (Abs + 1) / 2 : Abs;
            for (int i = 0; i < Bytes; ++i)
                P.push_back(uint8_t(Four ? 0x31 + i : 2 + i));
            if (Bytes % 2)
                P.push_back(0);
        }
        P.insert(P.end(), {0, 0});  // end of line
    }
    P.insert(P.end(), {0, 1});  // end of bitmap
    return P;
}

// The file, laid out by the codec tests' own BMP builder.
QByteArray Build(const TSeed& S)
{
    bmpfiles::TSpec Spec;
    Spec.Width = S.Width;
    Spec.Height = S.Height;
    Spec.Bits = S.Bits;
    Spec.Compression = S.Compression;
    Spec.HeaderSize = S.HeaderSize;
    for (int i = 0; i < 3; ++i)
        Spec.Masks[i] = S.Masks[i];
    Spec.AlphaMask = S.Masks[3];
    Spec.ClrUsed = S.Bits <= 8 && S.HeaderSize != 12 ? uint32_t(S.PaletteEntries) : 0;
    for (int i = 0; i < S.PaletteEntries; ++i)
        Spec.Palette << qRgb(255 - i * 29, i * 131, i * 67);
    const bool RLE = S.Compression == 1 || S.Compression == 2;
    const TBytes Pixels = RLE ? RunLength(S) : Uncompressed(S);
    return bmpfiles::Make(Spec, QByteArray(reinterpret_cast<const char*>(Pixels.data()), qsizetype(Pixels.size())));
}

const TSeed Seeds[] = {
    {"bits1.bmp", 13, 5, 1, 0, 40, {}, 2},
    {"bits4.bmp", 11, 4, 4, 0, 40, {}, 16},
    {"bits8.bmp", 9, 4, 8, 0, 40, {}, 256},
    {"bits8_used5.bmp", 7, 3, 8, 0, 40, {}, 5},
    {"bits16_555.bmp", 5, 3, 16, 0, 40, {}, 0},
    {"bits16_565_fields.bmp", 5, 3, 16, 3, 40, {0xF800, 0x07E0, 0x001F, 0}, 0},
    {"bits16_444_alpha_fields.bmp", 3, 2, 16, 6, 40, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0},
    {"bits24.bmp", 7, 3, 24, 0, 40, {}, 0},
    {"bits24_topdown.bmp", 5, -4, 24, 0, 40, {}, 0},
    {"bits32.bmp", 4, 3, 32, 0, 40, {}, 0},
    {"bits32_fields.bmp", 3, 3, 32, 3, 40, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, 0},
    {"bits8_topdown.bmp", 6, -3, 8, 0, 40, {}, 4},
    {"rle8.bmp", 12, 6, 8, 1, 40, {}, 16},
    {"rle4.bmp", 12, 6, 4, 2, 40, {}, 16},
    {"os2_core1.bmp", 10, 3, 1, 0, 12, {}, 2},
    {"os2_core8.bmp", 5, 3, 8, 0, 12, {}, 8},
    {"os2_core24.bmp", 5, 3, 24, 0, 12, {}, 0},
    {"os2_v2_4.bmp", 9, 3, 4, 0, 64, {}, 16},
    {"v4_bits32_fields.bmp", 3, 2, 32, 3, 108, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, 0},
    {"v4_bits16_fields.bmp", 5, 2, 16, 3, 108, {0x7C00, 0x03E0, 0x001F, 0}, 0},
    {"v5_bits32_fields.bmp", 3, 2, 32, 3, 124, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, 0},
    {"v5_bits24_topdown.bmp", 3, -2, 24, 0, 124, {}, 0},
    {"v5_rle8.bmp", 10, 4, 8, 1, 124, {}, 8},
    {"empty.bmp", 0, 0, 24, 0, 40, {}, 0},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bmp_fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    for (const TSeed& S : Seeds) {
        const std::string Path = std::string(argv[1]) + "/" + S.Name;
        std::FILE* F = std::fopen(Path.c_str(), "wb");
        if (!F) {
            std::perror(Path.c_str());
            return 1;
        }
        const QByteArray B = Build(S);
        const bool Ok = std::fwrite(B.constData(), 1, size_t(B.size()), F) == size_t(B.size());
        if (std::fclose(F) != 0 || !Ok) {
            std::perror(Path.c_str());
            return 1;
        }
    }
    return 0;
}
