// A band of rows as the planes the JPEG encoder codes, made ahead of it.
//
// The encoder of TJPEGRowWriter converts its rows to YCbCr and halves the
// chroma both ways (4:2:0) before it transforms them. TJPEGPlaneMaker does
// that step with the library's own converter and downsampler (TurboJPEG's
// YUV encoder, the same code), so that it can run on another thread than
// the encoder, and the bytes written stay exactly those of rows given to
// the encoder.
//
// The planes are padded as the encoder pads: each row to whole 16-pixel
// groups by copies of its last pixel (the chroma of that edge depends on
// them), and a band of an odd number of rows by a copy of its last row.
#pragma once

#include "jpeg/JPEGWriter.h"
#include "jpeg/TurboHandle.h"

#include <cstddef>
#include <cstdint>

namespace pictora {

// Where a band's planes lie in one block: Y (PaddedWidth bytes a row, one
// row a picture row, an even number of rows), then Cb and Cr (half as wide
// and half as high).
struct TJPEGPlaneLayout {
    explicit TJPEGPlaneLayout(int Width);
    // Pixels each source row must have room for: Width rounded up to 16.
    int PaddedWidth = 0;
    int YStride = 0;
    int CStride = 0;
    // Bytes of the planes of a band of up to Rows rows.
    size_t Bytes(int Rows) const;
    size_t CbOffset(int Rows) const;
    size_t CrOffset(int Rows) const;
};

// Converts bands of rows to planes; one for each thread that converts (it
// holds a TurboJPEG handle). Raises EOutOfMemory when the handle cannot be
// made.
class TJPEGPlaneMaker {
public:
    TJPEGPlaneMaker(int Width, TJPEGRowLayout Layout);
    TJPEGPlaneMaker(const TJPEGPlaneMaker&) = delete;
    TJPEGPlaneMaker& operator=(const TJPEGPlaneMaker&) = delete;

    const TJPEGPlaneLayout& Layout() const { return FLayout; }

    // Converts Count rows (Stride bytes apart, Width pixels each in the
    // layout, with room for PaddedWidth; the pixels past Width are
    // overwritten with copies of the last one) into Planes, a block of
    // Layout().Bytes(MaxRows) for bands of up to MaxRows rows. Count is even
    // unless these are the picture's last rows. Raises EJPEGError.
    void Make(uint8_t* Rows, std::ptrdiff_t Stride, int Count, int MaxRows, uint8_t* Planes);

private:
    TJPEGPlaneLayout FLayout;
    int FWidth;
    TJPEGRowLayout FRowLayout;
    TTurboHandle FHandle;
};

}  // namespace pictora
