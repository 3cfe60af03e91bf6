#include "pixels/Rotation.h"

#include "pixels/PixelPool.h"
#include "pixels/TurnedAlpha.h"
#include "platform/Orientation.h"
#include "platform/SysUtils.h"

#include <memory>

namespace pictora {

namespace {

// A 32-bit image of Width x Height whose pixels live in a block of the pixel
// pool. A quarter turn needs a second picture's worth of memory every time;
// fresh memory costs a page fault and a cleared page per 4 KiB, as much as
// the turn itself. When the image is dropped its block goes back to the pool,
// so turning again reuses the memory the picture before the last turn had.
// The pool keeps at most kKeptBlocks blocks, so this bounds what stays.
QImage PooledImage(int Width, int Height, QImage::Format Format)
{
    const qsizetype Stride = qsizetype(Width) * 4;
    auto Block = std::make_unique<TPixelBlock>(size_t(Stride) * size_t(Height));
    QImage Image(Block->Data(), Width, Height, Stride, Format,
                 [](void* Owned) { delete static_cast<TPixelBlock*>(Owned); }, Block.get());
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory turning a %1 x %2 picture").arg(Height).arg(Width));
    Block.release();  // the image owns it now
    return Image;
}

// A quarter turn (Orientation 6 or 8, the Exif values whose upright turns
// these are) builds the turned image beside the old one, so Bitmap stays as
// it was until the new image replaces it.
void TurnBitmap(TBitmap* Bitmap, int Orientation)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    const QImage& Image = Bitmap->Image();
    QImage Turned = PooledImage(Image.height(), Image.width(), Image.format());
    OrientImageInto(Image, Turned, Orientation);
    QImage Alpha = TurnedAlpha(Bitmap, Orientation);
    const HPALETTE Palette = Bitmap->Palette();
    const auto Kept = Palette ? std::make_shared<const TPaletteData>(*Palette) : nullptr;
    Bitmap->FromQImage(Turned);
    if (Kept)
        Bitmap->SetPalette(Kept);
    TakeAlpha(Bitmap, std::move(Alpha));
}

}  // namespace

void RotateBitmapLeft(TBitmap* Bitmap) { TurnBitmap(Bitmap, 8); }

void RotateBitmapRight(TBitmap* Bitmap) { TurnBitmap(Bitmap, 6); }

void RotateBitmap180(TBitmap* Bitmap)
{
    // Rows change places in pairs, in place: only an image shared with
    // another bitmap is copied first (EOutOfMemory, unchanged, when it
    // cannot be), and nothing can fail once the pixels move.
    if (!Bitmap || Bitmap->Empty())
        return;
    QImage Alpha = TurnedAlpha(Bitmap, 3);
    OrientImage(Bitmap->ImageForWriting(), 3);
    TakeAlpha(Bitmap, std::move(Alpha));
}

}  // namespace pictora
