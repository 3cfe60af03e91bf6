// TPictoraImage's pixel methods: each runs a kernel of src/pixels on the
// object's working buffer over the picture's bitmap.
#include "control/PictoraImage.h"
#include "pixels/Adjustments.h"
#include "pixels/Effects.h"
#include "pixels/Graphs.h"
#include "pixels/Rotation.h"

namespace pictora {

// Fills the working buffer from the picture's bitmap; the ...Bits adjustments then act on that
// buffer.
void TPictoraImage::LoadBits() { FBuffer.Load(Bitmap()); }

void TPictoraImage::AllocateBits() { FBuffer.Allocate(Bitmap()); }

void TPictoraImage::StoreBits(HBITMAP Target) { FBuffer.Store(Target); }

// StoreBits and ReleaseBits take their bitmap from the caller, not from the picture.
void TPictoraImage::ReleaseBits(HBITMAP Target) { FBuffer.Release(Target); }

// Takes no bitmap, so only the buffer changes; LoadBits or AllocateBits must have filled it first.
void TPictoraImage::BrightnessBits(int16_t Value) { BrightnessRows(FBuffer, Value); }

void TPictoraImage::ContrastBits(int16_t Value) { ContrastRows(FBuffer, Value); }

void TPictoraImage::SaturationBits(int16_t Value) { SaturationRows(FBuffer, Value); }

// Passes both buffer and bitmap, so one call does the read, the change and the write-back.
bool TPictoraImage::AdjustBrightness(int16_t Value) { return AdjustBitmapBrightness(FBuffer, Bitmap(), Value); }

bool TPictoraImage::AdjustSaturation(int16_t Value) { return AdjustBitmapSaturation(FBuffer, Bitmap(), Value); }

void TPictoraImage::AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    AdjustBitmapColors(FBuffer, Bitmap(), Saturation, Contrast, Brightness);
}

void TPictoraImage::Invert() { InvertBitmap(FBuffer, Bitmap()); }

void TPictoraImage::ToGray() { GrayBitmap(FBuffer, Bitmap()); }

void TPictoraImage::FlipHorizontal() { FlipBitmapHorizontal(FBuffer, Bitmap()); }

void TPictoraImage::FlipVertical() { FlipBitmapVertical(FBuffer, Bitmap()); }

// The turns take only the bitmap and leave the working buffer alone, unlike the flips and colour
// effects above.
void TPictoraImage::RotateLeft() { RotateBitmapLeft(Bitmap()); }

void TPictoraImage::RotateRight() { RotateBitmapRight(Bitmap()); }

void TPictoraImage::Rotate180() { RotateBitmap180(Bitmap()); }

// Hands the working buffer and bitmap to the graph kernel, which draws into Canvas in the box at
// X, Y of Width by Height.
void TPictoraImage::DrawGraph(int16_t Kind, bool Cumulative, TCanvas* Canvas, int16_t X, int16_t Y, int16_t Width,
                              int16_t Height)
{
    DrawBitmapGraph(FBuffer, Bitmap(), Kind, Cumulative, Canvas, X, Y, Width, Height);
}

}  // namespace pictora
