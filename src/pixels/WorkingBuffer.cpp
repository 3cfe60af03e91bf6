#include "pixels/WorkingBuffer.h"

#include "pixels/DIBHeader.h"
#include "platform/DIB.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cstring>

namespace pictora {

void TPictoraBitsDeleter::operator()(TPictoraBits* Bits) const { delete Bits; }

namespace {

// Transfers of more bytes than this run on the worker pool, one whole piece
// per transfer call as always; smaller ones run inline.
constexpr int64_t kParallelBytes = int64_t(1) << 20;

// The row table entry of the rows of a picture that has rows but no bytes in
// them: a valid address that no operation reads.
uint8_t EmptyRow[4];

}  // namespace

void ForEachPieceIndex(const TPictora& C, const std::function<void(int32_t Piece)>& Body)
{
    const int64_t Count = C.FPieceCount;
    auto Run = [&](int64_t Begin, int64_t End) {
        for (int64_t I = Begin; I < End; ++I)
            Body(int32_t(I));
    };
    if (Count * C.FPieceSize >= kParallelBytes)
        ParallelFor(Count, std::max<int64_t>(1, (256 << 10) / std::max(1, C.FPieceSize)), Run);
    else
        Run(0, Count);
}

TBitsCycle::TBitsCycle(TPictora& Control, bool Piecewise) : FControl(Control)
{
    if (Piecewise)
        Control.AllocateBits();
    else
        Control.LoadBits();
}

void TBitsCycle::ChangePieces(const std::function<void(int64_t First, int64_t Last)>& Rows, bool Store)
{
    TPictora& C = FControl;
    const HBITMAP Handle = PictureBitmapHandle(C);
    if (!Handle || !HasPixels())
        return;
    const int32_t PerPiece = C.FPieceSize / C.FRowBytes;
    const uint32_t N = uint32_t(std::min(C.FBitsHeight, PerPiece));
    ForEachPieceIndex(C, [&](int32_t I) {
        const int64_t First = int64_t(I) * PerPiece;
        GetDIBits(Handle, uint32_t(First), N, C.FPieces[I], C.FBitsInfo, DIB_RGB_COLORS);
        Rows(First, std::min<int64_t>(First + PerPiece, C.FBitsHeight));
        if (Store)
            SetDIBits(Handle, uint32_t(First), N, C.FPieces[I], C.FBitsInfo, DIB_RGB_COLORS);
    });
}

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

TBitmap* PictureBitmap(const TPictora& Control)
{
    TPicture* Picture = Control.Picture();
    return Picture ? dynamic_cast<TBitmap*>(Picture->Graphic()) : nullptr;
}

HBITMAP PictureBitmapHandle(const TPictora& Control)
{
    TBitmap* Bitmap = PictureBitmap(Control);
    if (!Bitmap || Bitmap->Width() <= 0 || Bitmap->Height() <= 0)
        return nullptr;
    return Bitmap->Handle();
}

using namespace pictora;

void TPictora::LoadBits()
{
    AllocateBits();
    const HBITMAP Handle = PictureBitmapHandle(*this);
    if (!Handle || FPieceCount == 0)
        return;
    const uint32_t RowsPerPiece = uint32_t(FPieceSize / FRowBytes);
    const uint32_t N = std::min(uint32_t(FBitsHeight), RowsPerPiece);
    ForEachPieceIndex(*this, [&](int32_t I) {
        GetDIBits(Handle, uint32_t(I) * RowsPerPiece, N, FPieces[I], FBitsInfo, DIB_RGB_COLORS);
    });
}

void TPictora::AllocateBits()
{
    // Everything is built aside first: a block that cannot be allocated
    // leaves the fields, the picture and the pool as they were.
    std::unique_ptr<TPictoraBits, TPictoraBitsDeleter> Bits(new TPictoraBits);
    TBitmap* Bitmap = PictureBitmap(*this);
    const int32_t Width = Bitmap ? Bitmap->Width() : 0;
    const int32_t Height = Bitmap ? Bitmap->Height() : 0;
    const HBITMAP Handle = Width > 0 && Height > 0 ? Bitmap->Handle() : nullptr;

    // The header always asks for 24 bits per pixel: every operation works on
    // 3-byte pixels, and the transfers convert from the bitmap's own format.
    const uint16_t InfoSize = uint16_t(sizeof(BITMAPINFOHEADER));
    Bits->Info.reset(new uint8_t[InfoSize]());
    BITMAPINFOHEADER& Header = *reinterpret_cast<BITMAPINFOHEADER*>(Bits->Info.get());
    if (Handle)
        FillDIBHeader(Handle, Header);
    Header.biSize = sizeof(BITMAPINFOHEADER);
    Header.biWidth = Width;
    Header.biHeight = Height;
    Header.biPlanes = 1;
    Header.biBitCount = 24;
    Header.biCompression = BI_RGB;
    // The row length from the layout (DIBRowBytes(Width x 24) in 32 bits).
    const TPieceLayout L = ComputePieceLayout(Width, Height);
    Header.biSizeImage = uint32_t(int64_t(L.RowBytes) * Height);
    BITMAPINFO* Info = reinterpret_cast<BITMAPINFO*>(Bits->Info.get());
    if (Handle)
        GetDIBits(Handle, 0, 1, nullptr, Info, DIB_RGB_COLORS);

    Bits->Rows.reset(new uint8_t*[size_t(std::max(Height, 0))]);
    Bits->Pieces.reset(new uint8_t*[size_t(L.PieceCount)]);
    Bits->Pixels = TPixelBlock(size_t(L.PieceCount) * size_t(L.PieceSize));
    for (int32_t I = 0; I < L.PieceCount; ++I)
        Bits->Pieces[I] = Bits->Pixels.Data() + size_t(I) * size_t(L.PieceSize);
    for (int32_t R = 0; R < Height; ++R)
        Bits->Rows[R] = L.PieceCount ? Bits->Pieces[R / L.RowsPerPiece] + size_t(R % L.RowsPerPiece) * L.RowBytes
                                     : EmptyRow;

    FBitsWidth = Width;
    FBitsHeight = Height;
    FRowBytes = L.RowBytes;
    FRows = Bits->Rows.get();
    FBitsInfo = Info;
    FBitsInfoSize = InfoSize;
    FRowTableSize = int32_t(sizeof(uint8_t*)) * std::max(Height, 0);
    FPieceSize = L.PieceSize;
    FPieces = Bits->Pieces.get();
    FPieceCount = L.PieceCount;
    FBits = std::move(Bits);
}

void TPictora::StoreBits(HBITMAP Bitmap)
{
    if (!Bitmap || !FBits || FPieceCount == 0)
        return;
    const int32_t RowsPerPiece = FPieceSize / FRowBytes;
    const uint32_t N = uint32_t(std::min(FBitsHeight, RowsPerPiece));
    ForEachPieceIndex(*this, [&](int32_t I) {
        SetDIBits(Bitmap, uint32_t(I) * uint32_t(RowsPerPiece), N, FPieces[I], FBitsInfo, DIB_RGB_COLORS);
    });
}

void TPictora::ReleaseBits(HBITMAP Bitmap)
{
    // Frees the blocks even when writing back fails.
    struct TFree {
        TPictora& C;
        ~TFree()
        {
            C.FBits.reset();
            C.FRows = nullptr;
            C.FPieces = nullptr;
            C.FBitsInfo = nullptr;
        }
    } Free{*this};
    StoreBits(Bitmap);
}

}  // namespace pictora
