#include "pixels/Effects.h"

#include "pixels/PixelPool.h"
#include "pixels/RowKernels.h"

#include <atomic>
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

// The bitmap's alpha plane mirrored as its colour is about to be (left to
// right, or top to bottom); null for an opaque bitmap. Made before the
// colour moves, so that a failure leaves both as they were.
QImage MirroredAlpha(const TBitmap* Bitmap, bool Horizontal)
{
    if (!Bitmap || !Bitmap->HasAlpha())
        return {};
    QImage Mirrored = Bitmap->AlphaPlane().mirrored(Horizontal, !Horizontal);
    if (Mirrored.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a mirrored alpha plane"));
    return Mirrored;
}

void TakeAlpha(TBitmap* Bitmap, QImage Alpha)
{
    if (!Alpha.isNull())
        Bitmap->SetAlphaPlane(std::move(Alpha));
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
    QImage Alpha = MirroredAlpha(Bitmap, true);
    RowCycle(B, Bitmap, [&B](uint8_t* Row) { MirrorRow(Row, B.Width); });
    TakeAlpha(Bitmap, std::move(Alpha));
}

void FlipBitmapVertical(TWorkingBuffer& B, TBitmap* Bitmap)
{
    // Rows i and H - 1 - i exchange whole. A band of up to a piece's rows
    // from the bottom and its mirror band from the top are read into two
    // pieces, row j of the one exchanged with row n - 1 - j of the other,
    // and both written back to where they came from: each pair of bands is
    // read and written once while it is in the cache, with no buffer of the
    // whole picture. Past the last whole pair, the rows left (fewer than two
    // pieces) split into one smaller pair; an odd middle row stays.
    QImage Alpha = MirroredAlpha(Bitmap, false);
    TBitsCycle Cycle(B, Bitmap, true);
    const HBITMAP Handle = BitmapPixelsHandle(Bitmap);
    if (Cycle.HasPixels() && Handle) {
        const int64_t H = B.Height, RowBytes = B.RowBytes;
        const int64_t PerPiece = B.PieceSize / RowBytes;
        const int64_t Whole = H / (2 * PerPiece);
        const int64_t Rest = (H - 2 * Whole * PerPiece) / 2;
        const int64_t Pairs = Whole + (Rest > 0 ? 1 : 0);
        // Two pieces for each share; ParallelFor runs at most
        // ParallelThreadCount() shares.
        const int64_t Shares = std::max<int64_t>(1, std::min<int64_t>(ParallelThreadCount(), Pairs));
        const TPixelBlock Passing(size_t(Shares) * 2 * size_t(B.PieceSize));
        std::atomic<int64_t> NextShare{0};
        const auto Run = [&](int64_t First, int64_t Last) {
            uint8_t* Low = Passing.Data() + size_t(NextShare++ % Shares) * 2 * size_t(B.PieceSize);
            uint8_t* High = Low + B.PieceSize;
            for (int64_t K = First; K < Last; ++K) {
                const int64_t Bottom = K * PerPiece, N = K < Whole ? PerPiece : Rest;
                const int64_t Top = H - Bottom - N;
                GetDIBits(Handle, uint32_t(Bottom), uint32_t(N), Low, B.Info, DIB_RGB_COLORS);
                GetDIBits(Handle, uint32_t(Top), uint32_t(N), High, B.Info, DIB_RGB_COLORS);
                for (int64_t J = 0; J < N; ++J)
                    SwapBytes(Low + J * RowBytes, High + (N - 1 - J) * RowBytes, RowBytes);
                SetDIBits(Handle, uint32_t(Bottom), uint32_t(N), Low, B.Info, DIB_RGB_COLORS);
                SetDIBits(Handle, uint32_t(Top), uint32_t(N), High, B.Info, DIB_RGB_COLORS);
            }
        };
        const int64_t Grain = std::max<int64_t>(1, (256 << 10) / (2 * int64_t(B.PieceSize)));
        if (Pairs * 2 * B.PieceSize >= (int64_t(1) << 20))
            ParallelFor(Pairs, std::max(Grain, (Pairs + Shares - 1) / Shares), Run);
        else
            Run(0, Pairs);
    }
    Cycle.Finish(nullptr);
    TakeAlpha(Bitmap, std::move(Alpha));
}

}  // namespace pictora
