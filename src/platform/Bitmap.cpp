/*
 * Keeps a picture as a Format_RGB32 QImage (FImage) plus an optional Format_Alpha8 plane (FAlpha),
 * with FWidth and FHeight holding the size even when no image exists. Resizing keeps the
 * overlapping pixels and fills the rest with white, loading and saving go through the BMP codec,
 * and incoming QImages are split by SplitAlpha and joined again by JoinAlpha. FBits caches the
 * pointer from the last detaching write, so PixelsForWriting can skip QImage's non-const accessor
 * while that data is still unshared. The public setters and loaders end by calling Changed().
 */
#include "platform/AlphaPlane.h"
#include "platform/BmpCodec.h"
#include "platform/Graphics.h"
#include "platform/Parallel.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>

namespace pictora {

namespace {

// A new white image of the display format; EOutOfMemory when the size is over
// the library's limit (checked before allocating) or the allocation fails.
QImage NewWhiteImage(int Width, int Height)
{
    // The limit is checked first, so an oversized request fails with EOutOfMemory and no
    // allocation is attempted.
    if (!BitmapSizeAllowed(Width, Height))
        throw EOutOfMemory(QStringLiteral("Bitmap of %1 x %2 pixels is too large").arg(Width).arg(Height));
    QImage Image(Width, Height, QImage::Format_RGB32);
    // QImage gives a null image when it cannot allocate; that becomes the exception here.
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a bitmap of %1 x %2 pixels").arg(Width).arg(Height));
    return Image;
}

// Fills rows [Begin, End) of Image from column X on with white (all bytes
// 0xFF in Format_RGB32); large fills use both cores, which also spreads the
// first-touch page faults of a fresh image.
void FillWhite(uint8_t* Base, int64_t Stride, int Begin, int End, int X, int Width)
{
    // Nothing to fill when the row range is empty or X is already at the width, as for the
    // right-hand strip when the width did not grow.
    if (Begin >= End || X >= Width)
        return;
    const int64_t Bytes = int64_t(Width - X) * 4;
    // The grain aims at about 1 MiB per task: filling from X = 0 at width 1000 gives 4000 bytes a
    // row and 262 rows a task; the max of 1 covers rows longer than 1 MiB.
    pictora::ParallelFor(End - Begin, std::max<int64_t>(1, (1 << 20) / Bytes), [&](int64_t B, int64_t E) {
        for (int64_t y = Begin + B; y < Begin + E; ++y)
            std::memset(Base + y * Stride + int64_t(X) * 4, 0xFF, size_t(Bytes));
    });
}

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

// An empty bitmap has no QImage but still reports the size it was given.
int TBitmap::Width() const { return FImage.isNull() ? FWidth : FImage.width(); }
int TBitmap::Height() const { return FImage.isNull() ? FHeight : FImage.height(); }

void TBitmap::SetWidth(int Value)
{
    // Only a real change reaches SetSize, so setting the current width does not fire Changed.
    if (Value != Width())
        SetSize(Value, Height());
}

void TBitmap::SetHeight(int Value)
{
    if (Value != Height())
        SetSize(Width(), Value);
}

void TBitmap::SetSize(int NewWidth, int NewHeight)
{
    // Negative sizes are clamped to 0 before the comparison, so SetSize(-5, h) on an empty-width
    // bitmap is a no-op.
    NewWidth = std::max(NewWidth, 0);
    NewHeight = std::max(NewHeight, 0);
    if (NewWidth == Width() && NewHeight == Height())
        return;
    Resize(NewWidth, NewHeight);
    Changed();
}

void TBitmap::Resize(int NewWidth, int NewHeight)
{
    // Any resize drops the alpha plane, so the resized picture is fully opaque.
    FAlpha = QImage();
    if (NewWidth == 0 || NewHeight == 0) {
        // An empty bitmap keeps its other side: bounded as well, since the
        // pictures made from it later start from that size.
        if (!BitmapSizeAllowed(NewWidth, NewHeight))
            throw EOutOfMemory(QStringLiteral("Bitmap of %1 x %2 pixels is too large").arg(NewWidth).arg(NewHeight));
        FImage = QImage();
        FBits = nullptr;
        FWidth = NewWidth;
        FHeight = NewHeight;
        return;
    }
    // If this throws, FImage and the size are still the old ones.
    QImage Image = NewWhiteImage(NewWidth, NewHeight);
    uint8_t* Base = Image.bits();
    const int64_t Stride = Image.bytesPerLine();
    // The overlapping part of the old image is kept, the rest is white.
    int KeepWidth = 0, KeepHeight = 0;
    if (!FImage.isNull()) {
        // Both images use 4 bytes a pixel, so KeepWidth * 4 bytes of each row are copied from the
        // old image to the new one.
        KeepWidth = std::min(NewWidth, FImage.width());
        KeepHeight = std::min(NewHeight, FImage.height());
        const uint8_t* Old = FImage.constBits();
        const int64_t OldStride = FImage.bytesPerLine();
        for (int y = 0; y < KeepHeight; ++y)
            std::memcpy(Base + y * Stride, Old + y * OldStride, size_t(KeepWidth) * 4);
    }
    // Growing 100 x 50 to 150 x 80: this call whitens columns 100..149 of rows 0..49, and the next
    // whitens rows 50..79 entirely; when the new image is narrower, KeepWidth equals NewWidth and
    // this call returns at once.
    FillWhite(Base, Stride, 0, KeepHeight, KeepWidth, NewWidth);
    FillWhite(Base, Stride, KeepHeight, NewHeight, 0, NewWidth);
    FImage = std::move(Image);
    // The new image is shared with nobody yet, so its pointer can serve as the cached write
    // pointer.
    FBits = Base;
    FWidth = NewWidth;
    FHeight = NewHeight;
}

void TBitmap::LoadFromStream(TStream& Stream)
{
    // ReadBmp throws on bad data before any field is assigned, so a failed load leaves the bitmap
    // unchanged.
    pictora::TBmpImage Bmp = pictora::ReadBmp(Stream);
    FImage = std::move(Bmp.Image);
    FAlpha = QImage();
    FBits = nullptr;
    FWidth = Bmp.Width;
    FHeight = Bmp.Height;
    FPalette = std::move(Bmp.Palette);
    Changed();
}

// The stored size is passed, so an empty bitmap still writes a header with its width and height
// and no pixels.
void TBitmap::SaveToStream(TStream& Stream) { pictora::WriteBmp(Stream, FImage, Width(), Height()); }

void TBitmap::Assign(const TGraphic* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        FImage = QImage();
        FAlpha = QImage();
        FBits = nullptr;
        FWidth = FHeight = 0;
        FPalette.reset();
        Changed();
        return;
    }
    // Only another TBitmap can be assigned; other graphics raise EConvertError.
    const TBitmap* Bitmap = dynamic_cast<const TBitmap*>(Source);
    if (!Bitmap)
        throw EConvertError(QStringLiteral("Cannot assign this graphic to a bitmap"));
    FImage = Bitmap->FImage;  // shared until either side writes
    FAlpha = Bitmap->FAlpha;
    // Cleared so the next write goes through bits(), which detaches from the source's shared
    // pixels.
    FBits = nullptr;
    FWidth = Bitmap->FWidth;
    FHeight = Bitmap->FHeight;
    FPalette = Bitmap->FPalette;
    Changed();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto Copy = std::make_unique<TBitmap>();
    // Cloning through Assign shares the pixel data until one of the two bitmaps writes.
    Copy->Assign(this);
    return Copy;
}

HPALETTE TBitmap::Palette() const { return FPalette.get(); }

void TBitmap::SetPalette(std::shared_ptr<const TPaletteData> Palette)
{
    FPalette = std::move(Palette);
    Changed();
}

void TBitmap::Draw(TCanvas& Canvas, const TRect& Rect)
{
    if (FImage.isNull())
        return;
    if (Canvas.Image() == &FImage) {
        // Drawing a bitmap on its own canvas: draw from a copy of the pixels.
        const QImage Source = FImage.copy();
        Canvas.DrawImage(Rect, Source);
        return;
    }
    Canvas.DrawImage(Rect, FImage);
}

TCanvas* TBitmap::Canvas()
{
    // Created on first use and bound to this bitmap.
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>(this);
    return FCanvas.get();
}

HBITMAP TBitmap::Handle()
{
    // The handle is the bitmap itself, with its pixels first made private and writable.
    PixelsForWriting();
    return this;
}

uint8_t* TBitmap::PixelsForWriting()
{
    if (FImage.isNull())
        return nullptr;
    // Still the data this bitmap detached last time, and nobody shares it:
    // use it without calling a non-const QImage accessor.
    if (FBits && FImage.constBits() == FBits && FImage.isDetached())
        return FBits;
    // bits() detaches, copying the data when it is shared; a null result means that copy could not
    // be allocated.
    FBits = FImage.bits();
    if (!FBits)
        throw EOutOfMemory(QStringLiteral("Out of memory for a copy of a bitmap"));
    return FBits;
}

QImage& TBitmap::ImageForWriting()
{
    PixelsForWriting();
    return FImage;
}

void TBitmap::FromQImage(const QImage& Image)
{
    if (Image.isNull()) {
        Assign(nullptr);
        return;
    }
    // The size is checked before any conversion allocates.
    if (!BitmapSizeAllowed(Image.width(), Image.height()))
        throw EOutOfMemory(
            QStringLiteral("Bitmap of %1 x %2 pixels is too large").arg(Image.width()).arg(Image.height()));
    std::shared_ptr<const TPaletteData> Palette;
    // An indexed image's colour table is kept as the palette.
    if (!Image.colorTable().isEmpty())
        Palette = std::make_shared<const TPaletteData>(TPaletteData{Image.colorTable()});
    // SetImage converts (and splits an image with alpha) once.
    SetImage(Image, std::move(Palette));
}

void TBitmap::SetImage(QImage Image, std::shared_ptr<const TPaletteData> Palette)
{
    QImage Alpha;
    if (!Image.isNull() && Image.hasAlphaChannel()) {
        // Moving the image in lets SplitAlpha split it in place when nothing else holds it.
        TSplitImage Split = SplitAlpha(std::move(Image));
        Image = std::move(Split.Colour);
        Alpha = std::move(Split.Alpha);
    } else if (!Image.isNull() && Image.format() != QImage::Format_RGB32) {
        // A null result from the conversion means it could not allocate.
        Image = Image.convertToFormat(QImage::Format_RGB32);
        if (Image.isNull())
            throw EOutOfMemory(QStringLiteral("Out of memory converting an image"));
    }
    // The size comes from the converted image, so a null image gives 0 x 0.
    FWidth = Image.width();
    FHeight = Image.height();
    FImage = std::move(Image);
    FAlpha = std::move(Alpha);
    FBits = nullptr;
    FPalette = std::move(Palette);
    Changed();
}

void TBitmap::SetAlphaPlane(QImage Plane)
{
    if (!Plane.isNull()) {
        // The plane must match the colour image pixel for pixel.
        if (Plane.size() != FImage.size())
            throw EInvalidGraphic(QStringLiteral("An alpha plane of %1 x %2 pixels does not fit a %3 x %4 picture")
                                      .arg(Plane.width())
                                      .arg(Plane.height())
                                      .arg(Width())
                                      .arg(Height()));
        if (Plane.format() != QImage::Format_Alpha8) {
            Plane = Plane.convertToFormat(QImage::Format_Alpha8);
            if (Plane.isNull())
                throw EOutOfMemory(QStringLiteral("Out of memory converting an alpha plane"));
        }
    }
    // A null plane removes the transparency and makes the picture opaque.
    FAlpha = std::move(Plane);
    Changed();
}

QImage TBitmap::ImageWithAlpha() const { return JoinAlpha(FImage, FAlpha); }

void TBitmap::CanvasChanged() { Changed(); }

}  // namespace pictora
