// The working pixel buffer of TPictora: the picture's pixels as 24-bit
// bottom-up DIB rows, held in pieces of whole rows with a table of row
// pointers.
#pragma once

#include "control/Pictora.h"
#include "pixels/PixelPool.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pictora {

// Every row is RowBytes long (3 x width rounded up to a multiple of 4). R =
// RowsPerPiece = min(height x RowBytes, 65500) div RowBytes rows share a piece
// of PieceSize = R x RowBytes bytes; PieceCount = ceil(height / R). A row
// longer than 65500 bytes (width above 21833) gets a piece of its own. A
// picture without pixels has no pieces (all but RowBytes 0).
struct TPieceLayout {
    int32_t RowBytes = 0;
    int32_t RowsPerPiece = 0;
    int32_t PieceSize = 0;
    int32_t PieceCount = 0;
};
constexpr int32_t kMaxPieceBytes = 65500;
TPieceLayout ComputePieceLayout(int32_t Width, int32_t Height);

// The control's picture as a bitmap, or nullptr when it holds no bitmap.
TBitmap* PictureBitmap(const TPictora& Control);
// The handle of the control's bitmap, fetched now; nullptr when the picture
// holds no bitmap or one without pixels.
HBITMAP PictureBitmapHandle(const TPictora& Control);

// Runs Body(Piece) for every piece index, on the worker pool when the pieces
// hold enough bytes to pay for it.
void ForEachPieceIndex(const TPictora& Control, const std::function<void(int32_t Piece)>& Body);

// One load / change / write-back cycle. The constructor loads the buffer; the
// destructor frees it without writing when Finish was not reached (an
// exception on the way), so the picture stays as it was.
//
// With Piecewise, the constructor builds the buffer's blocks and fields but
// transfers no pixels; ChangePieces then reads, changes and writes back one
// piece at a time while it is in the cache. The buffer and the bitmap end
// with the bytes that loading, the change and ReleaseBits give, for a change
// that works row by row.
class TBitsCycle {
public:
    explicit TBitsCycle(TPictora& Control, bool Piecewise = false);
    ~TBitsCycle()
    {
        if (FLoaded)
            FControl.ReleaseBits(nullptr);
    }
    TBitsCycle(const TBitsCycle&) = delete;
    TBitsCycle& operator=(const TBitsCycle&) = delete;

    // True when the picture has pixels to work on.
    bool HasPixels() const { return FControl.FBitsWidth > 0 && FControl.FBitsHeight > 0; }

    // Piecewise only: for every piece, GetDIBits, Rows(First, Last) over the
    // piece's rows, then SetDIBits into the picture's bitmap when Store.
    // Pieces run in parallel on the worker pool for large pictures. Rows must
    // not throw: pieces already written back would stay changed.
    void ChangePieces(const std::function<void(int64_t First, int64_t Last)>& Rows, bool Store);

    // ReleaseBits with Bitmap.
    void Finish(HBITMAP Bitmap)
    {
        FLoaded = false;
        FControl.ReleaseBits(Bitmap);
    }

private:
    TPictora& FControl;
    bool FLoaded = true;
};

// Owns the blocks of one loaded working pixel buffer.
class TPictoraBits {
public:
    std::unique_ptr<uint8_t[]> Info;     // DIB header block
    std::unique_ptr<uint8_t*[]> Rows;    // row table
    std::unique_ptr<uint8_t*[]> Pieces;  // piece table
    pictora::TPixelBlock Pixels;         // the pieces, PieceSize apart
};

}  // namespace pictora
