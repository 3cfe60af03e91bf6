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
