/*
 * Keeps the applied and the undone effects as two stacks, and works out what a list of effects
 * does to a picture's size and orientation without touching pixels. Undo and Redo move one effect
 * between the stacks, and Add empties the redo stack.
 */
#include "app/EffectHistory.h"

#include "control/Pictora.h"

using namespace pictora;

void ApplyEffects(TPictora& Control, const std::vector<TEffect>& Effects)
{
    for (TEffect Effect : Effects)
        ApplyEffect(Control, Effect);
}

void ApplyEffects(TPictoraImage& Image, const std::vector<TEffect>& Effects)
{
    for (TEffect Effect : Effects)
        ApplyEffect(Image, Effect);
}

void TEffectHistory::Add(TEffect Effect)
{
    FApplied.push_back(Effect);
    // A new effect after some undos starts a new branch, so the undone effects cannot come back.
    FUndone.clear();
}

bool TEffectHistory::Undo()
{
    if (FApplied.empty())
        return false;
    FUndone.push_back(FApplied.back());
    FApplied.pop_back();
    return true;
}

bool TEffectHistory::Redo()
{
    if (FUndone.empty())
        return false;
    FApplied.push_back(FUndone.back());
    FUndone.pop_back();
    return true;
}

void TEffectHistory::Clear()
{
    FApplied.clear();
    FUndone.clear();
}

bool MovesPixels(TEffect Effect)
{
    return Effect != TEffect::Invert && Effect != TEffect::Gray;
}

namespace {

bool TurnsQuarter(TEffect Effect)
{
    return Effect == TEffect::RotateLeft || Effect == TEffect::RotateRight;
}

}  // namespace

QSizeF SizeAfterEffects(const std::vector<TEffect>& Effects, QSizeF Picture)
{
    for (TEffect Effect : Effects)
        if (TurnsQuarter(Effect))
            Picture.transpose();
    return Picture;
}

pictora::TViewOrientation OrientationAfterEffects(const std::vector<TEffect>& Effects)
{
    pictora::TViewOrientation O;
    for (TEffect Effect : Effects) {
        // The turn cases build the new value from all three old fields at once, so they read
        // Before and not the half-updated O.
        const pictora::TViewOrientation Before = O;
        switch (Effect) {
        case TEffect::FlipHorizontal: O.MirroredX = !O.MirroredX; break;
        case TEffect::FlipVertical: O.MirroredY = !O.MirroredY; break;
        // A half turn is the same as mirroring both axes.
        case TEffect::Rotate180:
            O.MirroredX = !O.MirroredX;
            O.MirroredY = !O.MirroredY;
            break;
        // A quarter turn clockwise takes (x, y) to (h - y, x): the new x axis
        // is the old y axis reversed.
        case TEffect::RotateRight: O = {!Before.Transposed, !Before.MirroredY, Before.MirroredX}; break;
        // Anticlockwise: (x, y) to (y, w - x).
        case TEffect::RotateLeft: O = {!Before.Transposed, Before.MirroredY, !Before.MirroredX}; break;
        default: break;
        }
    }
    return O;
}
