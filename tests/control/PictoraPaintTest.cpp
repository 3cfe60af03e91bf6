// What the control really draws: rendered offscreen on a parent of known
// colour and compared pixel by pixel with the expected scene.
#include "ControlTestUtil.h"
#include "control/FitGeometry.h"
#include "platform/AlphaPlane.h"

#include <gtest/gtest.h>

using namespace pictora;

using namespace controltest;

namespace {

constexpr QRgb PictureRed = qRgb(200, 30, 30);
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// Every pixel of the rendered control against the scene: the one-pixel frame
// black (when Border), inside Dest the picture as Inside(x, y) gives it in
// control coordinates, and the parent's background everywhere else.
void ExpectScene(const QImage& Image, bool Border, const TRect& Dest, const std::function<QRgb(int, int)>& Inside)
{
    int Bad = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            QRgb Want = Background;
            if (Border && (X == 0 || Y == 0 || X == Image.width() - 1 || Y == Image.height() - 1))
                Want = Black;
            else if (X >= Dest.Left && X < Dest.Right && Y >= Dest.Top && Y < Dest.Bottom)
                Want = Inside(X, Y);
            const QRgb Got = Image.pixel(X, Y);
            if (Got != Want && Bad++ < 5)
                ADD_FAILURE() << "pixel (" << X << ", " << Y << "): got " << std::hex << Got << ", want " << Want;
        }
    EXPECT_EQ(Bad, 0);
}

void ExpectSolidScene(const QImage& Image, bool Border, const TRect& Dest)
{
    ExpectScene(Image, Border, Dest, [](int, int) { return PictureRed; });
}

struct TSetup {
    TPictora::TScaleStyle Style;
    bool OverSize, Center, Border;
};

void Apply(TPictora& Control, const TSetup& S)
{
    Control.SetScaleStyle(S.Style);
    Control.SetOverSize(S.OverSize);
    Control.SetCenter(S.Center);
    Control.SetBorder(S.Border);
}

}  // namespace

// The fitted preview: 220 x 165 with Border and Center in ssScale.
TEST(PictoraPaint, WorkedExamplesOnRenderedPixels)
{
    struct Row {
        int PW, PH;
        bool OverSize;
        TRect Dest;
    };
    const Row Rows[] = {
        {640, 480, false, Rect(1, 1, 218, 164)},  {640, 480, true, Rect(1, 1, 218, 164)},
        {1024, 768, false, Rect(1, 1, 218, 163)}, {1024, 768, true, Rect(1, 1, 218, 163)},
        {100, 50, false, Rect(60, 57, 160, 107)}, {100, 50, true, Rect(1, 28, 219, 137)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << R.PW << "x" << R.PH << " OverSize " << R.OverSize);
        TStage<> Stage;
        Apply(*Stage.Control, {ssScale, R.OverSize, true, true});
        Stage.Control->Picture()->Assign(SolidBitmap(R.PW, R.PH, PictureRed).get());
        ExpectSolidScene(Stage.Render(), true, R.Dest);
    }
}

TEST(PictoraPaint, SinglePrecisionEdgeCasesOnRenderedPixels)
{
    struct Row {
        int PW, PH;
        bool OverSize;
        TRect Dest;
    };
    const Row Rows[] = {
        {300, 300, false, Rect(0, 0, 100, 100)},  // 1/3 held slightly above
        {3, 7, true, Rect(0, 0, 42, 99)},         // 100/7 held slightly below
        {1000, 5, false, Rect(0, 0, 0, 0)},       // height 5 x 0.1 -> 0: nothing drawn
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << R.PW << "x" << R.PH);
        TStage<> Stage(10, 10, 100, 100);
        Apply(*Stage.Control, {ssScale, R.OverSize, false, false});
        Stage.Control->Picture()->Assign(SolidBitmap(R.PW, R.PH, PictureRed).get());
        ExpectSolidScene(Stage.Render(), false, R.Dest);
    }
}

