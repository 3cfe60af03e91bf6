// The effects and adjustments, made in the bitmap's own 32-bit pixels,
// against the load / change / write-back cycle of the working buffer they
// replace: the same bytes (the fourth byte included), the same buffer
// description afterwards, over sizes that cut the pieces in every way.
#include "pixels/Adjustments.h"
#include "pixels/Effects.h"
#include "pixels/RowKernels.h"
#include "pixels/WorkingBuffer.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace pictora;

namespace {

// A bitmap of random bytes, the fourth byte of each pixel included: a cycle
// writes 0xFF there, so a path that skipped a pixel would show.
void FillRandom(TBitmap& Bitmap, int Width, int Height, uint32_t Seed)
{
    Bitmap.SetSize(Width, Height);
    uint8_t* Bits = Bitmap.PixelsForWriting();
    std::mt19937 Random(Seed);
    for (int64_t I = 0; I < int64_t(Width) * Height * 4; ++I)
        Bits[I] = uint8_t(Random());
}

std::vector<uint8_t> Bytes(const TBitmap& Bitmap)
{
    const uint8_t* Bits = Bitmap.Image().constBits();
    return {Bits, Bits + Bitmap.Image().sizeInBytes()};
}

// The cycle as specified: every piece loaded, Change over the 24-bit rows,
// every piece written back, the buffer released.
void PieceCycle(TWorkingBuffer& B, TBitmap& Bitmap, const std::function<void(TWorkingBuffer&)>& Change)
{
    B.Load(&Bitmap);
    Change(B);
    B.Release(Bitmap.Handle());
}

void EveryRow(TWorkingBuffer& B, const std::function<void(uint8_t* Row)>& Change)
{
    for (int R = 0; R < B.Height; ++R)
        Change(B.Rows[R]);
}

struct TOperation {
    const char* Name;
    std::function<void(TWorkingBuffer&, TBitmap*)> Fast;
    std::function<void(TWorkingBuffer&)> Rows;  // on the loaded 24-bit buffer
};

const std::vector<TOperation>& Operations()
{
    static const std::vector<TOperation> List = {
        {"invert", InvertBitmap,
         [](TWorkingBuffer& B) { EveryRow(B, [&](uint8_t* R) { InvertBytes(R, 3 * int64_t(B.Width)); }); }},
        {"gray", GrayBitmap, [](TWorkingBuffer& B) { EveryRow(B, [&](uint8_t* R) { GrayRow(R, B.Width); }); }},
        {"flip horizontal", FlipBitmapHorizontal,
         [](TWorkingBuffer& B) { EveryRow(B, [&](uint8_t* R) { MirrorRow(R, B.Width); }); }},
        {"flip vertical", FlipBitmapVertical,
         [](TWorkingBuffer& B) {
             for (int R = 0; R < B.Height / 2; ++R)
                 std::swap_ranges(B.Rows[R], B.Rows[R] + B.RowBytes, B.Rows[B.Height - 1 - R]);
         }},
        {"brightness", [](TWorkingBuffer& B, TBitmap* Bm) { AdjustBitmapBrightness(B, Bm, 30); },
         [](TWorkingBuffer& B) { EveryRow(B, [&](uint8_t* R) { TBrightnessKernel(30).Row(R, B.Width); }); }},
        {"saturation", [](TWorkingBuffer& B, TBitmap* Bm) { AdjustBitmapSaturation(B, Bm, -40); },
         [](TWorkingBuffer& B) { EveryRow(B, [&](uint8_t* R) { TSaturationKernel(-40).Row(R, B.Width); }); }},
        {"colours", [](TWorkingBuffer& B, TBitmap* Bm) { AdjustBitmapColors(B, Bm, 40, 50, 30); },
         [](TWorkingBuffer& B) { EveryRow(B, [&](uint8_t* R) { TColorAdjustment(40, 50, 30).Row(R, B.Width); }); }},
        {"no colour change", [](TWorkingBuffer& B, TBitmap* Bm) { AdjustBitmapColors(B, Bm, 0, 2, 0); },
         [](TWorkingBuffer&) {}},
    };
    return List;
}

void ExpectSameDescription(const TWorkingBuffer& A, const TWorkingBuffer& B)
{
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
    EXPECT_EQ(A.RowBytes, B.RowBytes);
    EXPECT_EQ(A.InfoSize, B.InfoSize);
    EXPECT_EQ(A.RowTableSize, B.RowTableSize);
    EXPECT_EQ(A.PieceSize, B.PieceSize);
    EXPECT_EQ(A.PieceCount, B.PieceCount);
    EXPECT_EQ(A.Rows, nullptr);
    EXPECT_EQ(A.Pieces, nullptr);
    EXPECT_EQ(A.Info, nullptr);
    EXPECT_FALSE(A.Loaded());
}

}  // namespace

TEST(OwnRows, OperationsGiveTheBytesOfThePieceCycle)
{
    // 1 x 1; odd widths; a row longer than a piece (21834) and one that just
    // fits (21833); 1001 pixels make 21 rows a piece, so 67 rows end on a
    // part piece and odd heights leave a middle row; 700 x 500 is shared out
    // among the worker threads.
    const std::pair<int, int> Sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}, {7, 6}, {21834, 3}, {21833, 2},
                                         {1001, 67}, {1001, 42}, {700, 500}};
    for (int Threads : {1, 64}) {
        SetParallelThreadCount(Threads);
        for (const auto& [W, H] : Sizes)
            for (const TOperation& Op : Operations()) {
                SCOPED_TRACE(testing::Message() << Op.Name << " " << W << "x" << H << " threads " << Threads);
                TBitmap Fast, Slow;
                FillRandom(Fast, W, H, uint32_t(W * 31 + H));
                FillRandom(Slow, W, H, uint32_t(W * 31 + H));
                TWorkingBuffer FastBuffer, SlowBuffer;
                FastBuffer.Load(&Fast);  // a loaded buffer is replaced as a cycle replaces it
                Op.Fast(FastBuffer, &Fast);
                PieceCycle(SlowBuffer, Slow, Op.Rows);
                EXPECT_TRUE(Bytes(Fast) == Bytes(Slow));
                ExpectSameDescription(FastBuffer, SlowBuffer);
            }
    }
    SetParallelThreadCount(64);
}

TEST(OwnRows, ASharedImageIsCopiedAndEmptyBitmapsStay)
{
    for (const TOperation& Op : Operations()) {
        SCOPED_TRACE(Op.Name);
        TBitmap Original, Copy;
        FillRandom(Original, 9, 4, 5);
        Copy.Assign(&Original);  // the two share one image until one writes
        const std::vector<uint8_t> Before = Bytes(Original);
        TWorkingBuffer B;
        Op.Fast(B, &Copy);
        EXPECT_TRUE(Bytes(Original) == Before);
        for (TBitmap* Empty : {static_cast<TBitmap*>(nullptr), new TBitmap}) {
            TWorkingBuffer E;
            Op.Fast(E, Empty);
            EXPECT_EQ(E.Width, 0);
            EXPECT_EQ(E.PieceCount, 0);
            delete Empty;
        }
    }
}
