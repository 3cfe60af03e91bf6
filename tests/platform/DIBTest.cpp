/*
 * Checks the Windows-style bitmap calls GetObject, GetDIBits and SetDIBits on a TBitmap:
 * describing the bitmap, completing a header, and copying rows to and from bottom-up buffers of 24
 * or 32 bits per pixel. Paint fills a bitmap whose colour at each pixel PatternAt can recompute,
 * so any copied byte can be checked against the pixel it came from. Header24 builds the header a
 * test asks for, and RowLength gives the padded row size the buffers are laid out with. Later
 * tests compare whole, row-by-row and threaded transfers, and check that unsupported requests
 * return 0.
 */
#include "platform/DIB.h"
#include "platform/Graphics.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pictora;

namespace {

// A bitmap whose pixel (x, y) has a colour computed from x and y.
QRgb PatternAt(int x, int y) { return qRgb((x * 37 + y) & 255, (y * 11 + 3 * x) & 255, (x ^ y) & 255); }

// Sets the size first, then writes every pixel through ImageForWriting, so each pixel holds
// PatternAt(x, y).
void Paint(TBitmap& B, int W, int H)
{
    B.SetWidth(W);
    B.SetHeight(H);
    QImage& Img = B.ImageForWriting();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Img.setPixel(x, y, PatternAt(x, y));
}

// biSize 40, one plane, BI_RGB and a positive height, which means rows are stored bottom-up;
// biSizeImage is left 0 so a call must fill it in.
BITMAPINFO Header24(int W, int H, int Bits = 24)
{
    BITMAPINFO I{};
    I.bmiHeader = {40, W, H, 1, uint16_t(Bits), BI_RGB, 0, 0, 0, 0, 0};
    return I;
}

// Rows are padded to a multiple of 4 bytes: for W = 5 at 24 bits, 120 + 31 = 151 bits, / 32 = 4
// words, * 4 = 16 bytes.
int64_t RowLength(int W, int Bits) { return (int64_t(W) * Bits + 31) / 32 * 4; }

}  // namespace

TEST(DIB, GetObjectDescribesA32BitBitmap)
{
    TBitmap B;
    B.SetWidth(7);
    B.SetHeight(3);
    BITMAP Info{};
    // Answers the number of bytes written, and 32 bits per pixel whatever the bitmap was made
    // from.
    EXPECT_EQ(GetObject(B.Handle(), sizeof(Info), &Info), int(sizeof(BITMAP)));
    EXPECT_EQ(Info.bmWidth, 7);
    EXPECT_EQ(Info.bmHeight, 3);
    EXPECT_EQ(Info.bmPlanes, 1);
    EXPECT_EQ(Info.bmBitsPixel, 32);
    // A null handle or a buffer one byte too small both give 0.
    EXPECT_EQ(GetObject(nullptr, sizeof(Info), &Info), 0);
    EXPECT_EQ(GetObject(B.Handle(), sizeof(Info) - 1, &Info), 0);
}

TEST(DIB, HeaderCompletionWithoutBits)
{
    TBitmap B;
    Paint(B, 5, 4);
    BITMAPINFO I = Header24(5, 4);
    const BITMAPINFO Before = I;
    // With no bits buffer only the header is completed: 16 bytes per row times 4 rows gives
    // biSizeImage 64.
    EXPECT_NE(GetDIBits(B.Handle(), 0, 1, nullptr, &I, DIB_RGB_COLORS), 0);
    EXPECT_EQ(I.bmiHeader.biBitCount, 24);
    EXPECT_EQ(I.bmiHeader.biWidth, Before.bmiHeader.biWidth);
    EXPECT_EQ(I.bmiHeader.biSizeImage, uint32_t(16 * 4));
    // A header that has only biSize set takes the bitmap's own width, height and 32 bits.
    BITMAPINFO Zero{};
    Zero.bmiHeader.biSize = 40;
    EXPECT_NE(GetDIBits(B.Handle(), 0, 1, nullptr, &Zero, DIB_RGB_COLORS), 0);
    EXPECT_EQ(Zero.bmiHeader.biWidth, 5);
    EXPECT_EQ(Zero.bmiHeader.biHeight, 4);
    EXPECT_EQ(Zero.bmiHeader.biBitCount, 32);
}

