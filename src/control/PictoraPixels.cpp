// TPictora's pixel methods: each runs a kernel of src/pixels on the
// control's working buffer over the picture's bitmap, then repaints.
#include "control/Pictora.h"
#include "pixels/Adjustments.h"
#include "pixels/Effects.h"
#include "pixels/Graphs.h"
#include "pixels/Rotation.h"

namespace pictora {

TBitmap* PictureBitmap(const TPictora& Control)
{
    TPicture* Picture = Control.Picture();
    return Picture ? dynamic_cast<TBitmap*>(Picture->Graphic()) : nullptr;
}

HBITMAP PictureBitmapHandle(const TPictora& Control) { return BitmapPixelsHandle(PictureBitmap(Control)); }

void TPictora::LoadBits() { FBuffer.Load(PictureBitmap(*this)); }

void TPictora::AllocateBits() { FBuffer.Allocate(PictureBitmap(*this)); }

void TPictora::StoreBits(HBITMAP Bitmap) { FBuffer.Store(Bitmap); }

void TPictora::ReleaseBits(HBITMAP Bitmap) { FBuffer.Release(Bitmap); }

void TPictora::BrightnessBits(int16_t Value) { BrightnessRows(FBuffer, Value); }

void TPictora::ContrastBits(int16_t Value) { ContrastRows(FBuffer, Value); }

void TPictora::SaturationBits(int16_t Value) { SaturationRows(FBuffer, Value); }

void TPictora::AdjustBrightness(int16_t Value)
{
    if (AdjustBitmapBrightness(FBuffer, PictureBitmap(*this), Value))
        Repaint();
}

void TPictora::AdjustSaturation(int16_t Value)
{
    if (AdjustBitmapSaturation(FBuffer, PictureBitmap(*this), Value))
        Repaint();
}

void TPictora::AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    AdjustBitmapColors(FBuffer, PictureBitmap(*this), Saturation, Contrast, Brightness);
    Repaint();
}

void TPictora::Invert()
{
    InvertBitmap(FBuffer, PictureBitmap(*this));
    Repaint();
}

void TPictora::ToGray()
{
    GrayBitmap(FBuffer, PictureBitmap(*this));
    Repaint();
}

void TPictora::FlipHorizontal()
{
    FlipBitmapHorizontal(FBuffer, PictureBitmap(*this));
    Repaint();
}

void TPictora::FlipVertical()
{
    FlipBitmapVertical(FBuffer, PictureBitmap(*this));
    Repaint();
}

void TPictora::RotateLeft()
{
    RotateBitmapLeft(PictureBitmap(*this));
    Repaint();
}

void TPictora::RotateRight()
{
    RotateBitmapRight(PictureBitmap(*this));
    Repaint();
}

void TPictora::Rotate180()
{
    RotateBitmap180(PictureBitmap(*this));
    Repaint();
}

void TPictora::DrawGraph(int16_t Kind, bool Cumulative, TCanvas* Canvas, int16_t X, int16_t Y, int16_t Width,
                         int16_t Height)
{
    DrawBitmapGraph(FBuffer, PictureBitmap(*this), Kind, Cumulative, Canvas, X, Y, Width, Height);
}

}  // namespace pictora
