// TCanvas pixel rules on a bitmap: right and bottom exclusive, outlines
// inside their bounds, a line's end point left out, stretching by whole rows
// and columns without blending, and the brush copy's exact-colour key.
#include "platform/Graphics.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace pictora;

namespace {

const QRgb White = qRgb(255, 255, 255);

// A white bitmap of the given size.
std::unique_ptr<TBitmap> Blank(int Width, int Height)
{
    auto B = std::make_unique<TBitmap>();
    B->SetWidth(Width);
    B->SetHeight(Height);
    return B;
}

// The bitmap as text, one character per pixel: '.' white, '#' black, 'r'
// red, 'g' lime, 'b' blue, '?' anything else; rows joined by '|'.
std::string Picture(const TBitmap& B)
{
    std::string S;
    for (int y = 0; y < B.Height(); ++y) {
        if (y)
            S += '|';
        for (int x = 0; x < B.Width(); ++x) {
            const QRgb P = B.Image().pixel(x, y);
            S += P == White ? '.' : P == qRgb(0, 0, 0) ? '#' : P == qRgb(255, 0, 0) ? 'r' : P == qRgb(0, 255, 0) ? 'g'
                 : P == qRgb(0, 0, 255) ? 'b' : '?';
        }
    }
    return S;
}

}  // namespace

TEST(Canvas, RectangleOutlineInsideItsExclusiveBounds)
{
    auto B = Blank(7, 5);
    TCanvas& C = *B->Canvas();
    C.Brush()->SetColor(clRed);
    C.Rectangle(1, 1, 6, 4);
    EXPECT_EQ(Picture(*B), ".......|.#####.|.#rrr#.|.#####.|.......");

    // A clear brush leaves the inside; the corners may come in either order.
    B = Blank(5, 4);
    B->Canvas()->Brush()->SetStyle(bsClear);
    B->Canvas()->Rectangle(4, 3, 0, 0);
    EXPECT_EQ(Picture(*B), "####.|#..#.|####.|.....");
}

TEST(Canvas, FrameRectDrawsOnePixelInTheBrushColour)
{
    auto B = Blank(6, 5);
    TCanvas& C = *B->Canvas();
    C.Pen()->SetColor(clRed);  // the pen plays no part
    C.Brush()->SetColor(clBlue);
    C.FrameRect(Rect(1, 1, 5, 5));
    EXPECT_EQ(Picture(*B), "......|.bbbb.|.b..b.|.b..b.|.bbbb.");
}

TEST(Canvas, SettingABrushColourMakesAClearBrushSolid)
{
    TBrush Brush;
    Brush.SetStyle(bsClear);
    Brush.SetColor(clLime);
    EXPECT_EQ(Brush.Style(), bsSolid);
    Brush.SetStyle(bsCross);
    Brush.SetColor(clRed);
    EXPECT_EQ(Brush.Style(), bsCross) << "only a clear brush turns solid";
}

TEST(Canvas, LineLeavesOutItsEndPointAndMovesThePen)
{
    auto B = Blank(6, 4);
    TCanvas& C = *B->Canvas();
    C.MoveTo(0, 0);
    C.LineTo(4, 0);
    EXPECT_EQ(C.PenPos(), Point(4, 0));
    C.LineTo(4, 3);
    C.MoveTo(5, 3);
    C.LineTo(5, 3);  // no length: nothing
    EXPECT_EQ(Picture(*B), "#####.|....#.|....#.|......");

    auto D = Blank(4, 4);
    D->Canvas()->MoveTo(0, 0);
    D->Canvas()->LineTo(4, 4);
    EXPECT_EQ(Picture(*D), "#...|.#..|..#.|...#");
}

TEST(Canvas, DashedPenLeavesGapsInTheBrushOrClear)
{
    auto B = Blank(40, 1);
    TCanvas& C = *B->Canvas();
    C.Pen()->SetStyle(psDash);
    C.Brush()->SetStyle(bsClear);
    C.MoveTo(0, 0);
    C.LineTo(40, 0);
    const std::string Line = Picture(*B);
    EXPECT_NE(Line.find('#'), std::string::npos);
    EXPECT_NE(Line.find('.'), std::string::npos);
    EXPECT_EQ(Line.find_first_not_of("#."), std::string::npos);
    EXPECT_EQ(Line[0], '#');
}