// Rows counted from the bottom, blue-green-red, zero padding; rows past the
// top are skipped; the count of rows copied is returned.
TEST(DIB, GetDIBitsRowsFromTheBottom)
{
    for (int Bits : {24, 32}) {
        for (int W : {1, 2, 3, 4, 5, 37}) {
            const int H = 6;
            TBitmap B;
            Paint(B, W, H);
            BITMAPINFO I = Header24(W, H, Bits);
            const int64_t Row = RowLength(W, Bits);
            // Room for 4 rows, filled with 0x5A so any byte the call does not write stays
            // recognisable.
            std::vector<uint8_t> Buf(size_t(Row * 4), 0x5A);
            EXPECT_EQ(GetDIBits(B.Handle(), 3, 4, Buf.data(), &I, DIB_RGB_COLORS), 3);  // rows 3..5 exist
            for (int r = 0; r < 3; ++r) {
                const int y = H - 1 - (3 + r);
                const uint8_t* P = Buf.data() + r * Row;
                for (int x = 0; x < W; ++x) {
                    const QRgb C = PatternAt(x, y);
                    const uint8_t* Px = P + x * (Bits / 8);
                    ASSERT_EQ(Px[0], qBlue(C));
                    ASSERT_EQ(Px[1], qGreen(C));
                    ASSERT_EQ(Px[2], qRed(C));
                    if (Bits == 32)
                        ASSERT_EQ(Px[3], 0);
                }
                // Bytes from W * Bits / 8 up to Row are padding: for W = 5 at 24 bits that is byte
                // 15 only.
                for (int64_t k = int64_t(W) * Bits / 8; k < Row; ++k)
                    ASSERT_EQ(P[k], 0) << "padding";
            }
            for (int64_t k = 3 * Row; k < 4 * Row; ++k)
                ASSERT_EQ(Buf[size_t(k)], 0x5A) << "row past the top written";
            // A start line equal to the height copies nothing.
            EXPECT_EQ(GetDIBits(B.Handle(), 6, 1, Buf.data(), &I, DIB_RGB_COLORS), 0);
        }
    }
}

TEST(DIB, SetDIBitsWritesRowsWithoutChangeNotificationAndOnlyThisBitmap)
{
    TBitmap A;
    Paint(A, 5, 3);
    TBitmap B;
    B.Assign(&A);  // shares A's image until written
    int Changes = 0;
    B.SetOnChange([&](TObject*) { ++Changes; });
    BITMAPINFO I = Header24(5, 3);
    std::vector<uint8_t> Row(16, 0xEE);
    for (int x = 0; x < 5; ++x) {
        Row[3 * x] = 10;
        Row[3 * x + 1] = 20;
        Row[3 * x + 2] = uint8_t(30 + x);
    }
    EXPECT_EQ(SetDIBits(B.Handle(), 2, 5, Row.data(), &I, DIB_RGB_COLORS), 1);  // only the top row exists
    EXPECT_EQ(Changes, 0);
    // The buffer holds blue, green, red, so x = 4 becomes red 34, green 20, blue 10.
    EXPECT_EQ(B.Image().pixel(4, 0), qRgb(34, 20, 10));
    EXPECT_EQ(B.Image().pixel(4, 1), PatternAt(4, 1));
    EXPECT_EQ(A.Image().pixel(4, 0), PatternAt(4, 0));  // the source is unchanged
    // Written pixels are made fully opaque.
    EXPECT_EQ(qAlpha(B.Image().pixel(0, 0)), 255);
}

