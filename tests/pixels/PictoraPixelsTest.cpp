// TPictora's working pixel buffer, effects, adjustments and graphs on real
// controls and bitmaps, checked against independent per-pixel computations.
#include "control/ControlTestUtil.h"
#include "control/Pictora.h"
#include "pixels/ColorMath.h"
#include "pixels/ContrastTable.h"
#include "pixels/Graphs.h"
#include "pixels/PixelPool.h"
#include "pixels/RowKernels.h"
#include "pixels/WorkingBuffer.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

using namespace pictora;
using controltest::TCountingPictora;

namespace {


QImage RandomImage(int Width, int Height, uint32_t Seed)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    std::mt19937 Random(Seed);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, 0xFF000000u | (Random() & 0xFFFFFF));
    return Image;
}

// The image with F applied to every pixel's (R, G, B).
QImage MapPixels(const QImage& In, const std::function<void(uint8_t* Bgr)>& F)
{
    QImage Out = In.copy();
    for (int Y = 0; Y < Out.height(); ++Y)
        for (int X = 0; X < Out.width(); ++X) {
            const QRgb P = Out.pixel(X, Y);
            uint8_t Bgr[3] = {uint8_t(qBlue(P)), uint8_t(qGreen(P)), uint8_t(qRed(P))};
            F(Bgr);
            Out.setPixel(X, Y, qRgb(Bgr[2], Bgr[1], Bgr[0]));
        }
    return Out;
}

void RefAdjust(uint8_t* Bgr, int Saturation, int Contrast, int Brightness)
{
    if (Saturation)
        RefSaturationPixel(Bgr, SaturationMultiplier(Saturation));
    if (Contrast) {
        uint8_t T[256];
        RefContrastTable(Contrast, T);
        for (int I = 0; I < 3; ++I)
            Bgr[I] = T[Bgr[I]];
    }
    if (Brightness)
        RefBrightnessPixel(Bgr, Brightness);
}

class PictoraPixels : public ::testing::Test {
protected:
    QWidget Parent;
    TCountingPictora* Control;

    PictoraPixels()
    {
        Parent.resize(200, 200);
        Control = new TCountingPictora(&Parent);
        Control->SetBounds(0, 0, 120, 120);
        Parent.show();
        QApplication::processEvents();
    }

    void SetImage(const QImage& Image)
    {
        TBitmap B;
        B.FromQImage(Image);
        Control->Picture()->SetBitmap(&B);
        QApplication::processEvents();
        Control->Paints = 0;
    }
    QImage Image() const
    {
        TBitmap* B = dynamic_cast<TBitmap*>(Control->Picture()->Graphic());
        return B ? B->Image().convertToFormat(QImage::Format_RGB32) : QImage();
    }
};

}  // namespace

TEST_F(PictoraPixels, LoadBitsLayout)
{
    const QImage In = RandomImage(640, 480, 1);
    SetImage(In);
    Control->LoadBits();
    EXPECT_EQ(Control->FBitsWidth, 640);
    EXPECT_EQ(Control->FBitsHeight, 480);
    EXPECT_EQ(Control->FRowBytes, 1920);
    EXPECT_EQ(Control->FPieceSize, 65280);
    EXPECT_EQ(Control->FPieceCount, 15);
    EXPECT_EQ(Control->FRowTableSize, 480 * int(sizeof(uint8_t*)));
    EXPECT_EQ(Control->FBitsInfoSize, 40);
    EXPECT_EQ(Control->FBitsInfo->bmiHeader.biBitCount, 24);
    EXPECT_EQ(Control->FBitsInfo->bmiHeader.biSizeImage, 1920u * 480);
    for (int R = 0; R < 480; ++R) {
        ASSERT_EQ(Control->FRows[R], Control->FPieces[R / 34] + (R % 34) * 1920) << R;
        const QRgb* Line = reinterpret_cast<const QRgb*>(In.constScanLine(479 - R));
        for (int X = 0; X < 640; ++X) {
            const uint8_t* P = Control->FRows[R] + 3 * X;
            ASSERT_EQ(qRgb(P[2], P[1], P[0]), Line[X] | 0xFF000000u) << R << "," << X;
        }
    }
    // Row 0 is the bottom row: the top-left pixel starts the last row.
    const uint8_t* Top = Control->FRows[479];
    EXPECT_EQ(qRgb(Top[2], Top[1], Top[0]), In.pixel(0, 0));
    Control->ReleaseBits(nullptr);
}

