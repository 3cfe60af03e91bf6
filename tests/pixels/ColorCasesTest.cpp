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
        // 32 / 17 held in single precision.
        {50, 0x1.e1e1e2p+0f, {{0, 0}, {123, 119}, {124, 121}, {127, 127}, {128, 129}, {131, 135}}},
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
    // 21 / 40 x 60 is 31.5 in exact arithmetic, but 21 / 40 held in extended
    // precision lies just below 0.525, so the product rounds down to 31.
    EXPECT_EQ(GraphLevelY(21, 40, 0, 60), 29);
    EXPECT_EQ(GraphLevelY(63, 120, 0, 60), 29);
}

// Pixels whose bytes change when a step is evaluated in another precision or
// order: sums in double, or summed right to left, or rounded from the exact
// decimal value; the green sum grouped as Y - (0.396 U + 0.581 V); HSV values
// kept in extended precision instead of being stored as floats, or computed
// in single-precision arithmetic; the contrast factor kept unrounded. The
// expected bytes were computed outside this code base by an exact rational
// model that rounds every operation to a 64-bit significand (and to 24 bits
// where a value is held as a float), and cross-checked with numpy.longdouble.
TEST(PrecisionCases, LuminanceAtExactHalves)
{
    struct TCase {
        TRgb In;
        int Luma;  // the exact sum N / 1000 in the comment
    };
    const TCase Cases[] = {
        {{0, 36, 12}, 23},     // 22.5: extended lies above, double below
        {{0, 0, 250}, 28},     // 28.5: extended lies below
        {{5, 51, 62}, 39},     // 38.5
        {{99, 235, 61}, 175},  // 174.5
        {{157, 225, 13}, 181}, // 180.5
        {{92, 8, 64}, 39},     // 39.5: summed right to left it rounds up
        {{1, 15, 214}, 34},    // 33.5
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(RefLuma(C.In.R, C.In.G, C.In.B), C.Luma) << C.In;
        uint8_t Px[3] = {uint8_t(C.In.B), uint8_t(C.In.G), uint8_t(C.In.R)};
        int64_t Counts[256] = {};
        CountLuma(Px, 1, Counts);
        EXPECT_EQ(Counts[C.Luma], 1) << C.In;
        GrayRow(Px, 1);
        EXPECT_EQ(Px[0], C.Luma) << C.In;
    }
}

TEST(PrecisionCases, BrightnessSaturationAndContrast)
{
    struct TCase {
        int Value;
        TRgb In, Out;
    };
    const TCase Brightness[] = {
        {20, {0, 5, 250}, {24, 29, 255}},    {20, {50, 197, 44}, {76, 223, 71}},
        {20, {66, 37, 176}, {93, 63, 202}},  {20, {106, 5, 146}, {131, 29, 171}},
        {-60, {0, 52, 148}, {0, 0, 69}},     {-60, {176, 54, 56}, {100, 0, 0}},
        {-60, {152, 180, 43}, {75, 105, 0}}, {-60, {199, 98, 240}, {123, 21, 163}},
    };
    for (const TCase& C : Brightness) {
        EXPECT_EQ(RefBrightness(C.In, C.Value), C.Out) << C.Value << " " << C.In;
        EXPECT_EQ(Through(TBrightnessKernel(C.Value), C.In), C.Out) << C.Value << " " << C.In;
    }
    const TCase Saturation[] = {
        {50, {0, 1, 9}, {0, 1, 9}},          {50, {112, 193, 234}, {50, 172, 234}},
        {50, {181, 100, 119}, {181, 59, 87}}, {50, {5, 11, 13}, {0, 10, 13}},
        {50, {135, 173, 64}, {116, 173, 9}},  {50, {194, 254, 171}, {164, 254, 129}},
        {-40, {0, 1, 21}, {8, 9, 21}},        {-40, {77, 252, 231}, {147, 252, 239}},
        {-40, {170, 49, 214}, {187, 115, 214}}, {-40, {0, 2, 87}, {34, 36, 87}},
        {-40, {94, 182, 219}, {143, 196, 219}}, {-40, {177, 252, 85}, {207, 252, 151}},
    };
    for (const TCase& C : Saturation) {
        EXPECT_EQ(RefSaturation(C.In, C.Value), C.Out) << C.Value << " " << C.In;
        EXPECT_EQ(Through(TSaturationKernel(C.Value), C.In), C.Out) << C.Value << " " << C.In;
    }
    // Negative amounts: f = 1 / f, both held as floats. With the factors kept
    // in extended precision T[71] of -7 would be 74 and T[7] of -60 would be 74.
    struct TTable {
        int Value;
        float Factor;
        std::vector<std::pair<int, int>> Entries;
    };
    const TTable Tables[] = {
        {-7, 0x1.dffffep-1f, {{0, 8}, {7, 15}, {39, 45}, {71, 75}, {103, 105}, {151, 149}}},
        {-60, 0x1.bffffep-2f, {{0, 71}, {7, 75}, {39, 89}, {71, 103}, {103, 117}, {128, 127}, {151, 137}}},
    };
    for (const TTable& C : Tables) {
        EXPECT_EQ(RefContrastFactor(C.Value), C.Factor) << C.Value;
        const TContrastTable T(C.Value);
        for (auto [I, Out] : C.Entries)
            EXPECT_EQ(T[I], Out) << C.Value << " T[" << I << "]";
    }
}
