// Turning pictures upright: every orientation on odd sizes against Qt's own
// mirror and rotation, in place and into a given image, with one thread and
// with all; bands of rows turned while decoding against the whole-picture
// turn.
#include "platform/Orientation.h"
#include "platform/Parallel.h"

#include "support/PicturePatterns.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace pictora;

namespace {

QImage Pattern(int W, int H) { return testsupport::MovedPixelsPattern(W, H); }

// The upright picture as Qt makes it.
QImage Model(const QImage& S, int Orientation)
{
    const QImage Cw = S.transformed(QTransform().rotate(90));
    const QImage Ccw = S.transformed(QTransform().rotate(270));
    switch (Orientation) {
    case 2: return S.mirrored(true, false);
    case 3: return S.mirrored(true, true);
    case 4: return S.mirrored(false, true);
    case 5: return Cw.mirrored(true, false);
    case 6: return Cw;
    case 7: return Ccw.mirrored(true, false);
    case 8: return Ccw;
    default: return S;
    }
}

}  // namespace

TEST(Orientation, EveryOrientationMatchesQt)
{
    const int Saved = ParallelThreadCount();
    for (int Threads : {1, Saved}) {
        SetParallelThreadCount(Threads);
        for (auto [W, H] : {std::pair(1, 1), std::pair(7, 3), std::pair(33, 65), std::pair(130, 67), std::pair(301, 257)})
            for (int O = 0; O <= 9; ++O) {
                SCOPED_TRACE(testing::Message() << Threads << " threads, " << W << " x " << H << ", " << O);
                const QImage S = Pattern(W, H);
                QImage Image = S.copy();
                OrientImage(Image, O);
                const QImage Expected = Model(S, O).convertToFormat(QImage::Format_RGB32);
                ASSERT_EQ(Image.size(), Expected.size());
                EXPECT_EQ(Image, Expected);
                // Into an image the caller made: the sideways turns only.
                QImage Into(H, W, QImage::Format_RGB32);
                Into.fill(0);
                ASSERT_EQ(OrientImageInto(S, Into, O), OrientationSwapsSides(O));
                if (OrientationSwapsSides(O))
                    EXPECT_EQ(Into, Expected);
            }
    }
    SetParallelThreadCount(Saved);
}

// Bands of stored rows put in their upright places, as a decoder does, give
// the picture OrientImage makes, whatever the band height (partial blocks of
// 4 x 4 pixels at both edges included).
TEST(Orientation, ScatteredBandsMatchOrientImage)
{
    // 61 x 36 turned sideways has 16-byte aligned rows: the streamed stores.
    for (auto [W, H] : {std::pair(1, 1), std::pair(7, 3), std::pair(37, 21), std::pair(61, 36), std::pair(130, 67)})
        for (int Band : {1, 3, 8, 16, 32})
            for (int O = 0; O <= 9; ++O) {
                SCOPED_TRACE(testing::Message() << W << " x " << H << ", bands of " << Band << ", " << O);
                const QImage S = Pattern(W, H);
                QImage Expected = S.copy();
                OrientImage(Expected, O);
                QImage Image(UprightSize(S.size(), O), QImage::Format_RGB32);
                Image.fill(0);
                const TUprightTarget Target{Image.bits(), Image.bytesPerLine(), W, H, O};
                std::vector<uint32_t> Rows(size_t(W) * Band);
                for (int Top = 0; Top < H; Top += Band) {
                    const int Count = std::min(Band, H - Top);
                    for (int J = 0; J < Count; ++J)
                        std::memcpy(&Rows[size_t(J) * W], S.constScanLine(Top + J), size_t(W) * 4);
                    ScatterOrientedRows(Target, Rows.data(), Top, Count);
                }
                EXPECT_EQ(Image, Expected);
            }
}

// Two upright turns in a row are the one ComposeOrientations names.
TEST(Orientation, CompositionIsOneTurn)
{
    const QImage S = Pattern(7, 3);
    for (int First = 1; First <= 8; ++First)
        for (int Then = 1; Then <= 8; ++Then) {
            SCOPED_TRACE(testing::Message() << First << " then " << Then);
            QImage Twice = S.copy();
            OrientImage(Twice, First);
            OrientImage(Twice, Then);
            QImage Once = S.copy();
            OrientImage(Once, ComposeOrientations(First, Then));
            EXPECT_EQ(Once, Twice);
        }
}
