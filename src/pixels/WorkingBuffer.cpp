#include "pixels/WorkingBuffer.h"

#include "pixels/DIBHeader.h"
#include "pixels/PixelPool.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace pictora {

namespace {

// Transfers of more bytes than this run on the worker pool, one whole piece
// per transfer call as always; smaller ones run inline.
constexpr int64_t kParallelBytes = int64_t(1) << 20;

// The row table entry of the rows of a picture that has rows but no bytes in
// them: a valid address that no operation reads.
uint8_t EmptyRow[4];

}  // namespace

// The blocks of one loaded buffer.
struct TWorkingBuffer::TBlocks {
    std::unique_ptr<uint8_t[]> Info;     // DIB header block
    std::unique_ptr<uint8_t*[]> Rows;    // row table
    std::unique_ptr<uint8_t*[]> Pieces;  // piece table
    TPixelBlock Pixels;                  // the pieces, PieceSize apart
    // Described only: one piece for each share of ChangePieces.
    TPixelBlock Passing;
    int32_t PassingPieces = 0;
};

TWorkingBuffer::TWorkingBuffer() = default;
TWorkingBuffer::~TWorkingBuffer() = default;

TPieceLayout ComputePieceLayout(int32_t Width, int32_t Height)
{
    TPieceLayout L;
    L.RowBytes = (3 * Width + 3) & ~3;
    if (Width <= 0 || Height <= 0)
        return L;
    const int64_t Total = int64_t(Height) * L.RowBytes;
    L.RowsPerPiece = int32_t(std::min<int64_t>(Total, kMaxPieceBytes) / L.RowBytes);
    if (L.RowsPerPiece == 0)
        L.RowsPerPiece = 1;  // a row longer than a piece may be: one row per piece
    L.PieceSize = L.RowsPerPiece * L.RowBytes;
    L.PieceCount = (Height + L.RowsPerPiece - 1) / L.RowsPerPiece;
    return L;
}

HBITMAP BitmapPixelsHandle(TBitmap* Bitmap)
{
    if (!Bitmap || Bitmap->Width() <= 0 || Bitmap->Height() <= 0)
        return nullptr;
    return Bitmap->Handle();
}

void TWorkingBuffer::ForEachPiece(const std::function<void(int32_t Piece)>& Body) const
{
    const int64_t Count = PieceCount;
    auto Run = [&](int64_t Begin, int64_t End) {
        for (int64_t I = Begin; I < End; ++I)
            Body(int32_t(I));
    };
    if (Count * PieceSize >= kParallelBytes)
        ParallelFor(Count, std::max<int64_t>(1, (256 << 10) / std::max(1, PieceSize)), Run);
    else
        Run(0, Count);
}

void TWorkingBuffer::ChangePieces(HBITMAP Bitmap, const std::function<void(int64_t First, int64_t Last)>& Change,
                                  bool Store)
{
    if (!Bitmap || !HasPixels() || !Loaded())
        return;
    const int32_t PerPiece = PieceSize / RowBytes;
    const uint32_t N = uint32_t(std::min(Height, PerPiece));
    // Reads piece I into Piece, points its rows there, changes them and
    // writes them back.
    const auto Cycle = [&](int32_t I, uint8_t* Piece) {
        const int64_t First = int64_t(I) * PerPiece;
        const int64_t Last = std::min<int64_t>(First + PerPiece, Height);
        Pieces[I] = Piece;
        for (int64_t R = First; R < Last; ++R)
            Rows[R] = Piece + (R - First) * RowBytes;
        GetDIBits(Bitmap, uint32_t(First), N, Piece, Info, DIB_RGB_COLORS);
        Change(First, Last);
        if (Store)
            SetDIBits(Bitmap, uint32_t(First), N, Piece, Info, DIB_RGB_COLORS);
    };
    if (FBlocks->Pixels.Data()) {
        ForEachPiece([&](int32_t I) { Cycle(I, Pieces[I]); });
        return;
    }
    // Described only: each share of the pieces goes through one piece of
    // memory of its own, which stays in the cache from one piece to the
    // next. A whole-picture block would be written to memory and read back
    // once more per call, for pixels nobody reads after the cycle.
    const int64_t Shares = FBlocks->PassingPieces;
    std::atomic<int64_t> NextShare{0};
    const auto Run = [&](int64_t Begin, int64_t End) {
        uint8_t* Piece = FBlocks->Passing.Data() + size_t(NextShare++ % Shares) * size_t(PieceSize);
        for (int64_t I = Begin; I < End; ++I)
            Cycle(int32_t(I), Piece);
    };
    const int64_t Grain = std::max<int64_t>(1, (256 << 10) / std::max(1, PieceSize));
    if (int64_t(PieceCount) * PieceSize >= kParallelBytes)
        ParallelFor(PieceCount, std::max(Grain, (PieceCount + Shares - 1) / Shares), Run);
    else
        Run(0, PieceCount);
}

void TWorkingBuffer::Load(TBitmap* Bitmap)
{
    Allocate(Bitmap);
    const HBITMAP Handle = BitmapPixelsHandle(Bitmap);
    if (!Handle || PieceCount == 0)
        return;
    const uint32_t RowsPerPiece = uint32_t(PieceSize / RowBytes);
    const uint32_t N = std::min(uint32_t(Height), RowsPerPiece);
    ForEachPiece([&](int32_t I) { GetDIBits(Handle, uint32_t(I) * RowsPerPiece, N, Pieces[I], Info, DIB_RGB_COLORS); });
}

void TWorkingBuffer::Allocate(TBitmap* Bitmap) { Build(Bitmap, true); }

void TWorkingBuffer::Describe(TBitmap* Bitmap) { Build(Bitmap, false); }

