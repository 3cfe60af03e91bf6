/*
 * Builds what the window shows for a newly loaded picture: the picture fitted to the box from its
 * pyramid with its histogram bins, and, when the sliders are away from none, an adjusted copy with
 * its own bins. The work runs on a TBitmap through the same kernels the controls use, so the
 * results match what they would draw.
 */
#include "app/FittedView.h"

#include "app/Real48.h"
#include "pixels/Adjustments.h"
#include "pixels/WorkingBuffer.h"
#include "platform/Graphics.h"

using namespace pictora;

QImage RenderFitted(const QImage& Picture, const TPyramid& Pyramid, QSize Box)
{
    const TFittedSize Size = FitPictureSize(Box.width(), Box.height(), Picture.width(), Picture.height());
    return Pyramid.Render(Picture, QRectF(0, 0, Picture.width(), Picture.height()), QSize(Size.Width, Size.Height));
}

namespace {

void CountBins(TWorkingBuffer& Buffer, TBitmap& Shown, pictora::TGraphBins (&Bins)[2], int64_t& Pixels)
{
    for (int Kind : {GraphBrightness, GraphSaturation})
        Bins[Kind - 1] = CountGraphBins(Buffer, &Shown, Kind, &Pixels);
}

}  // namespace

TFittedView MakeFittedView(const QImage& Picture, const TPyramid& Pyramid, const TViewRequest& Request)
{
    TFittedView View;
    View.Picture = RenderFitted(Picture, Pyramid, Request.Box);
    // On the bitmaps the window makes, with the kernels its controls run.
    TBitmap Shown;
    Shown.FromQImage(View.Picture);
    TWorkingBuffer Buffer;
    CountBins(Buffer, Shown, View.Bins, View.Pixels);
    if (const TAdjustment& A = Request.Amounts; !A.IsNone()) {
        // AdjustBitmapColors changes Shown in place, so the plain bins have to be counted before
        // it and Adjusted taken after it.
        AdjustBitmapColors(Buffer, &Shown, A.Saturation, A.Contrast, A.Brightness);
        CountBins(Buffer, Shown, View.AdjustedBins, View.Pixels);
        View.Adjusted = Shown.Image();
        View.Amounts = A;
    }
    View.Box = Request.Box;
    return View;
}
