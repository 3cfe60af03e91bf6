// Whole-row pixel kernels on 24-bit rows (pixels blue, green, red) and on
// the display format's 32-bit rows (blue, green, red, a fourth byte that
// every 32-bit kernel sets to 0xFF, as writing 24-bit rows back does), and
// the helper that runs a kernel over every row of a picture.
#pragma once

#include "platform/Parallel.h"

#include <algorithm>
#include <cstdint>

namespace pictora {

// Complements the first Bytes bytes of Row.
void InvertBytes(uint8_t* Row, int64_t Bytes);
// Every pixel becomes gray with its luminance (RefLuma).
void GrayRow(uint8_t* Row, int Width);
// GrayRow and MirrorRow on 32-bit pixels.
void GrayPixels(uint8_t* Row, int Width);
void MirrorPixels(uint8_t* Row, int Width);
// Complements the colour bytes of the first Pixels 32-bit pixels.
void InvertPixels(uint8_t* Row, int64_t Pixels);
// Exchanges the first Pixels 32-bit pixels of A and B (which do not overlap).
void SwapPixels(uint8_t* A, uint8_t* B, int64_t Pixels);
// Sets the fourth byte of the first Pixels 32-bit pixels to 0xFF.
void MakeOpaque(uint8_t* Row, int64_t Pixels);
// Reverses the order of the first Width pixels, in place.
void MirrorRow(uint8_t* Row, int Width);
// Adds each pixel's luminance bin (Counts[RefLuma]) or saturation bin
// (Counts[RefSaturationBin]) to Counts.
void CountLuma(const uint8_t* Row, int Width, int64_t Counts[256]);
void CountSaturation(const uint8_t* Row, int Width, int64_t Counts[256]);

// Runs Body(First, Last) over row ranges covering [0, Rows); on the worker
// pool when the rows hold enough work (BytesPerRow each) to pay for it.
template <class TBody>
void ForRowRanges(int64_t Rows, int64_t BytesPerRow, const TBody& Body)
{
    constexpr int64_t kParallelBytes = int64_t(1) << 19;
    constexpr int64_t kShareBytes = int64_t(1) << 17;
    if (Rows <= 0)
        return;
    if (Rows * BytesPerRow < kParallelBytes || Rows < 2) {
        Body(int64_t(0), Rows);
        return;
    }
    ParallelFor(Rows, std::max<int64_t>(1, kShareBytes / std::max<int64_t>(1, BytesPerRow)),
                [&](int64_t First, int64_t Last) { Body(First, Last); });
}

}  // namespace pictora
