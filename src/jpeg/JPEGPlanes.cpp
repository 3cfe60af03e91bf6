/*
 * Lays out a band's Y, Cb and Cr planes in one block and fills them with TurboJPEG's YUV encoder
 * at 4:2:0. TJPEGPlaneLayout fixes the offsets from the width and a band's maximum height.
 * TJPEGPlaneMaker pads each row in place, then converts into the block at the offsets for MaxRows.
 * TJPEGRowWriter::WritePlanes reads the block back using the same offsets.
 */
#include "jpeg/JPEGPlanes.h"

#include "jpeg/TurboHandle.h"
#include "platform/SysUtils.h"

#include <cstring>

namespace pictora {

// Width 100 gives PaddedWidth 112, YStride 112 and CStride 56.
TJPEGPlaneLayout::TJPEGPlaneLayout(int Width)
    : PaddedWidth((Width + 15) / 16 * 16), YStride(PaddedWidth), CStride(PaddedWidth / 2)
{
}

size_t TJPEGPlaneLayout::Bytes(int Rows) const { return CrOffset(Rows) + size_t(CStride) * size_t((Rows + 1) / 2); }
// The Y plane holds an even number of rows: for Rows 5, CbOffset is 6 × 112 = 672, CrOffset 672 +
// 3 × 56 = 840, and Bytes 840 + 168 = 1008.
size_t TJPEGPlaneLayout::CbOffset(int Rows) const { return size_t(YStride) * size_t((Rows + 1) / 2 * 2); }
size_t TJPEGPlaneLayout::CrOffset(int Rows) const
{
    return CbOffset(Rows) + size_t(CStride) * size_t((Rows + 1) / 2);
}

TJPEGPlaneMaker::TJPEGPlaneMaker(int Width, TJPEGRowLayout Layout)
    : FLayout(Width), FWidth(Width), FRowLayout(Layout), FHandle(tjInitCompress())
{
    if (!FHandle)
        throw EOutOfMemory(QStringLiteral("Out of memory starting the JPEG encoder"));
}

void TJPEGPlaneMaker::Make(uint8_t* Rows, std::ptrdiff_t Stride, int Count, int MaxRows, uint8_t* Planes)
{
    // The planes sit at the offsets for MaxRows, so a Count above it would write Y rows into the
    // Cb plane.
    if (Count <= 0 || Count > MaxRows)
        throw EJPEGError(QStringLiteral("A band of %1 rows does not fit planes of %2").arg(Count).arg(MaxRows));
    const bool Four = FRowLayout == TJPEGRowLayout::BGRX;
    const int PixelBytes = Four ? 4 : 3;
    // The encoder copies a row's last pixel out to the end of its last
    // 16-pixel group before it halves the chroma.
    if (FLayout.PaddedWidth > FWidth)
        for (int J = 0; J < Count; ++J) {
            uint8_t* Row = Rows + J * Stride;
            const uint8_t* Last = Row + (FWidth - 1) * PixelBytes;
            for (int X = FWidth; X < FLayout.PaddedWidth; ++X)
                std::memcpy(Row + X * PixelBytes, Last, size_t(PixelBytes));
        }
    // Offsets come from MaxRows, not Count, so the reader finds Cb and Cr in the same place for
    // every band, the short last one included.
    unsigned char* Destination[3] = {Planes, Planes + FLayout.CbOffset(MaxRows), Planes + FLayout.CrOffset(MaxRows)};
    int Strides[3] = {FLayout.YStride, FLayout.CStride, FLayout.CStride};
    // The encoder is given PaddedWidth, so it reads the copied edge pixels; a non-zero return is
    // raised as an error with the handle's message.
    if (tjEncodeYUVPlanes(FHandle.get(), Rows, FLayout.PaddedWidth, int(Stride), Count, Four ? TJPF_BGRX : TJPF_BGR,
                          Destination, Strides, TJSAMP_420, 0) != 0)
        RaiseTurboJPEGError(FHandle.get());
}

}  // namespace pictora
