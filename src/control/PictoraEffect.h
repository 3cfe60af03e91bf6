// The whole-picture effects of TPictora as values, for callers that keep a
// list of them (the window's undo history, the command-line tool's options).
#pragma once

#include <pictora/pictora_export.h>

#include <vector>

namespace pictora {

class TPictora;
class TPictoraImage;

enum class TEffect { Invert, Gray, FlipHorizontal, FlipVertical, RotateLeft, RotateRight, Rotate180 };

// Runs Effect on Control's picture through the control's own method
// (Invert, ToGray, FlipHorizontal, FlipVertical, RotateLeft, RotateRight,
// Rotate180).
PICTORA_EXPORT void ApplyEffect(TPictora& Control, TEffect Effect);
// The same on a picture object (its own methods of those names).
PICTORA_EXPORT void ApplyEffect(TPictoraImage& Image, TEffect Effect);

// What a run of effects does to the picture's geometry, as the Exif
// orientation (1..8) whose upright turn does the same: 1 for none, 2 and 4
// for the flips, 8 and 6 for the quarter turns, 3 for the half turn, and
// their composition for a run of them. 0 when any effect changes colours
// (Invert, Gray), so that the picture is more than turned or mirrored.
PICTORA_EXPORT int GeometryOfEffects(const std::vector<TEffect>& Effects);

}  // namespace pictora
