/*
 * OwnRows outlines the buffer and exposes the bitmap's writable display pixels. ChangeOwnRows runs
 * a row callback over those pixels in row ranges that ForRowRanges hands out.
 */
#include "pixels/OwnRows.h"

#include "pixels/RowKernels.h"

namespace pictora {

TOwnRows OwnRows(TWorkingBuffer& Buffer, TBitmap* Bitmap)
{
    // Outlining comes before the pixel check, so the buffer is outlined even for nullptr or an
    // empty bitmap.
    Buffer.Outline(Bitmap);
    TOwnRows Own;
    if (!BitmapPixelsHandle(Bitmap))
        return Own;
    Own.Top = Bitmap->PixelsForWriting();
    Own.Stride = Bitmap->Image().bytesPerLine();
    Own.Width = Bitmap->Width();
    Own.Height = Bitmap->Height();
    return Own;
}

void ChangeOwnRows(TWorkingBuffer& Buffer, TBitmap* Bitmap, const std::function<void(uint8_t* Row, int Width)>& Change)
{
    const TOwnRows Own = OwnRows(Buffer, Bitmap);
    // Each row is sized at 4 bytes per pixel for ForRowRanges.
    ForRowRanges(Own.Height, 4 * int64_t(Own.Width), [&](int64_t First, int64_t Last) {
        for (int64_t Y = First; Y < Last; ++Y)
            Change(Own.Row(Y), Own.Width);
    });
}

}  // namespace pictora
