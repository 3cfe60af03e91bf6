#include "control/PictoraEffect.h"

#include "control/Pictora.h"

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
    }
}

}  // namespace

void ApplyEffect(TPictora& Control, TEffect Effect) { Run(Control, Effect); }

void ApplyEffect(TPictoraImage& Image, TEffect Effect) { Run(Image, Effect); }

}  // namespace pictora