// A picture larger than the area is centred and cut evenly: left (218 - 223)
// div 2 + 1 = -1, top (163 - 170) div 2 + 1 = -2; the frame covers its edges.
TEST(PictoraPaint, NormalCentredPictureLargerThanTheAreaIsCutOnBothSides)
{
    TStage<> Stage;
    Apply(*Stage.Control, {ssNormal, false, true, true});
    Stage.Control->Picture()->Assign(MakeBitmap(223, 170, PositionColour).get());
    const TRect Dest = Bounds(-1, -2, 223, 170);
    ExpectScene(Stage.Render(), true, Dest, [&](int X, int Y) { return PositionColour(X - Dest.Left, Y - Dest.Top); });
}

TEST(PictoraPaint, StretchAndNormalStylesPlaceThePicture)
{
    struct Row {
        TSetup Setup;
        int PW, PH;
        TRect Dest;
    };
    const Row Rows[] = {
        {{ssStretchXY, false, true, true}, 100, 50, Rect(1, 1, 219, 164)},
        {{ssStretchXY, false, false, false}, 100, 50, Rect(0, 0, 220, 165)},
        {{ssStretchX, false, true, true}, 100, 50, Rect(1, 57, 219, 107)},
        {{ssStretchX, false, false, true}, 100, 50, Rect(1, 1, 219, 51)},
        {{ssStretchY, false, true, true}, 100, 50, Rect(60, 1, 160, 164)},
        {{ssStretchY, false, false, false}, 100, 50, Rect(0, 0, 100, 165)},
        {{ssNormal, false, false, false}, 100, 50, Rect(0, 0, 100, 50)},
        // Natural-size sides beyond the area run under the frame.
        {{ssStretchY, false, false, true}, 300, 50, Rect(1, 1, 301, 164)},
        {{ssStretchX, false, false, true}, 100, 200, Rect(1, 1, 219, 201)},
        {{ssNormal, true, false, true}, 400, 300, Rect(1, 1, 401, 301)},
        // OverSize matters to ssScale only.
        {{ssStretchY, true, true, false}, 100, 50, Rect(60, 0, 160, 165)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(R.Setup.Style) << " center " << R.Setup.Center << " border "
                                        << R.Setup.Border << " picture " << R.PW << "x" << R.PH);
        TStage<> Stage;
        Apply(*Stage.Control, R.Setup);
        Stage.Control->Picture()->Assign(SolidBitmap(R.PW, R.PH, PictureRed).get());
        ExpectSolidScene(Stage.Render(), R.Setup.Border, R.Dest);
    }
}

TEST(PictoraPaint, EmptyPictureDrawsOnlyFrameAndOutline)
{
    for (bool Border : {false, true}) {
        TStage<> Stage;
        Stage.Control->SetBorder(Border);
        Stage.Control->SetScaleStyle(ssStretchXY);
        ExpectSolidScene(Stage.Render(), Border, Rect(0, 0, 0, 0));
        // A graphic of width 0 is an empty picture too.
        Stage.Control->Picture()->Assign(std::make_unique<TBitmap>().get());
        ExpectSolidScene(Stage.Render(), Border, Rect(0, 0, 0, 0));
    }
}

TEST(PictoraPaint, DesignStateOutlineIsDashedWithoutBorderAndSolidWithIt)
{
    auto EdgeCounts = [](const QImage& Image) {
        int BlackEdge = 0, OtherEdge = 0, BlackInside = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X) {
                const bool Edge = X == 0 || Y == 0 || X == Image.width() - 1 || Y == Image.height() - 1;
                const bool IsBlack = Image.pixel(X, Y) == qRgb(0, 0, 0);
                if (Edge)
                    (IsBlack ? BlackEdge : OtherEdge)++;
                else
                    BlackInside += IsBlack;
            }
        return std::tuple{BlackEdge, OtherEdge, BlackInside};
    };
    const int EdgePixels = 2 * 220 + 2 * 163;

    TStage<> Stage;
    // Outside the design state nothing at all is drawn for an empty picture.
    EXPECT_EQ(EdgeCounts(Stage.Render()), std::tuple(0, EdgePixels, 0));

    Stage.Control->SetDesigning(true);
    const auto [DashBlack, DashOther, DashInside] = EdgeCounts(Stage.Render());
    EXPECT_GT(DashBlack, EdgePixels / 4);
    EXPECT_GT(DashOther, EdgePixels / 10);
    EXPECT_EQ(DashBlack + DashOther, EdgePixels);
    EXPECT_EQ(DashInside, 0);
    // The dashes leave the parent's background between them.
    const QImage Dashed = Stage.Render();
    for (int X = 0; X < 220; ++X)
        EXPECT_TRUE(Dashed.pixel(X, 0) == Black || Dashed.pixel(X, 0) == Background) << X;

    Stage.Control->SetBorder(true);
    EXPECT_EQ(EdgeCounts(Stage.Render()), std::tuple(EdgePixels, 0, 0));

    // The outline comes first: a picture stretched over the whole control
    // covers it.
    Stage.Control->SetBorder(false);
    Stage.Control->SetScaleStyle(ssStretchXY);
    Stage.Control->Picture()->Assign(SolidBitmap(10, 10, PictureRed).get());
    ExpectSolidScene(Stage.Render(), false, Rect(0, 0, 220, 165));
}

