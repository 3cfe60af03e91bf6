// The pyramid of halvings against a box-filter model, and what a reduced or
// enlarged region looks like: fine line grids become flat gray at every
// reduction of 2 and more, enlargements show squares.
#include "pixels/Pyramid.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace pictora;

namespace {

QImage Make(int W, int H, const std::function<QRgb(int, int)>& Pixel)
{
    QImage Image(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Image.setPixel(X, Y, Pixel(X, Y));
    return Image;
}

QRgb Noise(int X, int Y)
{
    const uint32_t V = uint32_t(X * 2654435761u) ^ uint32_t(Y * 40503u + 977u) * 2246822519u;
    return qRgb(int(V & 0xFF), int((V >> 8) & 0xFF), int((V >> 16) & 0xFF));
}

// The model: the rounded mean of the source block [X0, X1) x [Y0, Y1).
int BlockMean(const QImage& Source, int X0, int X1, int Y0, int Y1, int Shift)
{
    int Sum = 0;
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X)
            Sum += int((Source.pixel(X, Y) >> Shift) & 0xFF);
    const int Count = (X1 - X0) * (Y1 - Y0);
    return (Sum + Count / 2) / Count;
}

// The block of source pixels that output pixel I of N covers along a side of
// Size pixels: 2 each, the last one takes the rest.
void Covered(int I, int N, int Size, int& From, int& To)
{
    From = std::min(2 * I, Size - 1);
    To = I == N - 1 ? Size : From + 2;
}

double GrayStdDev(const QImage& Image)
{
    double Sum = 0, Squares = 0;
    const double N = double(Image.width()) * Image.height();
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const double V = qGreen(Image.pixel(X, Y));
            Sum += V;
            Squares += V * V;
        }
    return std::sqrt(std::max(0.0, Squares / N - (Sum / N) * (Sum / N)));
}

}  // namespace

// Every level, even and odd sides alike, is the box-filter mean of the level
// before it; two levels down stay within one step of the 4 x 4 mean of the
// picture itself.
TEST(Pyramid, LevelsAreBoxMeansOfTheLevelBefore)
{
    for (const QSize Size : {QSize(64, 48), QSize(65, 49), QSize(3, 7), QSize(2, 2), QSize(1, 5), QSize(33, 2)}) {
        const QImage Source = Make(Size.width(), Size.height(), Noise);
        TPyramid Pyramid;
        Pyramid.Build(Source, 1);
        const QImage* Before = &Source;
        for (int L = 1; L < Pyramid.LevelCount(); ++L) {
            const QImage& Level = Pyramid.Level(L);
            ASSERT_EQ(Level.width(), std::max(1, Before->width() / 2)) << L;
            ASSERT_EQ(Level.height(), std::max(1, Before->height() / 2)) << L;
            for (int Y = 0; Y < Level.height(); ++Y)
                for (int X = 0; X < Level.width(); ++X) {
                    int X0, X1, Y0, Y1;
                    Covered(X, Level.width(), Before->width(), X0, X1);
                    Covered(Y, Level.height(), Before->height(), Y0, Y1);
                    for (int Shift : {0, 8, 16})
                        ASSERT_EQ(int((Level.pixel(X, Y) >> Shift) & 0xFF), BlockMean(*Before, X0, X1, Y0, Y1, Shift))
                            << Size.width() << "x" << Size.height() << " level " << L << " at " << X << ", " << Y;
                }
            Before = &Level;
        }
    }
    const QImage Source = Make(64, 64, Noise);
    TPyramid Pyramid;
    Pyramid.Build(Source, 1);
    const QImage& Quarter = Pyramid.Level(2);
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X)
            ASSERT_LE(std::abs(qRed(Quarter.pixel(X, Y)) - BlockMean(Source, 4 * X, 4 * X + 4, 4 * Y, 4 * Y + 4, 16)), 1);
}

// One-pixel black-and-white grids (vertical lines, horizontal lines, a
// checkerboard) reduced by any factor of 2 and more are flat gray; nearest
// neighbour would leave a standard deviation near 127.
TEST(Pyramid, FineGridsReducedAreFlatGray)
{
    const std::function<QRgb(int, int)> Grids[] = {
        [](int X, int) { return X % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); },
        [](int, int Y) { return Y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); },
        [](int X, int Y) { return (X + Y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); },
    };
    for (const auto& Grid : Grids) {
        const QImage Source = Make(2001, 1501, Grid);
        TPyramid Pyramid;
        Pyramid.Build(Source);
        for (double Reduction : {2.0, 2.5, 3.0, 4.0, 5.3, 7.0, 9.1, 16.0, 33.3}) {
            const QSize Dest(int(Source.width() / Reduction), int(Source.height() / Reduction));
            const QImage Shown = Pyramid.Render(Source, QRectF(0, 0, Source.width(), Source.height()), Dest);
            ASSERT_EQ(Shown.size(), Dest);
            EXPECT_LE(GrayStdDev(Shown), 4.0) << "reduction " << Reduction;
            EXPECT_NEAR(qGreen(Shown.pixel(Dest.width() / 2, Dest.height() / 2)), 127.5, 3) << Reduction;
        }
    }
}

