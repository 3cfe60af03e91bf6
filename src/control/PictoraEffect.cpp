#include "control/PictoraEffect.h"

#include "control/Pictora.h"

namespace pictora {

void ApplyEffect(TPictora& Control, TEffect Effect)
{
    switch (Effect) {
    case TEffect::Invert: Control.Invert(); break;
    case TEffect::Gray: Control.ToGray(); break;
    case TEffect::FlipHorizontal: Control.FlipHorizontal(); break;
    case TEffect::FlipVertical: Control.FlipVertical(); break;
    }
}

}  // namespace pictora
