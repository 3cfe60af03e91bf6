// Quarter and half turns of the control's picture against Qt's own rotation,
// over odd, one-pixel-wide and wide sizes with one thread and with all; runs
// of turns and flips against the single upright turn their composition names.
#include "control/Pictora.h"
#include "control/PictoraEffect.h"
#include "platform/Orientation.h"
#include "platform/Parallel.h"

#include "support/PicturePatterns.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <vector>

using namespace pictora;

namespace {

QImage Pattern(int W, int H) { return testsupport::MovedPixelsPattern(W, H); }

QImage Effected(const QImage& Source, const std::vector<TEffect>& Effects)
{
    TPictora Control(nullptr);
    TBitmap Bitmap;
    Bitmap.FromQImage(Source);
    Control.Picture()->SetBitmap(&Bitmap);
    for (TEffect E : Effects)
        ApplyEffect(Control, E);
    return Control.Picture()->Bitmap()->Image();
}

}  // namespace

TEST(Rotation, TurnsMatchQtRotation)
{
    const struct {
        TEffect Effect;
        qreal Degrees;  // clockwise, as QTransform turns on a screen
    } Turns[] = {{TEffect::RotateLeft, 270}, {TEffect::RotateRight, 90}, {TEffect::Rotate180, 180}};
    const int Saved = ParallelThreadCount();
    for (int Threads : {1, 2, Saved})
        for (auto [W, H] : {std::pair(1, 1), std::pair(1, 37), std::pair(37, 1), std::pair(7, 3), std::pair(33, 65),
                            std::pair(301, 257), std::pair(2051, 5)})
            for (const auto& T : Turns) {
                SetParallelThreadCount(Threads);
                SCOPED_TRACE(testing::Message() << Threads << " threads, " << W << " x " << H << ", " << T.Degrees);
                const QImage Source = Pattern(W, H);
                const QImage Expected =
                    Source.transformed(QTransform().rotate(T.Degrees)).convertToFormat(QImage::Format_RGB32);
                const QImage Turned = Effected(Source, {T.Effect});
                ASSERT_EQ(Turned.size(), Expected.size());
                EXPECT_EQ(Turned, Expected);
            }
    SetParallelThreadCount(Saved);
}

// The window's history and the lossless save take a run of geometric effects
// as the one upright turn GeometryOfEffects names.
TEST(Rotation, RunsOfTurnsAndFlipsComposeIntoOneTurn)
{
    using E = TEffect;
    const struct {
        std::vector<TEffect> Effects;
        int Geometry;
    } Cases[] = {
        {{}, 1},
        {{E::RotateRight}, 6},
        {{E::RotateLeft}, 8},
        {{E::Rotate180}, 3},
        {{E::FlipHorizontal}, 2},
        {{E::FlipVertical}, 4},
        {{E::RotateLeft, E::RotateRight}, 1},
        {{E::RotateRight, E::RotateRight}, 3},
        {{E::FlipHorizontal, E::FlipVertical}, 3},
        {{E::RotateRight, E::FlipHorizontal}, 5},
        {{E::FlipHorizontal, E::RotateRight}, 7},
        {{E::RotateLeft, E::FlipVertical, E::RotateLeft, E::FlipHorizontal}, 3},
        {{E::RotateLeft, E::Invert}, 0},
        {{E::Gray}, 0},
    };
    const QImage Source = Pattern(13, 6);
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "case of " << C.Effects.size() << " effects, geometry " << C.Geometry);
        EXPECT_EQ(GeometryOfEffects(C.Effects), C.Geometry);
        if (C.Geometry == 0)
            continue;
        QImage Expected = Source.copy();
        OrientImage(Expected, C.Geometry);
        EXPECT_EQ(Effected(Source, C.Effects), Expected);
    }
}

TEST(Rotation, PictureWithoutPixelsStaysAsItIs)
{
    TPictora Control(nullptr);
    for (TEffect E : {TEffect::RotateLeft, TEffect::RotateRight, TEffect::Rotate180})
        ApplyEffect(Control, E);
    EXPECT_EQ(Control.Picture()->Width(), 0);
}