// Transfers big enough to be split across threads give the same bytes as a
// row-by-row transfer.
TEST(DIB, LargeTransfersMatchRowByRow)
{
    // W = 1001 gives 3003 pixel bytes padded to 3004, so padding lies between every pair of rows.
    const int W = 1001, H = 700;
    TBitmap B;
    Paint(B, W, H);
    BITMAPINFO I = Header24(W, H);
    const int64_t Row = RowLength(W, 24);
    std::vector<uint8_t> Whole(size_t(Row * H)), ByRow(size_t(Row * H));
    {
        EXPECT_EQ(GetDIBits(B.Handle(), 0, H, Whole.data(), &I, DIB_RGB_COLORS), H);
        for (int r = 0; r < H; ++r)
            GetDIBits(B.Handle(), r, 1, ByRow.data() + r * Row, &I, DIB_RGB_COLORS);
        EXPECT_EQ(Whole, ByRow);
        for (auto& V : Whole)
            V = uint8_t(V * 3 + 1);
        TBitmap C;
        C.SetWidth(W);
        C.SetHeight(H);
        EXPECT_EQ(SetDIBits(C.Handle(), 0, H, Whole.data(), &I, DIB_RGB_COLORS), H);
        std::vector<uint8_t> Back(Whole.size());
        GetDIBits(C.Handle(), 0, H, Back.data(), &I, DIB_RGB_COLORS);
        // Only the first W * 3 bytes of each row are compared.
        for (int r = 0; r < H; ++r)  // padding is not pixel data
            ASSERT_EQ(std::memcmp(Back.data() + r * Row, Whole.data() + r * Row, size_t(W) * 3), 0);
    }
}

// Pieces transferred from worker threads after Handle(), as a pixel kernel
// may do: no detach or shared state is touched from the workers.
TEST(DIB, ConcurrentPieceTransfers)
{
    const int W = 640, H = 480;
    TBitmap B;
    Paint(B, W, H);
    BITMAPINFO I = Header24(W, H);
    const int64_t Row = RowLength(W, 24);
    std::vector<uint8_t> Buf(size_t(Row * H));
    HBITMAP Handle = B.Handle();
    // Each worker copies its own rows [b, e); scan line b starts at byte b * Row, so no two pieces
    // overlap in the buffer.
    pictora::ParallelFor(H, 1, [&](int64_t b, int64_t e) {
        GetDIBits(Handle, uint32_t(b), uint32_t(e - b), Buf.data() + b * Row, &I, DIB_RGB_COLORS);
    });
    for (auto& V : Buf)
        V = uint8_t(~V);
    pictora::ParallelFor(H, 1, [&](int64_t b, int64_t e) {
        SetDIBits(Handle, uint32_t(b), uint32_t(e - b), Buf.data() + b * Row, &I, DIB_RGB_COLORS);
    });
    for (int y : {0, 123, H - 1})
        for (int x : {0, 77, W - 1})
            EXPECT_EQ(B.Image().pixel(x, y), (~PatternAt(x, y) & 0xFFFFFF) | 0xFF000000);
}

TEST(DIB, RefusesFormatsItDoesNotConvert)
{
    TBitmap B;
    Paint(B, 4, 4);
    std::vector<uint8_t> Buf(256);
    // 8 bits per pixel is refused.
    BITMAPINFO I = Header24(4, 4, 8);
    EXPECT_EQ(GetDIBits(B.Handle(), 0, 4, Buf.data(), &I, DIB_RGB_COLORS), 0);
    // A width that differs from the bitmap's 4 is refused.
    I = Header24(5, 4);  // another width
    EXPECT_EQ(GetDIBits(B.Handle(), 0, 4, Buf.data(), &I, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(nullptr, 0, 4, Buf.data(), &I, DIB_RGB_COLORS), 0);
    TBitmap Empty;
    I = Header24(0, 0);
    // A bitmap of 0 x 0 has no rows to copy.
    EXPECT_EQ(GetDIBits(Empty.Handle(), 0, 1, Buf.data(), &I, DIB_RGB_COLORS), 0);
}
