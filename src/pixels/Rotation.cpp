#include "pixels/Rotation.h"

#include "platform/Orientation.h"
#include "platform/SysUtils.h"

#include <memory>

namespace pictora {

namespace {

// Orientation is the Exif value whose upright turn is the one wanted.
void TurnBitmap(TBitmap* Bitmap, int Orientation)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    // OrientImage builds a quarter-turned image beside the old one; a half
    // turn works in place, so it gets a copy of its own first. Either way
    // Bitmap stays as it was until the new image replaces it.
    QImage Image = Bitmap->Image();
    if (!OrientationSwapsSides(Orientation)) {
        Image = Image.copy();
        if (Image.isNull())
            throw EOutOfMemory(QStringLiteral("Out of memory turning a %1 x %2 picture")
                                   .arg(Bitmap->Width())
                                   .arg(Bitmap->Height()));
    }
    OrientImage(Image, Orientation);
    const HPALETTE Palette = Bitmap->Palette();
    const auto Kept = Palette ? std::make_shared<const TPaletteData>(*Palette) : nullptr;
    Bitmap->FromQImage(Image);
    if (Kept)
        Bitmap->SetPalette(Kept);
}

}  // namespace

void RotateBitmapLeft(TBitmap* Bitmap) { TurnBitmap(Bitmap, 8); }

void RotateBitmapRight(TBitmap* Bitmap) { TurnBitmap(Bitmap, 6); }

void RotateBitmap180(TBitmap* Bitmap) { TurnBitmap(Bitmap, 3); }

}  // namespace pictora
