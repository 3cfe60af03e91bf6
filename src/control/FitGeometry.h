// Where the control draws its picture: the destination rectangle for each
// scale style, as a pure function of the control's and the picture's sizes.
#pragma once

#include "platform/Types.h"

#include <cstdint>

namespace pictora {

// The scale styles, in the order of TPictora::TScaleStyle.
enum TFitStyle : uint8_t { fsNormal, fsScale, fsStretchXY, fsStretchX, fsStretchY };

struct TFitInput {
    int ControlWidth = 0;   // pixels, the control's Width
    int ControlHeight = 0;  // pixels, the control's Height
    int PictureWidth = 0;   // the picture's natural size in pixels
    int PictureHeight = 0;
    TFitStyle Style = fsNormal;
    bool OverSize = false;  // fsScale may enlarge a picture smaller than the area
    bool Center = false;    // centre in the available area
    bool Border = false;    // one-pixel frame: area reduced by 2, rectangle moved by (1, 1)
};

// The nearest single-precision value of Numerator / Denominator (Denominator
// non-zero). Both are exact in single precision up to 2^24, so one IEEE
// division rounds the exact quotient once.
float SingleRatio(int Numerator, int Denominator);

// Scale factor of fsScale: the smaller of the two single-precision ratios of
// the available area to the picture, limited to 1.0 unless OverSize.
float ScaleFactor(int AvailableWidth, int AvailableHeight, int PictureWidth, int PictureHeight, bool OverSize);

// The destination rectangle (right and bottom exclusive) on the control's
// canvas. Sizes come from the style; the scale step truncates picture size x
// scale toward zero; centring divides the difference to the available area by
// 2 truncating toward zero (a larger picture is cut evenly on both sides).
// The picture must be non-empty. Arithmetic is 32-bit, which gives the 16-bit
// results for every size below 32768 without wrapping above it.
TRect FitRect(const TFitInput& In);

}  // namespace pictora