TEST_F(PictoraPixels, StoreBitsWritesOnlyWithAHandleAndKeepsPadding)
{
    const QImage In = RandomImage(5, 7, 2);  // rows of 16 bytes, one after the pixels
    SetImage(In);
    Control->LoadBits();
    EXPECT_EQ(Control->FRowBytes, 16);
    EXPECT_EQ(Control->FPieceCount, 1);
    EXPECT_EQ(Control->FPieceSize, 112);
    Control->FRows[6][0] ^= 0xFF;  // top-left blue
    Control->StoreBits(nullptr);
    EXPECT_EQ(Image(), In);
    Control->StoreBits(PictureBitmapHandle(*Control));
    EXPECT_EQ(qBlue(Image().pixel(0, 0)), 255 - qBlue(In.pixel(0, 0)));
    Control->ReleaseBits(nullptr);
    EXPECT_EQ(Control->FRows, nullptr);
    EXPECT_EQ(Control->Paints, 0);  // writing back does not repaint
}

TEST_F(PictoraPixels, EffectsMatchIndependentResultsAndRepaint)
{
    for (auto [W, H] : {std::pair{37, 23}, {3, 2}, {3, 3}, {1, 5}, {6, 1}, {700, 300}, {1000, 400}}) {
        const QImage In = RandomImage(W, H, uint32_t(W * H));
        SetImage(In);
        Control->Invert();
        QImage Inverted = In.copy();
        Inverted.invertPixels();
        EXPECT_EQ(Image(), Inverted) << W << "x" << H;
        Control->Invert();
        EXPECT_EQ(Image(), In);
        Control->FlipHorizontal();
        EXPECT_EQ(Image(), In.mirrored(true, false)) << W << "x" << H;
        Control->FlipHorizontal();
        EXPECT_EQ(Image(), In);
        Control->FlipVertical();
        EXPECT_EQ(Image(), In.mirrored(false, true)) << W << "x" << H;
        Control->FlipVertical();
        EXPECT_EQ(Image(), In);
        Control->ToGray();
        const QImage Gray = MapPixels(In, [](uint8_t* P) { P[0] = P[1] = P[2] = uint8_t(RefLuma(P[2], P[1], P[0])); });
        EXPECT_EQ(Image(), Gray);
        Control->ToGray();  // a gray picture stays as it is, and is repainted
        EXPECT_EQ(Image(), Gray);
        EXPECT_EQ(Control->Paints, 8);
    }
}

TEST(FlipKernels, WholePixelsMoveAndTheBytesAfterThemStay)
{
    // Width 3: a row of 12 bytes, 3 of them after the pixels. Mirroring
    // reverses the pixels and leaves those 3; exchanging rows moves all 12.
    uint8_t Row[12], Before[12];
    for (int I = 0; I < 12; ++I)
        Before[I] = Row[I] = uint8_t(10 * I + 1);
    MirrorRow(Row, 3);
    const uint8_t Mirrored[12] = {61, 71, 81, 31, 41, 51, 1, 11, 21, 91, 101, 111};
    EXPECT_EQ(0, std::memcmp(Row, Mirrored, 12));
    MirrorRow(Row, 1);  // one pixel: unchanged
    EXPECT_EQ(0, std::memcmp(Row, Mirrored, 12));
    // Every width up to 80 (vector chunks from both ends meeting in every
    // way), with 3 marked bytes after the pixels.
    for (int Width = 1; Width <= 80; ++Width) {
        std::vector<uint8_t> Row(static_cast<size_t>(3 * Width + 3)), Expected;
        for (size_t I = 0; I < Row.size(); ++I)
            Row[I] = uint8_t(I * 13 + 7);
        Expected = Row;
        for (int X = 0; X < Width; ++X)
            for (int C = 0; C < 3; ++C)
                Expected[size_t(3 * X + C)] = Row[size_t(3 * (Width - 1 - X) + C)];
        MirrorRow(Row.data(), Width);
        ASSERT_EQ(Row, Expected) << Width;
        // The 32-bit form: whole 4-byte pixels move, and each leaves with a
        // fourth byte of 0xFF.
        std::vector<uint8_t> Wide(size_t(4 * Width)), WideExpected(size_t(4 * Width));
        for (size_t I = 0; I < Wide.size(); ++I)
            Wide[I] = uint8_t(I * 13 + 7);
        for (int X = 0; X < Width; ++X)
            for (int C = 0; C < 4; ++C)
                WideExpected[size_t(4 * X + C)] = C == 3 ? 0xFF : Wide[size_t(4 * (Width - 1 - X) + C)];
        MirrorPixels(Wide.data(), Width);
        ASSERT_EQ(Wide, WideExpected) << Width;
    }
    // Exchanging 32-bit rows moves whole pixels and leaves every fourth
    // byte 0xFF, as writing 24-bit rows back does; odd counts end on a
    // single pixel.
    for (int Pixels : {1, 3, 16 * 1024 + 5}) {
        const size_t Bytes = size_t(4 * Pixels);
        std::vector<uint8_t> A(Bytes), B(Bytes);
        for (size_t I = 0; I < Bytes; ++I)
            A[I] = uint8_t(I), B[I] = uint8_t(I * 7 + 3);
        std::vector<uint8_t> A1 = B, B1 = A;
        for (size_t I = 3; I < Bytes; I += 4)
            A1[I] = B1[I] = 0xFF;
        SwapPixels(A.data(), B.data(), Pixels);
        EXPECT_EQ(A, A1) << Pixels;
        EXPECT_EQ(B, B1) << Pixels;
    }
}

