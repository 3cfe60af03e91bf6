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

QRectF RegionBeforeEffects(const std::vector<TEffect>& Effects, QSizeF Picture, QRectF Region)
{
    // Undo the effects last to first; Size is the picture's size before the
    // effect being undone.
    std::vector<QSizeF> Before;
    for (TEffect Effect : Effects) {
        Before.push_back(Picture);
        if (TurnsQuarter(Effect))
            Picture.transpose();
    }
    for (size_t I = Effects.size(); I-- > 0;) {
        const QSizeF Size = Before[I];
        const QRectF R = Region;
        switch (Effects[I]) {
        case TEffect::FlipHorizontal: Region.moveLeft(Size.width() - R.right()); break;
        case TEffect::FlipVertical: Region.moveTop(Size.height() - R.bottom()); break;
        case TEffect::Rotate180:
            Region.moveLeft(Size.width() - R.right());
            Region.moveTop(Size.height() - R.bottom());
            break;
        // A quarter turn clockwise takes (x, y) to (h - y, x).
        case TEffect::RotateRight: Region = QRectF(R.top(), Size.height() - R.right(), R.height(), R.width()); break;
        // Anticlockwise: (x, y) to (y, w - x).
        case TEffect::RotateLeft: Region = QRectF(Size.width() - R.bottom(), R.left(), R.height(), R.width()); break;
        default: break;
        }
    }
    return Region;
}
