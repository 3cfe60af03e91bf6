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
    FPicture = std::make_unique<TPicture>();
    FPicture->SetOnChange([this](TObject* Sender) { PictureChanged(Sender); });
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
    // The picture goes first, without reporting its release to a control that
    // is being destroyed.
    FPicture->SetOnChange({});
    FPicture.reset();
}

void TPictora::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    PictureChanged(this);
}

void TPictora::SetBorder(bool Value)
{
    if (Value == FBorder)
        return;
    FBorder = Value;
    PictureChanged(this);
}

void TPictora::SetCenter(bool Value)
{
    if (Value == FCenter)
        return;
    FCenter = Value;
    PictureChanged(this);
}

void TPictora::SetForceOpaque(bool Value)
{
    if (Value == FForceOpaque)
        return;
    FForceOpaque = Value;
    PictureChanged(this);
}

void TPictora::SetOverSize(bool Value)
{
    if (Value == FOverSize)
        return;
    FOverSize = Value;
    PictureChanged(this);
}

void TPictora::SetScaleStyle(TScaleStyle Value)
{
    if (Value == FScaleStyle)
        return;
    FScaleStyle = Value;
    PictureChanged(this);
}

void TPictora::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    PictureChanged(this);
}

void TPictora::SetPicture(TPicture* Value)
{
    // The picture object reports the change, which runs PictureChanged.
    FPicture->Assign(Value);
}

void TPictora::PictureChanged(TObject*)
{
    const int Allowance = FBorder ? 2 : 0;
    const int PictureWidth = FPicture->Width();
    const int PictureHeight = FPicture->Height();
    if (FAutoSize && PictureWidth > 0 && PictureHeight > 0)
        SetBounds(Left(), Top(), PictureWidth + Allowance, PictureHeight + Allowance);

    // An auto-sized bitmap covers the whole control, so the parent's
    // background need not be erased beneath it.
    const bool IsBitmap = dynamic_cast<TBitmap*>(FPicture->Graphic()) != nullptr;
    if (FForceOpaque || (IsBitmap && FAutoSize))
        SetControlStyle(ControlStyle() | csOpaque);
    else
        SetControlStyle(ControlStyle() & ~csOpaque);

    Invalidate();
}

HPALETTE TPictora::GetPalette()
{
    if (const auto* Bitmap = dynamic_cast<const TBitmap*>(FPicture->Graphic()))
        return Bitmap->Palette();
    return nullptr;
}

}  // namespace pictora
