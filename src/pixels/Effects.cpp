// Whole-picture effects of TPictora: invert, gray, mirror left to right and
// top to bottom. Each runs one load / change / write-back cycle and repaints.
#include "control/Pictora.h"
#include "pixels/RowKernels.h"
#include "pixels/WorkingBuffer.h"

#include <algorithm>

using namespace pictora;

void TPictora::Invert()
{
    {
        TBitsCycle Cycle(*this);
        if (Cycle.HasPixels()) {
            const int64_t Bytes = 3 * int64_t(FBitsWidth);
            ForRowRanges(FBitsHeight, Bytes, [&](int64_t First, int64_t Last) {
                for (int64_t R = First; R < Last; ++R)
                    InvertBytes(FRows[R], Bytes);
            });
        }
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}

void TPictora::ToGray()
{
    {
        TBitsCycle Cycle(*this);
        if (Cycle.HasPixels())
            ForRowRanges(FBitsHeight, 3 * int64_t(FBitsWidth), [&](int64_t First, int64_t Last) {
                for (int64_t R = First; R < Last; ++R)
                    GrayRow(FRows[R], FBitsWidth);
            });
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}

void TPictora::FlipHorizontal()
{
    // Pixels change places within their row in place: no row buffer is
    // needed, and the bytes after the last pixel stay where they are.
    {
        TBitsCycle Cycle(*this);
        if (Cycle.HasPixels())
            ForRowRanges(FBitsHeight, 3 * int64_t(FBitsWidth), [&](int64_t First, int64_t Last) {
                for (int64_t R = First; R < Last; ++R)
                    MirrorRow(FRows[R], FBitsWidth);
            });
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}

void TPictora::FlipVertical()
{
    // Rows i and H - 1 - i exchange whole (padding included), in place.
    {
        TBitsCycle Cycle(*this);
        if (Cycle.HasPixels()) {
            const int64_t H = FBitsHeight;
            ForRowRanges(H / 2, 2 * int64_t(FRowBytes), [&](int64_t First, int64_t Last) {
                for (int64_t I = First; I < Last; ++I)
                    SwapBytes(FRows[I], FRows[H - 1 - I], FRowBytes);
            });
        }
        Cycle.Finish(PictureBitmapHandle(*this));
    }
    Repaint();
}