// The key colour comes from the scaled picture: the bottom row of a 60-row
// picture drawn 20 rows high is never sampled, so its colour (green) is not
// the key; white, the colour of the scaled bottom-left pixel, is.
TEST(PictoraPaint, TransparentKeysTheScaledBottomLeftColour)
{
    const QRgb Green = qRgb(0, 200, 0);
    auto Pixel = [&](int X, int Y) {
        if (Y == 59)
            return Green;
        if (X < 3 || (X >= 20 && X < 40 && Y >= 20 && Y < 40))
            return White;
        return PictureRed;
    };
    const QRgb Face = ToQRgb(clBtnFace);
    ASSERT_NE(Face, White);
    ASSERT_NE(Face, Background);

    for (bool Border : {false, true}) {
        SCOPED_TRACE(testing::Message() << "border " << Border);
        TStage<> Stage(10, 10, 20 + (Border ? 2 : 0), 20 + (Border ? 2 : 0));
        Stage.Control->SetScaleStyle(ssStretchXY);
        Stage.Control->SetBorder(Border);
        Stage.Control->Picture()->Assign(MakeBitmap(60, 60, Pixel).get());
        const QImage Plain = Stage.Render();
        Stage.Control->SetTransparent(true);
        const QImage Keyed = Stage.Render();

        int Whites = 0, Reds = 0;
        for (int Y = 0; Y < Plain.height(); ++Y)
            for (int X = 0; X < Plain.width(); ++X) {
                const QRgb P = Plain.pixel(X, Y);
                ASSERT_NE(P, Green) << "the bottom row is dropped by the scaling";
                Whites += P == White;
                Reds += P == PictureRed;
                EXPECT_EQ(Keyed.pixel(X, Y), P == White ? Face : P) << X << ", " << Y;
            }
        EXPECT_GT(Whites, 40);
        EXPECT_GT(Reds, 40);
    }
}

// At natural size: only the exact key colour is replaced; near-white stays.
TEST(PictoraPaint, TransparentReplacesExactlyTheKeyColour)
{
    const QRgb NearWhite = qRgb(255, 255, 254);
    auto Pixel = [&](int X, int Y) {
        if (X == 0 && Y == 39)
            return White;
        if ((X + Y) % 3 == 0)
            return White;
        if ((X + Y) % 3 == 1)
            return NearWhite;
        return PositionColour(X, Y);
    };
    TStage<> Stage;
    Stage.Control->SetCenter(true);
    Stage.Control->SetTransparent(true);
    Stage.Control->Picture()->Assign(MakeBitmap(50, 40, Pixel).get());
    const TRect Dest = Bounds(85, 62, 50, 40);
    const QRgb Face = ToQRgb(clBtnFace);
    ExpectScene(Stage.Render(), false, Dest, [&](int X, int Y) {
        const QRgb P = Pixel(X - Dest.Left, Y - Dest.Top);
        return P == White ? Face : P;
    });
}

