// The whole-picture effects of TPictora as values, for callers that keep a
// list of them (the window's undo history, the command-line tool's options).
#pragma once

#include <pictora/pictora_export.h>

namespace pictora {

class TPictora;
class TPictoraImage;

enum class TEffect { Invert, Gray, FlipHorizontal, FlipVertical };

// Runs Effect on Control's picture through the control's own method
// (Invert, ToGray, FlipHorizontal, FlipVertical).
PICTORA_EXPORT void ApplyEffect(TPictora& Control, TEffect Effect);
// The same on a picture object (its own methods of those names).
PICTORA_EXPORT void ApplyEffect(TPictoraImage& Image, TEffect Effect);

}  // namespace pictora
