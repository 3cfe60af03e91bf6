// The effects chosen since a picture was loaded, in their order, with the
// ones taken back kept for redo. The window re-applies the list after every
// slider move, so an effect lasts until it is undone, reset or a new picture
// is loaded.
#pragma once

#include "control/PictoraEffect.h"
#include "control/ZoomGeometry.h"

#include <QSizeF>
#include <vector>

using TEffect = pictora::TEffect;
// Runs every effect of Effects on Control, first to last.
void ApplyEffects(pictora::TPictora& Control, const std::vector<TEffect>& Effects);
void ApplyEffects(pictora::TPictoraImage& Image, const std::vector<TEffect>& Effects);

// True for the effects that move pixels to other places (flips, turns).
bool MovesPixels(TEffect Effect);
// The size of a picture of size Picture after Effects (quarter turns swap
// the sides).
QSizeF SizeAfterEffects(const std::vector<TEffect>& Effects, QSizeF Picture);
// How the picture after Effects lies over the picture before them.
pictora::TViewOrientation OrientationAfterEffects(const std::vector<TEffect>& Effects);

class TEffectHistory {
public:
    // The effects in force, first chosen first.
    const std::vector<TEffect>& Applied() const { return FApplied; }
    bool CanUndo() const { return !FApplied.empty(); }
    bool CanRedo() const { return !FUndone.empty(); }

    // A newly chosen effect: appended; what was undone can no longer be redone.
    void Add(TEffect Effect);
    // Moves the last effect to the redo stack; false when there is none.
    bool Undo();
    // Brings back the effect undone last; false when there is none.
    bool Redo();
    // Forgets everything (a load, a reset).
    void Clear();

private:
    std::vector<TEffect> FApplied;
    std::vector<TEffect> FUndone;  // last undone at the back
};