TEST(PictoraPaint, PaintIgnoresThePropertiesItDoesNotRead)
{
    TStage<> Stage;
    Apply(*Stage.Control, {ssScale, true, true, true});
    Stage.Control->Picture()->Assign(MakeBitmap(37, 23, PositionColour).get());
    const QImage Before = Stage.Render();
    TPictora& C = *Stage.Control;
    C.SetSmoothing(100);
    C.SetQuality(5);
    C.SetOptimize(false);
    C.SetForceGray(true);
    C.SetScaleRatio(25);
    C.SetBlockSmoothing(true);
    C.SetShowProgress(true);
    C.SetAutoSize(false);
    EXPECT_EQ(Stage.Render(), Before);

    // ForceOpaque changes no painted pixel either; it only spares the parent's
    // background beneath the control, which then shows what was there before.
    C.SetForceOpaque(true);
    const QImage Opaque = Stage.Render();
    pictora::TFitInput In;
    In.ControlWidth = 220;
    In.ControlHeight = 165;
    In.PictureWidth = 37;
    In.PictureHeight = 23;
    In.Style = pictora::fsScale;
    In.OverSize = In.Center = In.Border = true;
    const TRect Dest = pictora::FitRect(In);
    ASSERT_GT(Dest.Height(), 100);
    for (int Y = 0; Y < Before.height(); ++Y)
        for (int X = 0; X < Before.width(); ++X)
            if ((X >= Dest.Left && X < Dest.Right && Y >= Dest.Top && Y < Dest.Bottom) || X == 0 || Y == 0 ||
                X == Before.width() - 1 || Y == Before.height() - 1)
                ASSERT_EQ(Opaque.pixel(X, Y), Before.pixel(X, Y)) << X << ", " << Y;
            else
                ASSERT_NE(Opaque.pixel(X, Y), Background) << X << ", " << Y;
}

// The plain path copies whole source pixels: a picture of one-pixel stripes
// reduced into the preview shows only the stripes' two colours, both of them.
TEST(PictoraPaint, ScaledPictureIsDrawnWithoutBlending)
{
    const QRgb Blue = qRgb(20, 40, 220);
    TStage<> Stage;
    Apply(*Stage.Control, {ssScale, false, true, true});
    Stage.Control->Picture()->Assign(MakeBitmap(640, 480, [&](int X, int Y) { return (X + Y) % 2 ? Blue : PictureRed; }).get());
    const QImage Image = Stage.Render();
    const TRect Dest = Rect(1, 1, 218, 164);
    int Reds = 0, Blues = 0;
    for (int Y = Dest.Top; Y < Dest.Bottom; ++Y)
        for (int X = Dest.Left; X < Dest.Right; ++X) {
            const QRgb P = Image.pixel(X, Y);
            ASSERT_TRUE(P == PictureRed || P == Blue) << X << ", " << Y << ": " << std::hex << P;
            (P == Blue ? Blues : Reds)++;
        }
    EXPECT_GT(Reds, 1000);
    EXPECT_GT(Blues, 1000);
}

// A control too small for its border leaves no area (or a negative one) for
// the picture: in every style only the frame shows, and nothing fails.
TEST(PictoraPaint, ControlsTooSmallForTheBorderShowOnlyTheFrame)
{
    for (int Size : {1, 2}) {
        for (auto Style : {ssNormal, ssScale, ssStretchXY, ssStretchX, ssStretchY}) {
            for (bool Transparent : {false, true}) {
                SCOPED_TRACE(testing::Message() << Size << " px, style " << int(Style) << " transparent " << Transparent);
                TStage<> Stage(10, 10, Size, Size);
                Apply(*Stage.Control, {Style, true, true, true});
                Stage.Control->SetTransparent(Transparent);
                Stage.Control->Picture()->Assign(SolidBitmap(5, 3, PictureRed).get());
                ExpectSolidScene(Stage.Render(), true, Rect(0, 0, 0, 0));
            }
        }
    }
    // Three pixels leave one inside the frame: natural size shows the
    // picture's top-left pixel there.
    TStage<> Stage(10, 10, 3, 3);
    Apply(*Stage.Control, {ssNormal, false, false, true});
    Stage.Control->Picture()->Assign(MakeBitmap(5, 3, PositionColour).get());
    ExpectScene(Stage.Render(), true, Rect(1, 1, 2, 2), [](int, int) { return PositionColour(0, 0); });
}

