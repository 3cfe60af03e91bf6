#include "pixels/Effects.h"

#include "pixels/OwnRows.h"
#include "pixels/RowKernels.h"
#include "pixels/TurnedAlpha.h"

namespace pictora {

// Every effect changes the bitmap's own 32-bit rows in place (OwnRows), with
// the bytes of a load / change / write-back cycle of the working buffer: the
// 24-bit copy in and out of that cycle cost more than the changes.

void InvertBitmap(TWorkingBuffer& B, TBitmap* Bitmap)
{
    ChangeOwnRows(B, Bitmap, [](uint8_t* Row, int Width) { InvertPixels(Row, Width); });
}

void GrayBitmap(TWorkingBuffer& B, TBitmap* Bitmap)
{
    ChangeOwnRows(B, Bitmap, [](uint8_t* Row, int Width) { GrayPixels(Row, Width); });
}

void FlipBitmapHorizontal(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // Pixels change places within their row.
    QImage Alpha = TurnedAlpha(Bitmap, 2);
    ChangeOwnRows(B, Bitmap, [](uint8_t* Row, int Width) { MirrorPixels(Row, Width); });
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
