// Geometry of the brightness and saturation graphs of TPictora.
#pragma once

#include <cstdint>

namespace pictora {

// The x of bin I (0..255) in a graph whose area starts at X and is W + 1
// pixels wide: X + Round(I / 255 x W).
int GraphBinX(int I, int X, int W);
// The y of a level Count out of Scale in a graph whose area starts at Y and is
// H + 1 pixels high: Y + H - Round(Count / Scale x H). Scale > 0.
int GraphLevelY(int64_t Count, int64_t Scale, int Y, int H);

}  // namespace pictora