TEST_F(PictoraPixels, AdjustmentsMatchTheReference)
{
    const QImage In = RandomImage(61, 47, 3);
    struct TCase {
        int S, C, B;
    };
    for (const TCase& K : {TCase{0, 0, 20}, {37, 0, 0}, {0, 50, 0}, {0, -50, 0}, {-100, 100, -100}, {55, -13, 71},
                           {0, 3, 0}, {300, 200, -300}}) {
        SetImage(In);
        Control->AdjustColors(int16_t(K.S), int16_t(K.C), int16_t(K.B));
        EXPECT_EQ(Image(), MapPixels(In, [&](uint8_t* P) { RefAdjust(P, K.S, K.C, K.B); }))
            << K.S << " " << K.C << " " << K.B;
        EXPECT_EQ(Control->Paints, 1);
    }
    SetImage(In);
    Control->AdjustBrightness(-42);
    EXPECT_EQ(Image(), MapPixels(In, [](uint8_t* P) { RefBrightnessPixel(P, -42); }));
    SetImage(In);
    Control->AdjustSaturation(64);
    EXPECT_EQ(Image(), MapPixels(In, [](uint8_t* P) { RefSaturationPixel(P, SaturationMultiplier(64)); }));
    EXPECT_EQ(Control->Paints, 1);
}

TEST_F(PictoraPixels, AdjustColorsAppliesSaturationThenContrastThenBrightness)
{
    // Expected pixels computed outside this code base (exact rational model
    // of the extended and single-precision steps); the passes in reverse
    // order, or contrast before saturation, give other bytes for all but the
    // dark pixel of the second case.
    struct TCase {
        int S, C, B;
        QRgb Out[4];
    };
    const QRgb In[4] = {qRgb(200, 100, 50), qRgb(30, 160, 90), qRgb(250, 240, 10), qRgb(12, 34, 56)};
    const TCase Cases[] = {
        {55, -13, 71, {qRgb(255, 164, 108), qRgb(107, 246, 170), qRgb(255, 255, 106), qRgb(108, 131, 155)}},
        {-60, 40, -25, {qRgb(212, 147, 116), qRgb(66, 148, 102), qRgb(222, 223, 138), qRgb(0, 0, 0)}},
    };
    QImage Picture(2, 2, QImage::Format_RGB32);
    for (int I = 0; I < 4; ++I)
        Picture.setPixel(I % 2, I / 2, In[I]);
    for (const TCase& K : Cases) {
        SetImage(Picture);
        Control->AdjustColors(int16_t(K.S), int16_t(K.C), int16_t(K.B));
        const QImage Out = Image();
        for (int I = 0; I < 4; ++I)
            EXPECT_EQ(Out.pixel(I % 2, I / 2), K.Out[I]) << K.S << " " << K.C << " " << K.B << " pixel " << I;
    }
}

