// TPictora: construction, destruction, the property setters and the common
// change handling (auto-size, opaque flag, invalidate), and the palette query.
#include "control/Pictora.h"

#include "heif/HEIFBitmap.h"
#include "jpeg/JPEGRegistration.h"

namespace pictora {

TPictora::TPictora(QWidget* Owner) : TGraphicControl(Owner)
{
    // A program that loads through the control's picture finds the JPEG
    // formats there; Qt is running by now (the control is a widget).
    RegisterJPEGFileFormats();
    RegisterHEIFFileFormats();
    Picture()->SetOnChange([this](TObject* Sender) { PictureChanged(Sender); });
    SetHeight(105);
    SetWidth(105);
    // Both fields are still zero: neither setter reacts.
    SetScaleStyle(ssNormal);
    SetTransparent(false);
    FShowProgress = false;
    FScaleRatio = 100;
    FBlockSmoothing = false;
    FForceGray = false;
    FForceOpaque = false;
    FOptimize = true;
    FQuality = 80;
    FSmoothing = 0;
}

TPictora::~TPictora()
{
    // The picture object goes with the control, without reporting its
    // release to a control that is being destroyed.
    Picture()->SetOnChange({});
}

void TPictora::SetAutoSize(bool Value)
{
    const bool Changed = Value != FAutoSize;
    FAutoSize = Value;
    PictureChanged(this);
    if (Changed)
        Q_EMIT AutoSizeChanged();
}

void TPictora::SetBorder(bool Value)
{
    if (Value == FBorder)
        return;
    FBorder = Value;
    PictureChanged(this);
    Q_EMIT BorderChanged();
}

void TPictora::SetCenter(bool Value)
{
    if (Value == FCenter)
        return;
    FCenter = Value;
    PictureChanged(this);
    Q_EMIT CenterChanged();
}

void TPictora::SetForceOpaque(bool Value)
{
    if (Value == FForceOpaque)
        return;
    FForceOpaque = Value;
    PictureChanged(this);
    Q_EMIT ForceOpaqueChanged();
}

void TPictora::SetOverSize(bool Value)
{
    if (Value == FOverSize)
        return;
    FOverSize = Value;
    PictureChanged(this);
    Q_EMIT OverSizeChanged();
}

void TPictora::SetScaleStyle(TScaleStyle Value)
{
    if (Value == FScaleStyle)
        return;
    FScaleStyle = Value;
    PictureChanged(this);
    Q_EMIT ScaleStyleChanged();
}

void TPictora::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    PictureChanged(this);
    Q_EMIT TransparentChanged();
}

void TPictora::SetPicture(TPicture* Value)
{
    // The picture object reports the change, which runs PictureChanged.
    Picture()->Assign(Value);
}

void TPictora::PictureChanged(TObject*)
{
    const int Allowance = FBorder ? 2 : 0;
    const int PictureWidth = Picture()->Width();
    const int PictureHeight = Picture()->Height();
    if (FAutoSize && PictureWidth > 0 && PictureHeight > 0)
        SetBounds(Left(), Top(), PictureWidth + Allowance, PictureHeight + Allowance);

    // An auto-sized bitmap covers the whole control, so the parent's
    // background need not be erased beneath it.
    const bool IsBitmap = dynamic_cast<TBitmap*>(Picture()->Graphic()) != nullptr;
    if (FForceOpaque || (IsBitmap && FAutoSize))
        SetControlStyle(ControlStyle() | csOpaque);
    else
        SetControlStyle(ControlStyle() & ~csOpaque);

    Invalidate();
    Q_EMIT PictureChanged();
}

HPALETTE TPictora::GetPalette()
{
    if (const auto* Bitmap = dynamic_cast<const TBitmap*>(Picture()->Graphic()))
        return Bitmap->Palette();
    return nullptr;
}

}  // namespace pictora