// At 100 % and above each picture pixel becomes a square of screen pixels,
// taken from the region asked for.
TEST(Pyramid, EnlargementsShowSquares)
{
    const QImage Source = Make(40, 30, Noise);
    TPyramid Pyramid;
    Pyramid.Build(Source);
    const struct {
        QRectF Region;
        QSize Dest;
    } Cases[] = {
        {QRectF(0, 0, 40, 30), QSize(40, 30)},    // 100 %
        {QRectF(10, 5, 10, 10), QSize(40, 40)},   // 400 %
        {QRectF(2.5, 3.5, 5, 4), QSize(15, 12)},  // 300 %, half-pixel start
    };
    for (const auto& C : Cases) {
        const QImage Shown = Pyramid.Render(Source, C.Region, C.Dest);
        ASSERT_EQ(Shown.size(), C.Dest);
        const double Scale = C.Dest.width() / C.Region.width();
        for (int Y = 0; Y < C.Dest.height(); ++Y)
            for (int X = 0; X < C.Dest.width(); ++X) {
                const int SX = int(std::floor(C.Region.left() + (X + 0.5) / Scale));
                const int SY = int(std::floor(C.Region.top() + (Y + 0.5) / Scale));
                ASSERT_EQ(Shown.pixel(X, Y), Source.pixel(SX, SY)) << X << ", " << Y;
            }
    }
}

// A reduction of a part reads the same place as the whole: a picture whose
// left half is red and right half blue shows a red left part.
TEST(Pyramid, ARegionIsTakenFromItsPlace)
{
    const QImage Source = Make(800, 600, [](int X, int) { return X < 400 ? qRgb(200, 0, 0) : qRgb(0, 0, 200); });
    TPyramid Pyramid;
    Pyramid.Build(Source);
    const QImage Left = Pyramid.Render(Source, QRectF(0, 0, 400, 600), QSize(100, 150));
    const QImage Right = Pyramid.Render(Source, QRectF(400, 0, 400, 600), QSize(100, 150));
    EXPECT_EQ(Left.pixel(50, 75), qRgb(200, 0, 0));
    EXPECT_EQ(Right.pixel(50, 75), qRgb(0, 0, 200));
}

// A part of a grid of cells drawn alone has exactly the pixels of the whole
// grid drawn at once, at reductions (fractional steps included), at 100 %
// and enlarged, on plain and mirrored axes: a view that moves draws only the
// strips it uncovers.
TEST(Pyramid, PartsOfAGridAreThePixelsOfTheWhole)
{
    const QImage Source = Make(301, 203, Noise);
    TPyramid Pyramid;
    Pyramid.Build(Source);
    for (const double Step : {3.0, 2.5, 1.5, 4.0 / 3, 1.0, 2.0 / 3, 0.25})
        for (const bool Mirrored : {false, true}) {
            const int Columns = int(Source.width() / Step), Rows = int(Source.height() / Step);
            const TRenderAxis X{0, Step, Mirrored ? Columns - 1 : 0, Columns, Mirrored};
            const TRenderAxis Y{0, Step, 0, Rows, false};
            const QImage Whole = Pyramid.RenderCells(Source, X, Y);
            ASSERT_EQ(Whole.size(), QSize(Columns, Rows));
            // Strips of a few cells anywhere, one at the far edge.
            for (const QRect Part : {QRect(0, 0, 7, Rows), QRect(Columns - 5, 3, 5, 9), QRect(11, Rows - 4, 13, 4)}) {
                TRenderAxis PartX = X, PartY = Y;
                PartX.First = Mirrored ? X.First - Part.left() : Part.left();
                PartX.Count = Part.width();
                PartY.First = Part.top();
                PartY.Count = Part.height();
                EXPECT_EQ(Pyramid.RenderCells(Source, PartX, PartY), Whole.copy(Part))
                    << "step " << Step << (Mirrored ? " mirrored" : "") << " part at " << Part.left() << ", "
                    << Part.top();
            }
        }
}

// A mirrored axis counts its cells from the picture's far end, and its
// pixels still run in the picture's direction: where the cells cover the
// picture exactly, mirrored cell K is plain cell N - 1 - K.
TEST(Pyramid, AMirroredAxisCountsCellsFromTheFarEnd)
{
    const QImage Source = Make(240, 160, Noise);
    TPyramid Pyramid;
    Pyramid.Build(Source);
    for (const double Step : {2.5, 1.0, 0.5}) {
        const int N = int(240 / Step), M = int(160 / Step);
        const QImage Plain = Pyramid.RenderCells(Source, {0, Step, 0, N, false}, {0, Step, 0, M, false});
        EXPECT_EQ(Pyramid.RenderCells(Source, {0, Step, N - 1, N, true}, {0, Step, M - 1, M, true}), Plain)
            << "step " << Step;
        EXPECT_EQ(Pyramid.RenderCells(Source, {0, Step, N - 11, 20, true}, {0, Step, 0, M, false}),
                  Plain.copy(QRect(10, 0, 20, M)))
            << "step " << Step;
    }
}
