// Describing a bitmap as a device-independent bitmap header.
#pragma once

#include "platform/DIB.h"

#include <cstdint>

namespace pictora {

// Bytes of one DIB row holding Bits bits: ((Bits + 31) div 32) * 4.
int32_t DIBRowBytes(int32_t Bits);

// Fills the 40-byte header from the bitmap's description: bottom-up rows,
// biBitCount planes x bits per pixel with 16 and 32 replaced by 24, no
// compression, biSizeImage = DIBRowBytes(width x bitcount) x height.
void FillDIBHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header);

// HeaderSize: bytes of the header block (40 for 24 bits per pixel, else 40 plus
// a colour table of 2^biBitCount entries); ImageSize: the header's biSizeImage.
void MeasureDIB(HBITMAP Bitmap, uint16_t& HeaderSize, int32_t& ImageSize);

}  // namespace pictora
