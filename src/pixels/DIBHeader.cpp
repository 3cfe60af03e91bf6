/*
 * Builds a BITMAPINFOHEADER from a GDI bitmap's GetObject description, then derives the header
 * block and image sizes from it.
 */
#include "pixels/DIBHeader.h"

namespace pictora {

// Rows are padded to 4 bytes: 3 pixels × 24 bits = 72 bits, giving 3 × 4 = 12 bytes.
int32_t DIBRowBytes(int32_t Bits) { return ((Bits + 31) / 32) * 4; }

void FillDIBHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header)
{
    BITMAP Info{};
    GetObject(Bitmap, sizeof(Info), &Info);
    Header = BITMAPINFOHEADER{};
    Header.biSize = sizeof(BITMAPINFOHEADER);
    Header.biWidth = Info.bmWidth;
    Header.biHeight = Info.bmHeight;
    Header.biPlanes = 1;
    Header.biBitCount = uint16_t(Info.bmPlanes * Info.bmBitsPixel);
    // 16-bit and 32-bit bitmaps are described as 24-bit.
    if (Header.biBitCount == 16 || Header.biBitCount == 32)
        Header.biBitCount = 24;
    Header.biCompression = BI_RGB;
    // 64-bit intermediate: a 1 GiB bitmap's row can exceed 32 bits of bit count.
    const int64_t RowBytes = (int64_t(Header.biWidth) * Header.biBitCount + 31) / 32 * 4;
    // The row size times the height is cast to 32 bits.
    Header.biSizeImage = uint32_t(RowBytes * Header.biHeight);
}

void MeasureDIB(HBITMAP Bitmap, uint16_t& HeaderSize, int32_t& ImageSize)
{
    BITMAPINFOHEADER Header;
    FillDIBHeader(Bitmap, Header);
    HeaderSize = Header.biBitCount == 24 ? uint16_t(sizeof(BITMAPINFOHEADER))
                                         : uint16_t(sizeof(BITMAPINFOHEADER) + 4 * (1u << Header.biBitCount));
    ImageSize = int32_t(Header.biSizeImage);
}

}  // namespace pictora
