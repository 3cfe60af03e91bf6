// The brightness and saturation graphs: the one histogram counter, the
// geometry of the drawn graph, and the drawing.
#pragma once

#include "pixels/WorkingBuffer.h"

#include <array>
#include <cstdint>

namespace pictora {

class TCanvas;

// Graph kinds: 1 the rounded luminance, 2 the rounded saturation.
constexpr int GraphBrightness = 1;
constexpr int GraphSaturation = 2;

using TGraphBins = std::array<int64_t, 256>;

// Counts every pixel of Bitmap into its bin of Kind (1 or 2; any other Kind
// counts nothing), reading the pixels piece by piece through Buffer, which
// is released afterwards. Bitmap is not changed. Pixels receives the number
// of pixels the picture has (0 for nullptr or a bitmap without pixels),
// whatever Kind. A block that cannot be allocated raises EOutOfMemory.
TGraphBins CountGraphBins(TWorkingBuffer& Buffer, TBitmap* Bitmap, int Kind, int64_t* Pixels = nullptr);

// The x of bin I (0..255) in a graph whose area starts at X and is W + 1
// pixels wide: X + Round(I / 255 x W).
int GraphBinX(int I, int X, int W);
// The y of a level Count out of Scale in a graph whose area starts at Y and is
// H + 1 pixels high: Y + H - Round(Count / Scale x H). Scale > 0.
int GraphLevelY(int64_t Count, int64_t Scale, int Y, int H);

// Clears the rectangle X, Y, X + Width - 1, Y + Height - 1 of Canvas and draws
// the graph of Kind into it: a line per bin scaled to the fullest bin, or
// (Cumulative) the filled area under the running total scaled to the number
// of pixels. Without a counted pixel only the cleared rectangle is drawn.
void DrawBitmapGraph(TWorkingBuffer& Buffer, TBitmap* Bitmap, int Kind, bool Cumulative, TCanvas* Canvas, int X,
                     int Y, int Width, int Height);
// The same drawing from bins counted already (Pixels: the picture's number
// of pixels), for a caller that keeps them up to date itself.
void DrawGraphBins(TGraphBins Bins, int64_t Pixels, bool Cumulative, TCanvas* Canvas, int X, int Y, int Width,
                   int Height);

}  // namespace pictora
