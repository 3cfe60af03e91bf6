// Zoom and pan arithmetic: the steps, the point under the pointer staying
// there, clamping, and the part of the picture a view shows.
#include "control/ZoomGeometry.h"

#include <gtest/gtest.h>

using namespace pictora;

TEST(ZoomGeometry, StepsGoThroughTheTableAndStopAtTheEnds)
{
    const struct {
        double From;
        int Direction;
        double To;
    } Cases[] = {
        {1.0, 1, 1.5},         {1.0, -1, 2.0 / 3},    {1.5, 1, 2.0},      {4.0, 1, 8.0},
        {16.0, 1, 16.0},       {1.0 / 16, -1, 1.0 / 16}, {1.0 / 16, 1, 1.0 / 12}, {0.3, 1, 1.0 / 3},
        {0.3, -1, 0.25},       {0.5004, 1, 2.0 / 3},  {0.5004, -1, 1.0 / 3}, {100.0, -1, 16.0},
        {0.01, 1, 1.0 / 16},
    };
    for (const auto& C : Cases)
        EXPECT_DOUBLE_EQ(ZoomStep(C.From, C.Direction), C.To) << C.From << " " << C.Direction;
    EXPECT_EQ(ZoomSteps().size(), 15u);
}

// Zooming about a point keeps the picture point under it, whatever the step,
// the place of the pointer or the view before.
TEST(ZoomGeometry, ThePointUnderThePointerStaysThere)
{
    const QSizeF Area(800, 600);
    const QPointF Anchors[] = {{0, 0}, {400, 300}, {799, 599}, {13.5, 577.25}, {650, 20}};
    const TZoomView Views[] = {{1.0, {3000, 2000}}, {0.125, {1500, 900}}, {16.0, {10.5, 7.25}}, {2.0 / 3, {0, 0}}};
    for (const TZoomView& View : Views)
        for (const QPointF& Anchor : Anchors)
            for (int Direction : {1, -1}) {
                const double NewScale = ZoomStep(View.Scale, Direction);
                const TZoomView After = ZoomAbout(View, Area, NewScale, Anchor);
                EXPECT_DOUBLE_EQ(After.Scale, NewScale);
                const QPointF Before = PicturePointAt(View, Area, Anchor);
                const QPointF Now = PicturePointAt(After, Area, Anchor);
                EXPECT_NEAR(Now.x(), Before.x(), 1e-9) << View.Scale << " " << Anchor.x();
                EXPECT_NEAR(Now.y(), Before.y(), 1e-9) << View.Scale << " " << Anchor.y();
            }
}

TEST(ZoomGeometry, PanningMovesThePictureWithThePointer)
{
    const TZoomView View{2.0, {100, 100}};
    const TZoomView After = Panned(View, QPointF(40, -10));
    EXPECT_EQ(After.Centre, QPointF(80, 105));
    EXPECT_EQ(PicturePointAt(After, QSizeF(200, 200), QPointF(140, 90)),
              PicturePointAt(View, QSizeF(200, 200), QPointF(100, 100)));
}

TEST(ZoomGeometry, ClampingKeepsTheAreaCoveredOrThePictureCentred)
{
    const QSizeF Area(400, 300), Picture(1000, 100);
    // 100 %: wider than the area (kept covering it), lower than it (centred).
    EXPECT_EQ(Clamped({1.0, {-50, 70}}, Area, Picture).Centre, QPointF(200, 50));
    EXPECT_EQ(Clamped({1.0, {990, 0}}, Area, Picture).Centre, QPointF(800, 50));
    EXPECT_EQ(Clamped({1.0, {500, 50}}, Area, Picture).Centre, QPointF(500, 50));
    // 400 %: both larger.
    EXPECT_EQ(Clamped({4.0, {0, 0}}, Area, Picture).Centre, QPointF(50, 37.5));
    // 25 %: both smaller, centred.
    EXPECT_EQ(Clamped({0.25, {0, 0}}, Area, Picture).Centre, QPointF(500, 50));
}

TEST(ZoomGeometry, VisiblePartMapsTheAreaToThePicture)
{
    const struct {
        TZoomView View;
        QSize Area, Picture;
        QRectF Region;
        QRect Dest;
    } Cases[] = {
        // 100 %, centred on a large picture: the area's size from the middle.
        {{1.0, {500, 400}}, {200, 100}, {1000, 800}, {400, 350, 200, 100}, {0, 0, 200, 100}},
        // 50 % of a small picture: all of it, centred.
        {{0.5, {50, 40}}, {200, 100}, {100, 80}, {0, 0, 100, 80}, {75, 30, 50, 40}},
        // 400 % near the top-left corner.
        {{4.0, {25, 12.5}}, {200, 100}, {1000, 800}, {0, 0, 50, 25}, {0, 0, 200, 100}},
        // 200 %, wide: height all of it, width a part.
        {{2.0, {100, 10}}, {100, 100}, {400, 20}, {75, 0, 50, 20}, {0, 30, 100, 40}},
    };
    for (const auto& C : Cases) {
        const TViewPart Part = VisiblePart(C.View, C.Area, C.Picture);
        EXPECT_EQ(Part.Dest, C.Dest);
        EXPECT_NEAR(Part.Region.left(), C.Region.left(), 1e-9);
        EXPECT_NEAR(Part.Region.top(), C.Region.top(), 1e-9);
        EXPECT_NEAR(Part.Region.width(), C.Region.width(), 1e-9);
        EXPECT_NEAR(Part.Region.height(), C.Region.height(), 1e-9);
    }
    EXPECT_TRUE(VisiblePart({1.0, {0, 0}}, {100, 100}, {0, 0}).Dest.isEmpty());
}
