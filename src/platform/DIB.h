// Device-independent bitmap transfers: the 40-byte BITMAPINFOHEADER layout,
// the bitmap description, and moving rows between bitmaps and memory.
// No device contexts: the transfers need none.
#pragma once

#include "platform/Types.h"

#include <cstdint>

namespace pictora {

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows run bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// What GetObject reports of a bitmap.
struct BITMAP {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;  // 32: the display format
    void* bmBits;
};

constexpr uint32_t BI_RGB = 0;
constexpr unsigned DIB_RGB_COLORS = 0;

// Fills *Object with the bitmap's description; returns the bytes written, 0
// for a null handle or a buffer smaller than BITMAP.
PICTORA_EXPORT int GetObject(HBITMAP Bitmap, int Size, void* Object);

// With Bits null: completes Info for the bitmap (its colour table, where the
// format has one) and returns 1 for a valid bitmap. With Bits: copies rows
// StartScan .. StartScan + ScanLines - 1, numbered from the bottom, in the
// format Info describes (24 or 32 bits per pixel, blue-green-red, rows padded
// to 4 bytes); rows beyond the top are skipped. Returns the rows copied.
PICTORA_EXPORT int GetDIBits(HBITMAP Bitmap, uint32_t StartScan, uint32_t ScanLines, void* Bits, BITMAPINFO* Info, unsigned Usage);

// Replaces the named rows of the bitmap by the given rows. Raises no change
// notification. Returns the rows copied.
PICTORA_EXPORT int SetDIBits(HBITMAP Bitmap, uint32_t StartScan, uint32_t ScanLines, const void* Bits, const BITMAPINFO* Info,
              unsigned Usage);

}  // namespace pictora
