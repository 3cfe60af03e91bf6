#include "pixels/Effects.h"

#include "pixels/OwnRows.h"
#include "pixels/RowKernels.h"
#include "pixels/TurnedAlpha.h"

#include <functional>

namespace pictora {

namespace {

// One whole cycle of a change that works row by row: each piece is read,
// changed and written back while it is in the cache.
void RowCycle(TWorkingBuffer& B, TBitmap* Bitmap, const std::function<void(uint8_t* Row)>& Change)
{
    TBitsCycle Cycle(B, Bitmap, true);
    Cycle.ChangePieces(
        [&](int64_t First, int64_t Last) {
            for (int64_t R = First; R < Last; ++R)
                Change(B.Rows[R]);
        },
        true);
    Cycle.Finish(nullptr);
}

}  // namespace

void InvertBitmap(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // In place: complementing a byte does not need the 24-bit copy.
    ChangeOwnRows(B, Bitmap, [](uint8_t* Row, int Width) { InvertPixels(Row, Width); });
}

void GrayBitmap(TWorkingBuffer& B, TBitmap* Bitmap)
{
    RowCycle(B, Bitmap, [&B](uint8_t* Row) { GrayRow(Row, B.Width); });
}

void FlipBitmapHorizontal(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // Pixels change places within their row in place: no row buffer is
    // needed, and the bytes after the last pixel stay where they are.
    QImage Alpha = TurnedAlpha(Bitmap, 2);
    RowCycle(B, Bitmap, [&B](uint8_t* Row) { MirrorRow(Row, B.Width); });
    TakeAlpha(Bitmap, std::move(Alpha));
}

void FlipBitmapVertical(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // Rows i and H - 1 - i exchange whole, in the bitmap's own image: each
    // pair is read and written once. The middle row of an odd height stays
    // where it is; like every row, it leaves with an opaque fourth byte.
    QImage Alpha = TurnedAlpha(Bitmap, 4);
    const TOwnRows Own = OwnRows(B, Bitmap);
    const int64_t Pairs = Own.Height / 2;
    ForRowRanges(Pairs, 8 * int64_t(Own.Width), [&](int64_t First, int64_t Last) {
        for (int64_t Y = First; Y < Last; ++Y)
            SwapPixels(Own.Row(Y), Own.Row(Own.Height - 1 - Y), Own.Width);
    });
    if (Own.Height % 2)
        MakeOpaque(Own.Row(Pairs), Own.Width);
    TakeAlpha(Bitmap, std::move(Alpha));
}

}  // namespace pictora