TEST_F(PictoraPixels, ZeroAmounts)
{
    const QImage In = RandomImage(20, 10, 4);
    SetImage(In);
    Control->AdjustBrightness(0);
    Control->AdjustSaturation(0);
    EXPECT_EQ(Control->Paints, 0);
    Control->AdjustColors(0, 0, 0);
    EXPECT_EQ(Control->Paints, 1);
    EXPECT_EQ(Image(), In);
}

TEST_F(PictoraPixels, OneCallEqualsSplitCalls)
{
    std::mt19937 Random(5);
    for (int Trial = 0; Trial < 12; ++Trial) {
        // The last picture is large enough for the rows to be shared out
        // among the worker threads.
        const QImage In = Trial < 11 ? RandomImage(40, 30, Random()) : RandomImage(1000, 400, Random());
        const int S = int(Random() % 201) - 100, C = int(Random() % 201) - 100, B = int(Random() % 201) - 100;
        SetImage(In);
        Control->AdjustColors(int16_t(S), int16_t(C), int16_t(B));
        const QImage One = Image();
        SetImage(In);
        Control->AdjustColors(int16_t(S), 0, 0);
        Control->AdjustColors(0, int16_t(C), int16_t(B));
        EXPECT_EQ(Image(), One) << S << " " << C << " " << B;
        SetImage(In);
        Control->AdjustColors(int16_t(S), int16_t(C), 0);
        Control->AdjustBrightness(int16_t(B));
        EXPECT_EQ(Image(), One) << S << " " << C << " " << B;
    }
}

// Every operation on a picture without pixels, a one-pixel picture and one
// wider than a piece.
TEST_F(PictoraPixels, EveryOperationOnEdgeSizes)
{
    TBitmap Canvas;
    Canvas.SetSize(50, 40);
    const std::vector<std::function<void(TPictora&)>> Operations = {
        [](TPictora& C) { C.Invert(); },
        [](TPictora& C) { C.ToGray(); },
        [](TPictora& C) { C.FlipHorizontal(); },
        [](TPictora& C) { C.FlipVertical(); },
        [](TPictora& C) { C.AdjustBrightness(30); },
        [](TPictora& C) { C.AdjustSaturation(-30); },
        [](TPictora& C) { C.AdjustColors(20, 40, -20); },
        [&](TPictora& C) { C.DrawGraph(1, true, Canvas.Canvas(), 0, 0, 50, 40); },
        [&](TPictora& C) { C.DrawGraph(2, false, Canvas.Canvas(), 0, 0, 50, 40); },
    };
    // No graphic, and an empty bitmap.
    for (int Kind = 0; Kind < 2; ++Kind) {
        Control->Picture()->SetGraphic(nullptr);
        if (Kind == 1) {
            TBitmap Empty;
            Control->Picture()->SetBitmap(&Empty);
        }
        for (auto& Op : Operations)
            EXPECT_NO_THROW(Op(*Control));
        if (Kind == 0)
            EXPECT_EQ(Control->Picture()->Graphic(), nullptr);
        EXPECT_EQ(Control->Picture()->Width(), 0);
    }
    for (auto [W, H] : {std::pair{1, 1}, {21834, 2}, {21833, 3}}) {
        const QImage In = RandomImage(W, H, uint32_t(W));
        SetImage(In);
        Control->LoadBits();
        EXPECT_EQ(Control->FPieceCount, H);
        EXPECT_EQ(Control->FPieceSize, Control->FRowBytes);
        Control->ReleaseBits(nullptr);
        for (auto& Op : Operations)
            Op(*Control);
        // The same sequence, pixel by pixel (graphs change nothing).
        QImage Ref = MapPixels(In, [](uint8_t* P) {
            for (int I = 0; I < 3; ++I)
                P[I] = uint8_t(255 - P[I]);
            P[0] = P[1] = P[2] = uint8_t(RefLuma(P[2], P[1], P[0]));
        });
        Ref = Ref.mirrored(true, true);
        Ref = MapPixels(Ref, [](uint8_t* P) {
            RefBrightnessPixel(P, 30);
            RefSaturationPixel(P, SaturationMultiplier(-30));
            RefAdjust(P, 20, 40, -20);
        });
        EXPECT_EQ(Image(), Ref) << W << "x" << H;
    }
}

