// The working pixel buffer: a bitmap's pixels as 24-bit bottom-up DIB rows,
// held in pieces of whole rows with a table of row pointers. Every pixel
// operation and graph works on one.
#pragma once

#include "platform/DIB.h"
#include "platform/Graphics.h"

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
PICTORA_EXPORT TPieceLayout ComputePieceLayout(int32_t Width, int32_t Height);

// The handle of Bitmap, fetched now; nullptr when Bitmap is nullptr or has no
// pixels.
PICTORA_EXPORT HBITMAP BitmapPixelsHandle(TBitmap* Bitmap);

// The buffer's description is public and read-only for callers: only the
// buffer's own methods change it. Between Load/Allocate and Release, rows are
// RowBytes long, bottom row first, pixels blue, green, red; PieceCount
// pieces of PieceSize bytes each hold whole rows; Rows[R] points into the
// piece that holds row R. Release frees the blocks and clears the pointers
// (Rows, Pieces, Info) but leaves the sizes as they were.
class PICTORA_EXPORT TWorkingBuffer {
public:
    TWorkingBuffer();
    ~TWorkingBuffer();
    TWorkingBuffer(const TWorkingBuffer&) = delete;
    TWorkingBuffer& operator=(const TWorkingBuffer&) = delete;

    // Allocate(Bitmap), then reads every piece from Bitmap.
    void Load(TBitmap* Bitmap);
    // Builds the blocks and the description for Bitmap (nullptr or one
    // without pixels: a buffer without pixels) without reading the pixels,
    // for callers that move them piece by piece. Everything is built aside
    // first: a block that cannot be allocated (EOutOfMemory, std::bad_alloc
    // for the small tables) leaves the buffer as it was. A buffer that was
    // loaded is replaced.
    void Allocate(TBitmap* Bitmap);
    // Allocate without the pixel memory: the description and the tables
    // only, for ChangePieces alone. Each share of the pieces then passes
    // through one piece-sized block of its own (kept in the cache), Pieces
    // and Rows point at a piece only while ChangePieces has it in hand, and
    // Store writes nothing.
    void Describe(TBitmap* Bitmap);
    // The description Release leaves for Bitmap (the sizes of its layout, no
    // blocks, null pointers), allocating nothing: for changes made to the
    // bitmap's own rows in place (OwnRows). A buffer that was loaded is
    // released without writing.
    void Outline(TBitmap* Bitmap);
    // Writes every piece into Bitmap; nullptr, or a buffer not loaded,
    // writes nothing.
    void Store(HBITMAP Bitmap);
    // Store(Bitmap), then frees the blocks, even when writing fails.
    void Release(HBITMAP Bitmap);

    bool Loaded() const { return FBlocks != nullptr; }
    // True when the description has pixels to work on.
    bool HasPixels() const { return Width > 0 && Height > 0; }

    // Runs Body(Piece) for every piece index, on the worker pool when the
    // pieces hold enough bytes to pay for it.
    void ForEachPiece(const std::function<void(int32_t Piece)>& Body) const;

    // For every piece: GetDIBits from Bitmap, Rows(First, Last) over the
    // piece's rows, then SetDIBits into Bitmap when Store. Pieces run in
    // parallel on the worker pool for large pictures. Rows must not throw:
    // pieces already written back would stay changed. Nothing happens when
    // Bitmap is nullptr or the buffer has no pixels.
    void ChangePieces(HBITMAP Bitmap, const std::function<void(int64_t First, int64_t Last)>& Rows, bool Store);

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t RowBytes = 0;
    uint8_t** Rows = nullptr;  // Height row pointers, row 0 the bottom row
    BITMAPINFO* Info = nullptr;
    uint16_t InfoSize = 0;
    int32_t RowTableSize = 0;  // bytes of the row table
    int32_t PieceSize = 0;     // bytes of every piece, at most 65500 unless a row is longer
    uint8_t** Pieces = nullptr;
    int32_t PieceCount = 0;

private:
    void Build(TBitmap* Bitmap, bool WithPixels);
    void SetSizes(int32_t NewWidth, int32_t NewHeight, const TPieceLayout& Layout);
    struct TBlocks;
    std::unique_ptr<TBlocks> FBlocks;  // owns the blocks while loaded
};

// One load / change / write-back cycle of Buffer over Bitmap. The
// constructor loads the buffer (with Piecewise, only describes it: see
// TWorkingBuffer::Describe and ChangePieces); the destructor frees it without writing when
// Finish was not reached (an exception on the way), so the bitmap stays as it
// was.
class PICTORA_EXPORT TBitsCycle {
public:
    TBitsCycle(TWorkingBuffer& Buffer, TBitmap* Bitmap, bool Piecewise = false);
    ~TBitsCycle()
    {
        if (FLoaded)
            FBuffer.Release(nullptr);
    }
    TBitsCycle(const TBitsCycle&) = delete;
    TBitsCycle& operator=(const TBitsCycle&) = delete;

    bool HasPixels() const { return FBuffer.HasPixels(); }

    // Piecewise only: ChangePieces on the bitmap's handle, fetched now.
    void ChangePieces(const std::function<void(int64_t First, int64_t Last)>& Rows, bool Store)
    {
        FBuffer.ChangePieces(BitmapPixelsHandle(FBitmap), Rows, Store);
    }

    // Release with Bitmap.
    void Finish(HBITMAP Bitmap)
    {
        FLoaded = false;
        FBuffer.Release(Bitmap);
    }
    // Release into the cycle's own bitmap.
    void FinishStoring() { Finish(BitmapPixelsHandle(FBitmap)); }

private:
    TWorkingBuffer& FBuffer;
    TBitmap* FBitmap;
    bool FLoaded = true;
};

}  // namespace pictora
