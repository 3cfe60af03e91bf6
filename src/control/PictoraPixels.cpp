// TPictora's pixel methods: each forwards to the picture object, whose
// methods run the kernels of src/pixels, then repaints and says so.
#include "control/Pictora.h"

namespace pictora {

// Reaches the bitmap through the control's Image(); PictureBitmapHandle hands that bitmap to
// BitmapPixelsHandle.
TBitmap* PictureBitmap(const TPictora& Control) { return Control.Image().Bitmap(); }

HBITMAP PictureBitmapHandle(const TPictora& Control) { return BitmapPixelsHandle(PictureBitmap(Control)); }

// Every editing method below ends here: the control is repainted, then PictureChanged is emitted.
void TPictora::PixelsChanged()
{
    Repaint();
    Q_EMIT PictureChanged();
}

// The *Bits methods forward to FImage and neither repaint nor emit PictureChanged.
void TPictora::LoadBits() { FImage.LoadBits(); }

void TPictora::AllocateBits() { FImage.AllocateBits(); }

void TPictora::StoreBits(HBITMAP Bitmap) { FImage.StoreBits(Bitmap); }

void TPictora::ReleaseBits(HBITMAP Bitmap) { FImage.ReleaseBits(Bitmap); }

void TPictora::BrightnessBits(int16_t Value) { FImage.BrightnessBits(Value); }

void TPictora::ContrastBits(int16_t Value) { FImage.ContrastBits(Value); }

void TPictora::SaturationBits(int16_t Value) { FImage.SaturationBits(Value); }

// Repaints and signals only when FImage reports true; on false the control is left as it was.
// AdjustSaturation works the same way.
void TPictora::AdjustBrightness(int16_t Value)
{
    if (FImage.AdjustBrightness(Value))
        PixelsChanged();
}

void TPictora::AdjustSaturation(int16_t Value)
{
    if (FImage.AdjustSaturation(Value))
        PixelsChanged();
}

// Unlike the two above, repaints and signals whatever FImage did.
void TPictora::AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    FImage.AdjustColors(Saturation, Contrast, Brightness);
    PixelsChanged();
}

// The comma runs the FImage transform first, then PixelsChanged; the flips and rotations below
// follow the same pattern.
void TPictora::Invert() { FImage.Invert(), PixelsChanged(); }

void TPictora::ToGray() { FImage.ToGray(), PixelsChanged(); }

void TPictora::FlipHorizontal() { FImage.FlipHorizontal(), PixelsChanged(); }

void TPictora::FlipVertical() { FImage.FlipVertical(), PixelsChanged(); }

void TPictora::RotateLeft() { FImage.RotateLeft(), PixelsChanged(); }

void TPictora::RotateRight() { FImage.RotateRight(), PixelsChanged(); }

void TPictora::Rotate180() { FImage.Rotate180(), PixelsChanged(); }

// Draws into the given canvas, not the control's, so nothing is repainted or signalled.
void TPictora::DrawGraph(int16_t Kind, bool Cumulative, TCanvas* Canvas, int16_t X, int16_t Y, int16_t Width,
                         int16_t Height)
{
    FImage.DrawGraph(Kind, Cumulative, Canvas, X, Y, Width, Height);
}

}  // namespace pictora
