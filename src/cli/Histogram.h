// The histogram the tool prints: the same 256 bins the control's DrawGraph
// counts, read from the picture object's working pixel buffer.
#pragma once

#include "control/PictoraImage.h"

#include <array>
#include <cstdint>

namespace pictora::cli {

using THistogram = std::array<int64_t, 256>;

// Counts every pixel of the object's picture into its bin (Kind 1 the
// rounded luminance, Kind 2 the rounded saturation, both by the row counters
// DrawGraph uses; any other Kind counts nothing). The picture is not changed.
THistogram CountHistogram(TPictoraImage& Image, int Kind);

// Count[i] becomes the number of pixels in bins 0 to i.
void MakeCumulative(THistogram& Counts);

// Draws the object's graph (DrawGraph at 0, 0 with the given size) into a new
// white bitmap of that size.
void DrawGraphBitmap(TPictoraImage& Image, int Kind, bool Cumulative, int Width, int Height, TBitmap& Result);

}  // namespace pictora::cli
