/*
 * Runs each TEffect through a template on the same-named methods of the control or the picture
 * object, and folds a run of effects into one Exif orientation by composing each effect's
 * orientation in list order. A colour effect ends the fold with 0.
 */
#include "control/PictoraEffect.h"

#include "control/Pictora.h"
#include "platform/Orientation.h"

namespace pictora {

namespace {

// The control and the picture object have the same effect methods.
template <class T>
void Run(T& Target, TEffect Effect)
{
    switch (Effect) {
    case TEffect::Invert: Target.Invert(); break;
    case TEffect::Gray: Target.ToGray(); break;
    case TEffect::FlipHorizontal: Target.FlipHorizontal(); break;
    case TEffect::FlipVertical: Target.FlipVertical(); break;
    case TEffect::RotateLeft: Target.RotateLeft(); break;
    case TEffect::RotateRight: Target.RotateRight(); break;
    case TEffect::Rotate180: Target.Rotate180(); break;
    }
}

}  // namespace

void ApplyEffect(TPictora& Control, TEffect Effect) { Run(Control, Effect); }

void ApplyEffect(TPictoraImage& Image, TEffect Effect) { Run(Image, Effect); }

int GeometryOfEffects(const std::vector<TEffect>& Effects)
{
    // Starts at orientation 1, the identity, so an empty list gives 1.
    int Result = 1;
    for (TEffect Effect : Effects) {
        int Turn = 0;
        switch (Effect) {
        case TEffect::Invert:
        // Returns at once: no orientation can express a colour change, so the effects after it are
        // not looked at.
        case TEffect::Gray: return 0;
        case TEffect::FlipHorizontal: Turn = 2; break;
        case TEffect::FlipVertical: Turn = 4; break;
        case TEffect::RotateLeft: Turn = 8; break;
        case TEffect::RotateRight: Turn = 6; break;
        case TEffect::Rotate180: Turn = 3; break;
        }
        Result = ComposeOrientations(Result, Turn);
    }
    return Result;
}

}  // namespace pictora
