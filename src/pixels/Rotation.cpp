#include "pixels/Rotation.h"

#include "platform/Orientation.h"

#include <memory>

namespace pictora {

namespace {

// A quarter turn (Orientation 6 or 8, the Exif values whose upright turns
// these are) builds the turned image beside the old one, so Bitmap stays as
// it was until the new image replaces it.
void TurnBitmap(TBitmap* Bitmap, int Orientation)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    QImage Image = Bitmap->Image();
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

void RotateBitmap180(TBitmap* Bitmap)
{
    // Rows change places in pairs, in place: only an image shared with
    // another bitmap is copied first (EOutOfMemory, unchanged, when it
    // cannot be), and nothing can fail once the pixels move.
    if (Bitmap && !Bitmap->Empty())
        OrientImage(Bitmap->ImageForWriting(), 3);
}

}  // namespace pictora
