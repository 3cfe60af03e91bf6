#include "control/PictoraEffect.h"

#include "control/Pictora.h"
#include "platform/Orientation.h"

namespace pictora {

void ApplyEffect(TPictora& Control, TEffect Effect)
{
    switch (Effect) {
    case TEffect::Invert: Control.Invert(); break;
    case TEffect::Gray: Control.ToGray(); break;
    case TEffect::FlipHorizontal: Control.FlipHorizontal(); break;
    case TEffect::FlipVertical: Control.FlipVertical(); break;
    case TEffect::RotateLeft: Control.RotateLeft(); break;
    case TEffect::RotateRight: Control.RotateRight(); break;
    case TEffect::Rotate180: Control.Rotate180(); break;
    }
}

int GeometryOfEffects(const std::vector<TEffect>& Effects)
{
    int Result = 1;
    for (TEffect Effect : Effects) {
        int Turn = 0;
        switch (Effect) {
        case TEffect::Invert:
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
