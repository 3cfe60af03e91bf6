#include "app/FittedView.h"

#include "app/Real48.h"
#include "pixels/WorkingBuffer.h"
#include "platform/Graphics.h"

using namespace pictora;

QImage RenderFitted(const QImage& Picture, const TPyramid& Pyramid, QSize Box)
{
    const TFittedSize Size = FitPictureSize(Box.width(), Box.height(), Picture.width(), Picture.height());
    return Pyramid.Render(Picture, QRectF(0, 0, Picture.width(), Picture.height()), QSize(Size.Width, Size.Height));
}

TFittedView MakeFittedView(const QImage& Picture, const TPyramid& Pyramid, QSize Box)
{
    TFittedView View;
    View.Picture = RenderFitted(Picture, Pyramid, Box);
    // Counted on the bitmap the window makes of it, as the window counts.
    TBitmap Shown;
    Shown.FromQImage(View.Picture);
    TWorkingBuffer Buffer;
    for (int Kind : {GraphBrightness, GraphSaturation})
        View.Bins[Kind - 1] = CountGraphBins(Buffer, &Shown, Kind, &View.Pixels);
    View.Box = Box;
    return View;
}
