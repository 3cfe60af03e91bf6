// The alpha plane beside the 24-bit rows: turns and mirrors move it with the
// pixels, the colour adjustments leave it (and give the colour they give an
// opaque picture), and an opaque picture holds none.
#include "control/PictoraImage.h"
#include "platform/AlphaPlane.h"

#include <QTransform>
#include <gtest/gtest.h>

using namespace pictora;

namespace {

// Not square, and every pixel's colour and alpha differ, so that each turn
// and mirror gives another picture.
QImage VariedPicture()
{
    QImage Image(7, 5, QImage::Format_ARGB32);
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Image.setPixel(X, Y, qRgba(20 + X * 30, 10 + Y * 50, (X * Y * 37) & 0xFF, X * 35 + Y * 6));
    return Image;
}

void LoadInto(TPictoraImage& Picture, const QImage& Image) { Picture.Picture()->Bitmap()->FromQImage(Image); }

}  // namespace

TEST(AlphaPlane, TurnsAndMirrorsMoveItWithThePixels)
{
    struct TRow {
        const char* Name;
        void (TPictoraImage::*Move)();
        QImage (*Oracle)(const QImage&);
    };
    const TRow Rows[] = {
        {"flip horizontal", &TPictoraImage::FlipHorizontal, [](const QImage& I) { return I.mirrored(true, false); }},
        {"flip vertical", &TPictoraImage::FlipVertical, [](const QImage& I) { return I.mirrored(false, true); }},
        {"rotate right", &TPictoraImage::RotateRight, [](const QImage& I) { return I.transformed(QTransform().rotate(90)); }},
        {"rotate left", &TPictoraImage::RotateLeft, [](const QImage& I) { return I.transformed(QTransform().rotate(270)); }},
        {"rotate 180", &TPictoraImage::Rotate180, [](const QImage& I) { return I.transformed(QTransform().rotate(180)); }},
    };
    const QImage Source = VariedPicture();
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TPictoraImage Picture;
        LoadInto(Picture, Source);
        (Picture.*Row.Move)();
        EXPECT_EQ(Picture.Picture()->Bitmap()->ImageWithAlpha(),
                  Row.Oracle(Source).convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(AlphaPlane, AdjustmentsLeaveItAndTheColourIsAnOpaquePicturesColour)
{
    struct TRow {
        const char* Name;
        std::function<void(TPictoraImage&)> Change;
    };
    const TRow Rows[] = {
        {"brightness", [](TPictoraImage& P) { P.AdjustBrightness(40); }},
        {"saturation", [](TPictoraImage& P) { P.AdjustSaturation(-60); }},
        {"colours", [](TPictoraImage& P) { P.AdjustColors(30, -45, 20); }},
        {"invert", [](TPictoraImage& P) { P.Invert(); }},
        {"gray", [](TPictoraImage& P) { P.ToGray(); }},
    };
    const QImage Source = VariedPicture();
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TPictoraImage Transparent, Opaque;
        LoadInto(Transparent, Source);
        LoadInto(Opaque, Source.convertToFormat(QImage::Format_RGB32));
        const QImage AlphaBefore = Transparent.Picture()->Bitmap()->AlphaPlane();
        Row.Change(Transparent);
        Row.Change(Opaque);
        EXPECT_EQ(Transparent.Picture()->Bitmap()->AlphaPlane(), AlphaBefore);
        EXPECT_EQ(Transparent.Picture()->Bitmap()->Image(), Opaque.Picture()->Bitmap()->Image());
        EXPECT_FALSE(Opaque.Picture()->Bitmap()->HasAlpha());
    }
}

// An opaque picture costs no plane, whatever its format says; one pixel
// short of opaque is enough for one. Premultiplied pictures come back to
// straight colour.
TEST(AlphaPlane, OnlyPicturesWithATransparentPixelHoldOne)
{
    QImage Image(3, 2, QImage::Format_ARGB32);
    Image.fill(qRgba(10, 20, 30, 255));
    TBitmap Bitmap;
    Bitmap.FromQImage(Image);
    EXPECT_FALSE(Bitmap.HasAlpha());
    EXPECT_EQ(Bitmap.Image().pixel(1, 1), qRgb(10, 20, 30));

    Image.setPixel(2, 1, qRgba(10, 20, 30, 254));
    Bitmap.FromQImage(Image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    ASSERT_TRUE(Bitmap.HasAlpha());
    EXPECT_EQ(Bitmap.ImageWithAlpha().pixel(2, 1), qRgba(10, 20, 30, 254));

    Bitmap.SetSize(4, 2);
    EXPECT_FALSE(Bitmap.HasAlpha()) << "a new size is opaque";
}

// Compositing rounds to the nearest level at both ends of the alpha range
// and in between (the formula the writers and the format table rely on).
TEST(AlphaPlane, CompositeOverRoundsEachChannel)
{
    QImage Colour(4, 1, QImage::Format_RGB32);
    QImage Alpha(4, 1, QImage::Format_Alpha8);
    const uchar Alphas[4] = {0, 1, 128, 255};
    for (int X = 0; X < 4; ++X) {
        Colour.setPixel(X, 0, qRgb(200, 0, 101));
        Alpha.scanLine(0)[X] = Alphas[X];
    }
    const QImage Flat = CompositeOver(Colour, Alpha, qRgb(0, 255, 50));
    // round((c a + b (255 - a)) / 255) per channel
    EXPECT_EQ(Flat.pixel(0, 0), qRgb(0, 255, 50));
    EXPECT_EQ(Flat.pixel(1, 0), qRgb(1, 254, 50));
    EXPECT_EQ(Flat.pixel(2, 0), qRgb(100, 127, 76));
    EXPECT_EQ(Flat.pixel(3, 0), qRgb(200, 0, 101));
}
