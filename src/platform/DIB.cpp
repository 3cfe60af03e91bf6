#include "platform/DIB.h"

#include "platform/Graphics.h"
#include "platform/Parallel.h"
#include "platform/PixelConvert.h"

#include <algorithm>
#include <cstring>

namespace pictora {

namespace {

// Transfers of at least this many bytes are split across the worker pool.
constexpr int64_t ParallelBytes = 1 << 20;
// Rows per share of a split transfer: about 256 KiB of DIB rows.
constexpr int64_t ShareBytes = 256 << 10;

// The DIB formats a transfer accepts: uncompressed, bottom-up, 24 or 32 bits
// per pixel, as wide as the bitmap. Returns the DIB row length, 0 otherwise.
int64_t DIBRowLength(const BITMAPINFOHEADER& H, int Width)
{
    if (H.biCompression != BI_RGB || H.biHeight < 0 || H.biWidth != Width)
        return 0;
    if (H.biBitCount != 24 && H.biBitCount != 32)
        return 0;
    return (int64_t(Width) * H.biBitCount + 31) / 32 * 4;
}

template <class TRows>
void ForRows(int64_t Rows, int64_t RowLength, const TRows& Body)
{
    if (Rows * RowLength >= ParallelBytes)
        pictora::ParallelFor(Rows, std::max<int64_t>(1, ShareBytes / RowLength), Body);
    else
        Body(0, Rows);
}

}  // namespace

int GetObject(HBITMAP Bitmap, int Size, void* Object)
{
    if (!Bitmap || !Object || Size < int(sizeof(BITMAP)))
        return 0;
    BITMAP Info{};
    Info.bmType = 0;
    Info.bmWidth = Bitmap->Width();
    Info.bmHeight = Bitmap->Height();
    Info.bmWidthBytes = Bitmap->Width() * 4;
    Info.bmPlanes = 1;
    Info.bmBitsPixel = 32;
    Info.bmBits = nullptr;
    std::memcpy(Object, &Info, sizeof(Info));
    return int(sizeof(Info));
}

int GetDIBits(HBITMAP Bitmap, uint32_t StartScan, uint32_t ScanLines, void* Bits, BITMAPINFO* Info, unsigned)
{
    if (!Bitmap || !Info)
        return 0;
    BITMAPINFOHEADER& H = Info->bmiHeader;
    const int Width = Bitmap->Width();
    const int Height = Bitmap->Height();
    if (!Bits) {
        // Completes the header. A zero bit count asks for the whole description
        // in the bitmap's own format; 24 and 32 bits have no colour table.
        if (H.biBitCount == 0) {
            H.biWidth = Width;
            H.biHeight = Height;
            H.biPlanes = 1;
            H.biBitCount = 32;
            H.biCompression = BI_RGB;
        }
        if (H.biBitCount != 24 && H.biBitCount != 32)
            return 0;
        if (H.biSizeImage == 0 && H.biCompression == BI_RGB)
            H.biSizeImage = uint32_t((int64_t(H.biWidth) * H.biBitCount + 31) / 32 * 4 * std::abs(int64_t(H.biHeight)));
        return 1;
    }
    const QImage& Image = Bitmap->Image();
    const int64_t RowLength = DIBRowLength(H, Width);
    if (RowLength == 0 || Image.isNull() || StartScan >= uint32_t(Height))
        return 0;
    const int64_t Rows = std::min<int64_t>(ScanLines, int64_t(Height) - StartScan);
    // Read-only access: constBits() neither detaches nor touches shared state,
    // so concurrent transfers from one bitmap are safe.
    const uint8_t* Base = Image.constBits();
    const int64_t Stride = Image.bytesPerLine();
    uint8_t* Out = static_cast<uint8_t*>(Bits);
    const int64_t Pixels = Width;
    const bool Is24 = H.biBitCount == 24;
    const int64_t Padding = RowLength - Pixels * (Is24 ? 3 : 4);
    ForRows(Rows, RowLength, [&](int64_t Begin, int64_t End) {
        for (int64_t r = Begin; r < End; ++r) {
            const uint8_t* Src = Base + (int64_t(Height) - 1 - (StartScan + r)) * Stride;
            uint8_t* Dst = Out + r * RowLength;
            if (Is24)
                pictora::ConvertRGB32ToBGR24(Src, Dst, Pixels);
            else
                pictora::ConvertRGB32ToBGRX32(Src, Dst, Pixels);
            if (Padding > 0)
                std::memset(Dst + RowLength - Padding, 0, size_t(Padding));
        }
    });
    return int(Rows);
}

int SetDIBits(HBITMAP Bitmap, uint32_t StartScan, uint32_t ScanLines, const void* Bits, const BITMAPINFO* Info,
              unsigned)
{
    if (!Bitmap || !Info || !Bits)
        return 0;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    const int Width = Bitmap->Width();
    const int Height = Bitmap->Height();
    const int64_t RowLength = DIBRowLength(H, Width);
    if (RowLength == 0 || Bitmap->Image().isNull() || StartScan >= uint32_t(Height))
        return 0;
    const int64_t Rows = std::min<int64_t>(ScanLines, int64_t(Height) - StartScan);
    uint8_t* Base = Bitmap->PixelsForWriting();
    if (!Base)
        return 0;
    const int64_t Stride = Bitmap->Image().bytesPerLine();
    const uint8_t* In = static_cast<const uint8_t*>(Bits);
    const int64_t Pixels = Width;
    const bool Is24 = H.biBitCount == 24;
    ForRows(Rows, RowLength, [&](int64_t Begin, int64_t End) {
        for (int64_t r = Begin; r < End; ++r) {
            uint8_t* Dst = Base + (int64_t(Height) - 1 - (StartScan + r)) * Stride;
            const uint8_t* Src = In + r * RowLength;
            if (Is24)
                pictora::ConvertBGR24ToRGB32(Src, Dst, Pixels);
            else
                pictora::ConvertBGRX32ToRGB32(Src, Dst, Pixels);
        }
    });
    return int(Rows);
}

}  // namespace pictora
