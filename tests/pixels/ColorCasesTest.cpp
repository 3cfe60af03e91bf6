// The documented values of the colour arithmetic, the DIB header routines, the
// piece layout and the graph geometry, as tables of cases.
#include "pixels/BrightnessKernel.h"
#include "pixels/ColorMath.h"
#include "pixels/ContrastTable.h"
#include "pixels/DIBHeader.h"
#include "pixels/Graphs.h"
#include "pixels/RowKernels.h"
#include "pixels/SaturationKernel.h"
#include "pixels/WorkingBuffer.h"
#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace pictora;

namespace {

struct TRgb {
    int R, G, B;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

std::ostream& operator<<(std::ostream& Out, const TRgb& C)
{
    return Out << "(" << C.R << ", " << C.G << ", " << C.B << ")";
}

// Runs a row kernel on one pixel.
template <class TKernel>
TRgb Through(const TKernel& Kernel, TRgb C)
{
    uint8_t Px[3] = {uint8_t(C.B), uint8_t(C.G), uint8_t(C.R)};
    Kernel.Row(Px, 1);
    return {Px[2], Px[1], Px[0]};
}

TRgb RefBrightness(TRgb C, int Value)
{
    uint8_t Px[3] = {uint8_t(C.B), uint8_t(C.G), uint8_t(C.R)};
    RefBrightnessPixel(Px, Value);
    return {Px[2], Px[1], Px[0]};
}

TRgb RefSaturation(TRgb C, int Value)
{
    uint8_t Px[3] = {uint8_t(C.B), uint8_t(C.G), uint8_t(C.R)};
    RefSaturationPixel(Px, SaturationMultiplier(Value));
    return {Px[2], Px[1], Px[0]};
}

}  // namespace

TEST(DIBHeaderCases, RowBytes)
{
    const std::array<std::pair<int, int>, 6> Cases{{{1, 4}, {32, 4}, {33, 8}, {0, 0}, {24 * 5, 16}, {24 * 4, 12}}};
    for (auto [Bits, Bytes] : Cases)
        EXPECT_EQ(DIBRowBytes(Bits), Bytes) << Bits;
}

TEST(DIBHeaderCases, HeaderOfADisplayBitmap)
{
    // The platform's bitmaps hold 32 bits per pixel, which the header gives
    // as 24: a 40-byte block without a colour table.
    struct TCase {
        int W, H;
        uint32_t SizeImage;
    };
    for (const TCase& C : {TCase{5, 7, 16 * 7}, TCase{4, 3, 12 * 3}, TCase{640, 480, 1920 * 480}, TCase{1, 1, 4}}) {
        TBitmap Bitmap;
        Bitmap.SetSize(C.W, C.H);
        BITMAPINFOHEADER H;
        std::memset(&H, 0xAB, sizeof(H));
        FillDIBHeader(Bitmap.Handle(), H);
        EXPECT_EQ(H.biSize, 40u);
        EXPECT_EQ(H.biWidth, C.W);
        EXPECT_EQ(H.biHeight, C.H);
        EXPECT_EQ(H.biPlanes, 1);
        EXPECT_EQ(H.biBitCount, 24);
        EXPECT_EQ(H.biCompression, BI_RGB);
        EXPECT_EQ(H.biSizeImage, C.SizeImage) << C.W << "x" << C.H;
        EXPECT_EQ(H.biXPelsPerMeter, 0);
        EXPECT_EQ(H.biYPelsPerMeter, 0);
        EXPECT_EQ(H.biClrUsed, 0u);
        EXPECT_EQ(H.biClrImportant, 0u);
        uint16_t HeaderSize = 0;
        int32_t ImageSize = 0;
        MeasureDIB(Bitmap.Handle(), HeaderSize, ImageSize);
        EXPECT_EQ(HeaderSize, 40);
        EXPECT_EQ(ImageSize, int32_t(C.SizeImage));
    }
}

TEST(PieceLayoutCases, DocumentedLayouts)
{
    struct TCase {
        int W, H, RowBytes, R, PieceSize, Count;
    };
    const TCase Cases[] = {
        {640, 480, 1920, 34, 65280, 15},  // transfers start at 0, 34, ..., 476
        {100, 100, 300, 100, 30000, 1},
        {5, 1, 16, 1, 16, 1},
        {4, 1, 12, 1, 12, 1},
        {21833, 3, 65500, 1, 65500, 3},    // a row fills a piece
        {21834, 2, 65504, 1, 65504, 2},    // longer than a piece may be: one row each
        {1, 1, 4, 1, 4, 1},
        {6000, 4000, 18000, 3, 54000, 1334},
        {1, 20000, 4, 16375, 65500, 2},    // beyond 16383 rows
        {0, 10, 0, 0, 0, 0},
        {10, 0, 32, 0, 0, 0},
    };
    for (const TCase& C : Cases) {
        const TPieceLayout L = ComputePieceLayout(C.W, C.H);
        EXPECT_EQ(L.RowBytes, C.RowBytes) << C.W << "x" << C.H;
        EXPECT_EQ(L.RowsPerPiece, C.R) << C.W << "x" << C.H;
        EXPECT_EQ(L.PieceSize, C.PieceSize) << C.W << "x" << C.H;
        EXPECT_EQ(L.PieceCount, C.Count) << C.W << "x" << C.H;
    }
}

TEST(BrightnessCases, DocumentedValues)
{
    struct TCase {
        int Value;
        TRgb In, Out;
    };
    const TCase Cases[] = {
        {20, {100, 100, 100}, {126, 126, 126}},  // 125.5 rounds to 126
        {20, {101, 101, 101}, {126, 126, 126}},  // 126.5 rounds to 126
        {100, {0, 0, 0}, {128, 128, 128}},
        {100, {128, 128, 128}, {255, 255, 255}},
        {-100, {255, 255, 255}, {128, 128, 128}},
        {32767, {0, 0, 0}, {255, 255, 255}},
        {-32768, {255, 255, 255}, {0, 0, 0}},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(RefBrightness(C.In, C.Value), C.Out) << C.Value << " " << C.In;
        EXPECT_EQ(Through(TBrightnessKernel(C.Value), C.In), C.Out) << C.Value << " " << C.In;
    }
}

TEST(ContrastCases, DocumentedTables)
{
    struct TCase {
        int Value;
        float Factor;
        std::vector<std::pair<int, int>> Entries;
    };
    const TCase Cases[] = {
        {100, 32.0f, {{123, 0}, {124, 31}, {127, 127}, {128, 159}, {131, 255}}},
        {-100, 1.0f / 32, {{0, 123}, {255, 131}, {127, 127}}},
        {50, float(32.0L / 17), {{127, 127}}},
        {-50, 0.53125f, {{0, 60}, {255, 195}}},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(RefContrastFactor(C.Value), C.Factor) << C.Value;
        const TContrastTable T(C.Value);
        for (auto [I, Out] : C.Entries)
            EXPECT_EQ(T[I], Out) << C.Value << " T[" << I << "]";
    }
    // -100 flattens everything into 123..131.
    const TContrastTable Flat(-100);
    for (int I = 0; I < 256; ++I) {
        EXPECT_GE(Flat[I], 123);
        EXPECT_LE(Flat[I], 131);
    }
    for (int Value = -3; Value <= 3; ++Value)
        EXPECT_TRUE(TContrastTable(Value).Identity()) << Value;
    EXPECT_FALSE(TContrastTable(4).Identity());
}

TEST(ContrastCases, AmountsBeyondTheRangeTakeTheNearestInside)
{
    uint8_t Edge[256], Table[256];
    for (int Sign : {1, -1}) {
        RefContrastTable(103 * Sign, Edge);
        for (int Value : {104, 200, 1000, 32767}) {
            RefContrastTable(Value * Sign, Table);
            EXPECT_EQ(0, std::memcmp(Edge, Table, 256)) << Value * Sign;
        }
    }
    RefContrastTable(-32768, Table);
    RefContrastTable(-103, Edge);
    EXPECT_EQ(0, std::memcmp(Edge, Table, 256));
    // 103 itself is still finite: k = 31.
    EXPECT_EQ(RefContrastFactor(103), 32.0f);
}

TEST(SaturationCases, DocumentedValues)
{
    struct TCase {
        int Value;
        TRgb In, Out;
    };
    const TCase Cases[] = {
        {-100, {200, 100, 50}, {200, 200, 200}},
        {100, {200, 100, 50}, {200, 66, 0}},
        {100, {255, 0, 0}, {255, 0, 0}},  // h = 6 is taken as hue 0
        {50, {200, 50, 50}, {200, 0, 0}},
        {100, {0, 0, 0}, {0, 0, 0}},
        {-100, {255, 255, 255}, {255, 255, 255}},
        {37, {90, 90, 90}, {90, 90, 90}},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(RefSaturation(C.In, C.Value), C.Out) << C.Value << " " << C.In;
        EXPECT_EQ(Through(TSaturationKernel(C.Value), C.In), C.Out) << C.Value << " " << C.In;
    }
    // Gray pixels, black and white stay as they are for any amount.
    for (int Value : {-32768, -100, -1, 1, 50, 100, 32767}) {
        const TSaturationKernel Kernel(Value);
        for (int V = 0; V < 256; ++V) {
            ASSERT_EQ(RefSaturation({V, V, V}, Value), (TRgb{V, V, V})) << Value;
            ASSERT_EQ(Through(Kernel, {V, V, V}), (TRgb{V, V, V})) << Value;
        }
    }
}

TEST(GrayCases, PrimariesAndGrays)
{
    struct TCase {
        TRgb In;
        int Gray;
    };
    const TCase Cases[] = {{{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{255, 0, 0}, 76}, {{0, 255, 0}, 150},
                           {{0, 0, 255}, 29}};
    for (const TCase& C : Cases) {
        EXPECT_EQ(RefLuma(C.In.R, C.In.G, C.In.B), C.Gray) << C.In;
        uint8_t Px[3] = {uint8_t(C.In.B), uint8_t(C.In.G), uint8_t(C.In.R)};
        GrayRow(Px, 1);
        EXPECT_EQ(Px[0], C.Gray);
        EXPECT_EQ(Px[1], C.Gray);
        EXPECT_EQ(Px[2], C.Gray);
    }
    for (int V = 0; V < 256; ++V)
        EXPECT_EQ(RefLuma(V, V, V), V);
}

TEST(HistogramCases, Bins)
{
    struct TCase {
        TRgb In;
        int LumaBin, SaturationBin;
    };
    const TCase Cases[] = {
        {{255, 0, 0}, 76, 255},  {{0, 255, 0}, 150, 255}, {{0, 0, 255}, 29, 255}, {{7, 0, 0}, 2, 255},
        {{200, 100, 50}, 124, 191},  // 0.75 x 255 = 191.25
        {{0, 0, 0}, 0, 0},       {{255, 255, 255}, 255, 0}, {{2, 1, 1}, 1, 128},  // 127.5 rounds to 128
    };
    for (const TCase& C : Cases) {
        const uint8_t Px[3] = {uint8_t(C.In.B), uint8_t(C.In.G), uint8_t(C.In.R)};
        int64_t L[256] = {}, S[256] = {};
        CountLuma(Px, 1, L);
        CountSaturation(Px, 1, S);
        EXPECT_EQ(L[C.LumaBin], 1) << C.In;
        EXPECT_EQ(S[C.SaturationBin], 1) << C.In;
    }
}

TEST(GraphGeometryCases, DemonstrationBox)
{
    // A 177 x 61 paint box: W = 176, H = 60.
    const std::array<std::pair<int, int>, 5> BinX{{{0, 0}, {1, 1}, {128, 88}, {254, 175}, {255, 176}}};
    for (auto [Bin, X] : BinX)
        EXPECT_EQ(GraphBinX(Bin, 0, 176), X) << Bin;
    EXPECT_EQ(GraphBinX(128, 10, 176), 98);
    EXPECT_EQ(GraphLevelY(0, 1000, 0, 60), 60);  // the baseline
    EXPECT_EQ(GraphLevelY(1000, 1000, 0, 60), 0);
    EXPECT_EQ(GraphLevelY(1, 120, 0, 60), 60);    // 0.5 rounds to 0
    EXPECT_EQ(GraphLevelY(3, 120, 0, 60), 58);    // 1.5 rounds to 2
    EXPECT_EQ(GraphLevelY(500, 1000, 5, 60), 35);
}
