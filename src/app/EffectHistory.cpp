#include "app/EffectHistory.h"

#include "control/Pictora.h"

using namespace pictora;

void ApplyEffects(TPictora& Control, const std::vector<TEffect>& Effects)
{
    for (TEffect Effect : Effects)
        ApplyEffect(Control, Effect);
}

void TEffectHistory::Add(TEffect Effect)
{
    FApplied.push_back(Effect);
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
    return Effect == TEffect::FlipHorizontal || Effect == TEffect::FlipVertical;
}

QRectF RegionBeforeEffects(const std::vector<TEffect>& Effects, QSizeF Picture, QRectF Region)
{
    // Flips are their own inverses and commute: only their parity counts.
    bool Horizontal = false, Vertical = false;
    for (TEffect Effect : Effects) {
        Horizontal ^= Effect == TEffect::FlipHorizontal;
        Vertical ^= Effect == TEffect::FlipVertical;
    }
    if (Horizontal)
        Region.moveLeft(Picture.width() - Region.right());
    if (Vertical)
        Region.moveTop(Picture.height() - Region.bottom());
    return Region;
}