TEST(Canvas, PolygonFillsAndOutlinesEveryVertex)
{
    auto B = Blank(7, 6);
    TCanvas& C = *B->Canvas();
    C.Brush()->SetColor(clLime);
    const TPoint Points[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    C.Polygon(Points);
    EXPECT_EQ(Picture(*B), ".......|.#####.|.#ggg#.|.#ggg#.|.#####.|.......");
}

TEST(Canvas, PixelsReadsColoursAndAnswersMinusOneOutside)
{
    auto B = Blank(3, 2);
    B->ImageForWriting().setPixel(2, 1, qRgb(10, 20, 30));
    TCanvas& C = *B->Canvas();
    EXPECT_EQ(C.Pixels(2, 1), RGB(10, 20, 30));
    EXPECT_EQ(C.Pixels(0, 0), clWhite);
    EXPECT_EQ(C.Pixels(3, 0), -1);
    EXPECT_EQ(C.Pixels(0, -1), -1);
}

// Enlarging repeats whole rows and columns, reducing drops them; every pixel
// of the result is one of the source's, never a blend.
TEST(Canvas, StretchDrawIsNearestNeighbourWithoutBlending)
{
    auto Source = Blank(2, 2);
    QImage& S = Source->ImageForWriting();
    S.setPixel(0, 0, qRgb(255, 0, 0));
    S.setPixel(1, 0, qRgb(0, 255, 0));
    S.setPixel(0, 1, qRgb(0, 0, 255));
    S.setPixel(1, 1, qRgb(0, 0, 0));
    auto Big = Blank(5, 5);
    Big->Canvas()->StretchDraw(Rect(0, 0, 4, 4), Source.get());
    EXPECT_EQ(Picture(*Big), "rrgg.|rrgg.|bb##.|bb##.|.....");

    // Odd ratios both ways on a picture of distinct colours: the result's
    // columns are source columns in order (which ones is the sampling's
    // choice: Qt samples at pixel centres), each taken whole.
    auto Fine = Blank(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            Fine->ImageForWriting().setPixel(x, y, qRgb(x * 30, y * 40, 99));
    for (auto [W, H] : {std::pair(17, 3), std::pair(3, 13), std::pair(11, 11), std::pair(2, 2)}) {
        SCOPED_TRACE(testing::Message() << W << " x " << H);
        auto Out = Blank(W, H);
        Out->Canvas()->StretchDraw(Rect(0, 0, W, H), Fine.get());
        int LastX = -1;
        for (int x = 0; x < W; ++x) {
            const QRgb P = Out->Image().pixel(x, 0);
            ASSERT_EQ(qRed(P) % 30, 0);
            const int SourceX = qRed(P) / 30;
            EXPECT_GE(SourceX, LastX);
            LastX = SourceX;
            for (int y = 0; y < H; ++y) {
                const QRgb Q = Out->Image().pixel(x, y);
                ASSERT_EQ(qRed(Q), qRed(P)) << "a column comes from one source column";
                ASSERT_EQ(qGreen(Q) % 40, 0);
                ASSERT_EQ(qBlue(Q), 99);
            }
        }
    }
}

// Only pixels of exactly the key colour take the brush; neighbours one step
// away in any channel keep their own colour.
TEST(Canvas, BrushCopyReplacesExactlyTheKeyColour)
{
    const QRgb Key = qRgb(200, 100, 50);
    const QRgb Near[] = {qRgb(201, 100, 50), qRgb(200, 99, 50), qRgb(200, 100, 51)};
    auto Source = Blank(4, 2);
    QImage& S = Source->ImageForWriting();
    S.setPixel(0, 0, Key);
    S.setPixel(1, 0, Near[0]);
    S.setPixel(2, 0, Near[1]);
    S.setPixel(3, 0, Near[2]);
    S.setPixel(0, 1, qRgb(1, 1, 1));
    S.setPixel(1, 1, Key);
    S.setPixel(2, 1, Key);
    S.setPixel(3, 1, White);

    auto Target = Blank(6, 4);
    TCanvas& C = *Target->Canvas();
    C.Brush()->SetColor(clLime);
    C.BrushCopy(Rect(1, 1, 5, 3), Source.get(), Rect(0, 0, 4, 2), RGB(200, 100, 50));
    const QImage& T = Target->Image();
    const QRgb Lime = qRgb(0, 255, 0);
    const QRgb Want[2][4] = {{Lime, Near[0], Near[1], Near[2]}, {qRgb(1, 1, 1), Lime, Lime, White}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool Inside = x >= 1 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(T.pixel(x, y), Inside ? Want[y - 1][x - 1] : White) << x << ", " << y;
        }
    EXPECT_EQ(Source->Image().pixel(0, 0), Key) << "the source is not changed";

    // A system colour as the brush is resolved to its plain colour.
    C.Brush()->SetColor(clBtnFace);
    C.BrushCopy(Rect(1, 1, 5, 3), Source.get(), Rect(0, 0, 4, 2), RGB(200, 100, 50));
    const TColor Face = ColorToRGB(clBtnFace);
    EXPECT_EQ(T.pixel(1, 1), qRgb(GetRValue(Face), GetGValue(Face), GetBValue(Face)));
}