void TWorkingBuffer::Build(TBitmap* Bitmap, bool WithPixels)
{
    // Everything is built aside first: a block that cannot be allocated
    // leaves the description, the bitmap and the pool as they were.
    auto Blocks = std::make_unique<TBlocks>();
    const int32_t NewWidth = Bitmap ? Bitmap->Width() : 0;
    const int32_t NewHeight = Bitmap ? Bitmap->Height() : 0;
    const HBITMAP Handle = NewWidth > 0 && NewHeight > 0 ? Bitmap->Handle() : nullptr;

    // The header always asks for 24 bits per pixel: every operation works on
    // 3-byte pixels, and the transfers convert from the bitmap's own format.
    Blocks->Info.reset(new uint8_t[sizeof(BITMAPINFOHEADER)]());
    BITMAPINFOHEADER& Header = *reinterpret_cast<BITMAPINFOHEADER*>(Blocks->Info.get());
    if (Handle)
        FillDIBHeader(Handle, Header);
    Header.biSize = sizeof(BITMAPINFOHEADER);
    Header.biWidth = NewWidth;
    Header.biHeight = NewHeight;
    Header.biPlanes = 1;
    Header.biBitCount = 24;
    Header.biCompression = BI_RGB;
    // The row length from the layout (DIBRowBytes(Width x 24) in 32 bits).
    const TPieceLayout L = ComputePieceLayout(NewWidth, NewHeight);
    Header.biSizeImage = uint32_t(int64_t(L.RowBytes) * NewHeight);
    BITMAPINFO* NewInfo = reinterpret_cast<BITMAPINFO*>(Blocks->Info.get());
    if (Handle)
        GetDIBits(Handle, 0, 1, nullptr, NewInfo, DIB_RGB_COLORS);

    Blocks->Rows.reset(new uint8_t*[size_t(std::max(NewHeight, 0))]);
    Blocks->Pieces.reset(new uint8_t*[size_t(L.PieceCount)]);
    if (WithPixels) {
        Blocks->Pixels = TPixelBlock(size_t(L.PieceCount) * size_t(L.PieceSize));
        for (int32_t I = 0; I < L.PieceCount; ++I)
            Blocks->Pieces[I] = Blocks->Pixels.Data() + size_t(I) * size_t(L.PieceSize);
        for (int32_t R = 0; R < NewHeight; ++R)
            Blocks->Rows[R] = L.PieceCount
                                  ? Blocks->Pieces[R / L.RowsPerPiece] + size_t(R % L.RowsPerPiece) * L.RowBytes
                                  : EmptyRow;
    } else {
        // ChangePieces points the tables at each piece while it is in hand.
        // ParallelFor runs at most ParallelThreadCount() shares.
        if (L.PieceCount > 0) {
            Blocks->PassingPieces = std::min(ParallelThreadCount(), L.PieceCount);
            Blocks->Passing = TPixelBlock(size_t(Blocks->PassingPieces) * size_t(L.PieceSize));
        }
        std::fill_n(Blocks->Pieces.get(), L.PieceCount, nullptr);
        std::fill_n(Blocks->Rows.get(), std::max(NewHeight, 0), L.PieceCount ? nullptr : EmptyRow);
    }

    SetSizes(NewWidth, NewHeight, L);
    Rows = Blocks->Rows.get();
    Info = NewInfo;
    Pieces = Blocks->Pieces.get();
    FBlocks = std::move(Blocks);
}

void TWorkingBuffer::SetSizes(int32_t NewWidth, int32_t NewHeight, const TPieceLayout& L)
{
    Width = NewWidth;
    Height = NewHeight;
    RowBytes = L.RowBytes;
    InfoSize = uint16_t(sizeof(BITMAPINFOHEADER));
    RowTableSize = int32_t(sizeof(uint8_t*)) * std::max(NewHeight, 0);
    PieceSize = L.PieceSize;
    PieceCount = L.PieceCount;
}

void TWorkingBuffer::Outline(TBitmap* Bitmap)
{
    const int32_t NewWidth = Bitmap ? Bitmap->Width() : 0;
    const int32_t NewHeight = Bitmap ? Bitmap->Height() : 0;
    FBlocks.reset();
    SetSizes(NewWidth, NewHeight, ComputePieceLayout(NewWidth, NewHeight));
    Rows = nullptr;
    Info = nullptr;
    Pieces = nullptr;
}

void TWorkingBuffer::Store(HBITMAP Bitmap)
{
    if (!Bitmap || !Loaded() || PieceCount == 0 || !FBlocks->Pixels.Data())
        return;
    const int32_t RowsPerPiece = PieceSize / RowBytes;
    const uint32_t N = uint32_t(std::min(Height, RowsPerPiece));
    ForEachPiece([&](int32_t I) {
        SetDIBits(Bitmap, uint32_t(I) * uint32_t(RowsPerPiece), N, Pieces[I], Info, DIB_RGB_COLORS);
    });
}

void TWorkingBuffer::Release(HBITMAP Bitmap)
{
    // Frees the blocks even when writing back fails.
    struct TFree {
        TWorkingBuffer& B;
        ~TFree()
        {
            B.FBlocks.reset();
            B.Rows = nullptr;
            B.Pieces = nullptr;
            B.Info = nullptr;
        }
    } Free{*this};
    Store(Bitmap);
}

TBitsCycle::TBitsCycle(TWorkingBuffer& Buffer, TBitmap* Bitmap, bool Piecewise) : FBuffer(Buffer), FBitmap(Bitmap)
{
    if (Piecewise)
        Buffer.Describe(Bitmap);
    else
        Buffer.Load(Bitmap);
}

}  // namespace pictora
