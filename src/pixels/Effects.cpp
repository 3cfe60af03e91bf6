#include "pixels/Effects.h"

#include "pixels/RowKernels.h"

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
    RowCycle(B, Bitmap, [&B](uint8_t* Row) { InvertBytes(Row, 3 * int64_t(B.Width)); });
}

void GrayBitmap(TWorkingBuffer& B, TBitmap* Bitmap)
{
    RowCycle(B, Bitmap, [&B](uint8_t* Row) { GrayRow(Row, B.Width); });
}

void FlipBitmapHorizontal(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // Pixels change places within their row in place: no row buffer is
    // needed, and the bytes after the last pixel stay where they are.
    RowCycle(B, Bitmap, [&B](uint8_t* Row) { MirrorRow(Row, B.Width); });
}

void FlipBitmapVertical(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // Rows i and H - 1 - i exchange whole (padding included), in place.
    TBitsCycle Cycle(B, Bitmap);
    if (Cycle.HasPixels()) {
        const int64_t H = B.Height;
        ForRowRanges(H / 2, 2 * int64_t(B.RowBytes), [&](int64_t First, int64_t Last) {
            for (int64_t I = First; I < Last; ++I)
                SwapBytes(B.Rows[I], B.Rows[H - 1 - I], B.RowBytes);
        });
    }
    Cycle.FinishStoring();
}

}  // namespace pictora
