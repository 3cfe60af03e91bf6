/*
 * Tests TBitmap sizing, change notification, copying, size limits and QImage conversion. Width and
 * height are set separately, and pixels exist only once both are nonzero, starting white. Assign
 * and Clone give bitmaps whose later drawing stays apart. Requests that are too large throw
 * EOutOfMemory and leave the bitmap unchanged. FromQImage always yields RGB32 and turns a colour
 * table into a palette.
 */
#include "platform/Graphics.h"

#include <gtest/gtest.h>

using namespace pictora;

namespace {
// An image with no pixels counts as all white; an RGB32 white pixel reads as 0xFFFFFFFF because
// its alpha is always opaque.
bool AllWhite(const QImage& I)
{
    for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x)
            if (I.pixel(x, y) != 0xFFFFFFFFu)
                return false;
    return true;
}
}  // namespace

TEST(Bitmap, WidthThenHeightGivesAWhiteBitmap)
{
    TBitmap B;
    EXPECT_TRUE(B.Empty());
    B.SetWidth(12);
    EXPECT_EQ(B.Width(), 12);  // remembered while the height is 0
    EXPECT_EQ(B.Height(), 0);
    EXPECT_TRUE(B.Image().isNull());
    B.SetHeight(5);
    ASSERT_EQ(B.Image().size(), QSize(12, 5));
    EXPECT_EQ(B.Image().format(), QImage::Format_RGB32);
    EXPECT_TRUE(AllWhite(B.Image()));
}

TEST(Bitmap, ResizeKeepsTheOverlapAndFillsNewAreaWhite)
{
    TBitmap B;
    B.SetWidth(4);
    B.SetHeight(3);
    B.ImageForWriting().fill(qRgb(1, 2, 3));
    // Going from 4 x 3 to 6 x 2, columns 0 to 3 keep the fill, columns 4 and 5 are new and white,
    // and row 2 is dropped.
    B.SetWidth(6);
    B.SetHeight(2);
    ASSERT_EQ(B.Image().size(), QSize(6, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(B.Image().pixel(x, y), x < 4 ? qRgb(1, 2, 3) : qRgb(255, 255, 255)) << x << "," << y;
}

TEST(Bitmap, ChangeNotificationForSizeAssignmentAndInterop)
{
    TBitmap B;
    int Changes = 0;
    B.SetOnChange([&](TObject* Sender) {
        EXPECT_EQ(Sender, &B);
        ++Changes;
    });
    B.SetWidth(3);
    B.SetWidth(3);  // unchanged: no notification
    B.SetHeight(3);
    // Two notifications: one for the first width and one for the height; the repeated width adds
    // none.
    EXPECT_EQ(Changes, 2);
    TBitmap Other;
    B.Assign(&Other);
    // Assigning an empty bitmap still notifies once.
    EXPECT_EQ(Changes, 3);
    B.FromQImage(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(Changes, 4);
}

TEST(Bitmap, AssignmentCopiesAndHandleMakesTheImageOwn)
{
    TBitmap A;
    A.SetWidth(3);
    A.SetHeight(3);
    TBitmap B;
    B.Assign(&A);
    EXPECT_EQ(B.Width(), 3);
    // After Handle, writing to B leaves A's pixel white, and A's red fill never reaches B, while a
    // clone taken afterwards does see the red.
    B.Handle();
    B.ImageForWriting().setPixel(0, 0, qRgb(9, 9, 9));
    EXPECT_EQ(A.Image().pixel(0, 0), qRgb(255, 255, 255));
    A.Canvas()->Brush()->SetColor(clRed);
    A.Canvas()->FillRect(Rect(0, 0, 3, 3));
    EXPECT_EQ(B.Image().pixel(1, 1), qRgb(255, 255, 255));
    auto C = A.Clone();
    EXPECT_EQ(static_cast<TBitmap*>(C.get())->Image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(B.Handle(), &B);
    TIcon Icon;
    EXPECT_THROW(B.Assign(&Icon), EConvertError);
}

TEST(Bitmap, RefusesOversizeBeforeAllocatingAndStaysUnchanged)
{
    TBitmap B;
    B.SetWidth(70000);
    EXPECT_THROW(B.SetHeight(70000), EOutOfMemory);  // 19.6 GB of 32-bit pixels
    EXPECT_EQ(B.Height(), 0);
    EXPECT_EQ(B.Width(), 70000);
    B.SetWidth(10);
    B.SetHeight(10);
    // 16385 x 16384 x 4 bytes is 1,073,807,360, just over 2^30.
    EXPECT_THROW(B.SetSize(16385, 16384), EOutOfMemory);  // just over 1 GiB
    EXPECT_EQ(B.Image().size(), QSize(10, 10));
    // Each side is bounded even while the other is 0: a 2^31 - 1 wide empty
    // bitmap is no picture.
    TBitmap E;
    EXPECT_THROW(E.SetWidth(INT32_MAX), EOutOfMemory);
    EXPECT_EQ(E.Width(), 0);
    // MaxBitmapBytes / 4 is one row of 4-byte pixels at the limit; one pixel wider is refused.
    EXPECT_NO_THROW(E.SetWidth(int(MaxBitmapBytes / 4)));
    EXPECT_THROW(E.SetWidth(int(MaxBitmapBytes / 4) + 1), EOutOfMemory);
}

TEST(Bitmap, QImageInterop)
{
    QImage Src(3, 2, QImage::Format_RGB888);
    Src.fill(QColor(10, 20, 30));
    TBitmap B;
    B.FromQImage(Src);
    EXPECT_EQ(B.Width(), 3);
    EXPECT_EQ(B.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(B.ToQImage().pixel(2, 1), qRgb(10, 20, 30));
    QImage Indexed(2, 2, QImage::Format_Indexed8);
    Indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    Indexed.fill(1);
    // Index 1 resolves through the table to (4, 5, 6), and the two entries are kept as the
    // palette.
    B.FromQImage(Indexed);
    ASSERT_NE(B.Palette(), nullptr);
    EXPECT_EQ(B.Palette()->Entries.size(), 2);
    EXPECT_EQ(B.Image().pixel(0, 0), qRgb(4, 5, 6));
    B.FromQImage(QImage());
    EXPECT_TRUE(B.Empty());
}
