// Whole-picture effects of TPictora: invert, gray, mirror left to right and
// top to bottom. Each runs one load / change / write-back cycle and repaints.
#include "control/Pictora.h"
#include "pixels/RowKernels.h"
#include "pixels/WorkingBuffer.h"

#include <algorithm>
#include <functional>

namespace pictora {

using namespace pictora;

namespace {

// One whole cycle of a change that works row by row: each piece is read,
// changed and written back while it is in the cache; then the repaint.
void RowCycle(TPictora& C, const std::function<void(uint8_t* Row)>& Change)
{
    {
        TBitsCycle Cycle(C, true);
        Cycle.ChangePieces(
            [&](int64_t First, int64_t Last) {
                for (int64_t R = First; R < Last; ++R)
                    Change(C.FRows[R]);
            },
            true);
        Cycle.Finish(nullptr);
    }
    C.Repaint();
}

}  // namespace

void TPictora::Invert()
{
    RowCycle(*this, [this](uint8_t* Row) { InvertBytes(Row, 3 * int64_t(FBitsWidth)); });
}

void TPictora::ToGray()
{
    RowCycle(*this, [this](uint8_t* Row) { GrayRow(Row, FBitsWidth); });
}

void TPictora::FlipHorizontal()
{
    // Pixels change places within their row in place: no row buffer is
    // needed, and the bytes after the last pixel stay where they are.
    RowCycle(*this, [this](uint8_t* Row) { MirrorRow(Row, FBitsWidth); });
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

}  // namespace pictora