// With SmoothScaling a reduced picture shows the mean of the pixels each
// screen pixel covers: one-pixel stripes become their mixture; a change of
// the pixels is drawn anew; 100 % and above stay exact.
TEST(PictoraPaint, SmoothScalingAveragesReductionsAndKeepsSquares)
{
    TStage<> Stage;
    Apply(*Stage.Control, {ssScale, false, true, true});
    EXPECT_FALSE(Stage.Control->SmoothScaling());
    Stage.Control->SetSmoothScaling(true);
    Stage.Control->Picture()->Assign(
        MakeBitmap(880, 660, [](int X, int Y) { return (X + Y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }).get());
    QImage Image = Stage.Render();
    for (int Y = 10; Y < 150; Y += 17)
        for (int X = 10; X < 200; X += 13)
            ASSERT_NEAR(qGreen(Image.pixel(X, Y)), 127.5, 3) << X << ", " << Y;

    // The pixels change in place: the next paint shows the change.
    Stage.Control->AdjustBrightness(60);
    Stage.Flush();
    Image = Stage.Render();
    EXPECT_GT(qGreen(Image.pixel(100, 80)), 140);

    // Enlarged: every pixel of the picture is one of its own colours.
    Stage.Control->SetOverSize(true);
    Stage.Control->Picture()->Assign(
        MakeBitmap(22, 11, [](int X, int Y) { return (X + Y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }).get());
    Image = Stage.Render();
    // 9.9 times: 217 x 108, centred in the 218 x 163 area.
    for (int Y = 30; Y < 135; ++Y)
        for (int X = 2; X < 217; ++X)
            ASSERT_TRUE(Image.pixel(X, Y) == qRgb(0, 0, 0) || Image.pixel(X, Y) == qRgb(255, 255, 255)) << X << ", " << Y;
}

// A transparent picture (left half alpha 0, stored green; right half opaque
// red) shows the checkerboard through its transparent pixels, anchored at
// its corner, and its colour where it is opaque, plain or smoothly reduced.
// Without the checkerboard its colour is drawn as stored.
TEST(PictoraPaint, TransparentPixelsShowTheCheckerboard)
{
    const QRgb StoredGreen = qRgb(0, 200, 0);
    QImage Picture(64, 32, QImage::Format_ARGB32);
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 64; ++X)
            Picture.setPixel(X, Y, X < 32 ? qRgba(0, 200, 0, 0) : PictureRed);
    const auto Checks = [](int X, int Y) {
        return (X / CheckerboardSquare + Y / CheckerboardSquare) % 2 ? CheckerboardDark : CheckerboardLight;
    };
    struct TRow {
        const char* Name;
        int Width, Height;  // of the control, which shows the picture from (0, 0)
        TScaleStyle Style;
        bool Smooth, Checkerboard;
        int Scale;  // picture pixels per control pixel
    };
    const TRow Rows[] = {
        {"plain", 220, 165, ssNormal, false, true, 1},
        {"reduced smoothly", 32, 16, ssScale, true, true, 2},
        {"reduced plainly", 32, 16, ssStretchXY, false, true, 2},
        {"checkerboard off", 220, 165, ssNormal, false, false, 1},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TStage<> Stage(10, 10, Row.Width, Row.Height);
        Apply(*Stage.Control, {Row.Style, false, false, false});
        Stage.Control->SetSmoothScaling(Row.Smooth);
        Stage.Control->SetCheckerboard(Row.Checkerboard);
        Stage.Control->Picture()->Bitmap()->FromQImage(Picture);
        Stage.Flush();
        const int Shown = 64 / Row.Scale;
        // The column where the halves meet may mix them when reduced.
        const int Seam = Shown / 2;
        const QImage Image = Stage.Render();
        ExpectScene(Image, false, Rect(0, 0, Shown, 32 / Row.Scale), [&](int X, int Y) {
            if (X == Seam - 1 || X == Seam)
                return Image.pixel(X, Y);
            if (X > Seam)
                return PictureRed;
            return Row.Checkerboard ? Checks(X, Y) : StoredGreen;
        });
    }
}