TEST_F(PictoraPixels, AllocationFailureLeavesThePictureAndKeepsNothing)
{
    const QImage In = RandomImage(300, 300, 6);
    SetImage(In);
    SetPixelBlockLimit(1000);
    // The graphs pass the rows through pieces and need a block; the
    // effects and adjustments, made in the bitmap's own pixels, take none.
    TBitmap Canvas;
    Canvas.SetSize(20, 20);
    EXPECT_THROW(Control->DrawGraph(1, true, Canvas.Canvas(), 0, 0, 20, 20), EOutOfMemory);
    SetPixelBlockLimit(0);
    EXPECT_EQ(Image(), In);
    EXPECT_EQ(Control->FRows, nullptr);
    EXPECT_EQ(Control->Paints, 0);
    // The control works again afterwards.
    Control->Invert();
    QImage Inverted = In.copy();
    Inverted.invertPixels();
    EXPECT_EQ(Image(), Inverted);
}

TEST_F(PictoraPixels, GraphsOfOneColourPictures)
{
    // The demonstration's 177 x 61 box: W = 176, H = 60; bin 76 (pure red)
    // lies at x = 52.
    const QRgb Lime = ColorToQColor(clLime).rgb(), Face = ColorToQColor(clBtnFace).rgb(), Black = qRgb(0, 0, 0);
    auto Draw = [&](int16_t Kind, bool Cumulative) {
        TBitmap Box;
        Box.SetSize(177, 61);
        Control->DrawGraph(Kind, Cumulative, Box.Canvas(), 0, 0, 177, 61);
        return Box.Image().convertToFormat(QImage::Format_RGB32);
    };
    const QImage Red(30, 20, QImage::Format_RGB32);
    SetImage([&] { QImage I = Red; I.fill(qRgb(255, 0, 0)); return I; }());
    QImage G = Draw(1, true);
    EXPECT_EQ(G.pixel(100, 30), Lime);  // bins from 76 on: the top edge
    EXPECT_EQ(G.pixel(20, 30), Face);   // below 76: the bottom edge
    // The cleared rectangle ends before its right corner (x = 175), while the
    // polygon's right edge, bin 255 at x = X + W = 176, is outlined with the
    // pen from the top edge down to the baseline.
    EXPECT_EQ(G.pixel(175, 30), Lime);
    EXPECT_EQ(G.pixel(176, 30), Black);
    EXPECT_EQ(G.pixel(176, 0), Black);
    EXPECT_EQ(G.pixel(176, 60), Black);
    G = Draw(1, false);
    EXPECT_EQ(G.pixel(52, 30), Black);  // the fullest bin reaches the top
    EXPECT_EQ(G.pixel(52, 1), Black);
    EXPECT_EQ(G.pixel(100, 30), Face);
    G = Draw(2, true);  // a pure primary: every pixel in bin 255
    EXPECT_EQ(G.pixel(100, 30), Face);
    // All white: bins up to 254 are empty, so the cumulative brightness area
    // is only a sliver at the right, between bin 254 at the baseline (175, 60)
    // and bin 255 at the top (176, 0).
    SetImage([&] { QImage I = Red; I.fill(qRgb(255, 255, 255)); return I; }());
    G = Draw(1, true);
    EXPECT_EQ(G.pixel(100, 30), Face);
    EXPECT_EQ(G.pixel(174, 30), Face);
    EXPECT_EQ(G.pixel(175, 30), Lime);
    EXPECT_EQ(G.pixel(176, 30), Black);
    // All black: the cumulative brightness area is filled; gray pictures fill
    // the cumulative saturation area.
    SetImage([&] { QImage I = Red; I.fill(qRgb(0, 0, 0)); return I; }());
    EXPECT_EQ(Draw(1, true).pixel(10, 30), Lime);
    SetImage([&] { QImage I = Red; I.fill(qRgb(90, 90, 90)); return I; }());
    EXPECT_EQ(Draw(2, true).pixel(10, 30), Lime);
    EXPECT_EQ(Draw(1, false).pixel(GraphBinX(90, 0, 176), 30), Black);
    // A kind that counts nothing draws only the cleared area in line mode.
    EXPECT_EQ(Draw(3, false).pixel(100, 30), Face);
    EXPECT_EQ(Image().pixel(0, 0), qRgb(90, 90, 90));
    EXPECT_EQ(Control->Paints, 0);
    // No picture: only the cleared area.
    Control->Picture()->SetGraphic(nullptr);
    G = Draw(1, true);
    EXPECT_EQ(G.pixel(100, 30), Face);
    EXPECT_EQ(G.pixel(0, 30), Black);
}
