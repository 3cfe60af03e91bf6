// The picture as the window shows it right after a load: fitted into the
// picture control's box from the picture's pyramid, adjusted by the sliders,
// with the brightness and saturation bins of each. One maker for the window
// and for the picture decoded ahead on a worker thread, so both give the same
// pixels.
#pragma once

#include "app/PictureSaving.h"
#include "pixels/Graphs.h"
#include "pixels/Pyramid.h"

#include <QImage>
#include <QSize>

#include <cstdint>

// Picture (32 bits, opaque or premultiplied) reduced to fit Box (the
// control's size in pixels, never enlarged, at least one pixel a side) by
// averaging, read from Pyramid, the halvings of Picture. Raises EZeroDivide
// for a picture without pixels.
QImage RenderFitted(const QImage& Picture, const pictora::TPyramid& Pyramid, QSize Box);

// What a new picture is shown with: the box it is fitted into and the
// sliders' amounts.
struct TViewRequest {
    QSize Box;
    TAdjustment Amounts;
};

// A fitted picture and what is shown of it, made ahead of showing it.
struct TFittedView {
    QSize Box;       // the box it was fitted into; empty when there is none
    QImage Picture;  // RenderFitted's
    pictora::TGraphBins Bins[2]{};  // of Picture: GraphBrightness, then GraphSaturation
    int64_t Pixels = 0;
    // Picture adjusted by Amounts (null when they are none), as the
    // window's controls adjust it, and its bins.
    TAdjustment Amounts;
    QImage Adjusted;
    pictora::TGraphBins AdjustedBins[2]{};
};

// RenderFitted's picture for the request's box, adjusted by its amounts, and
// the bins of both graphs of each, as the window counts them. Safe on any
// thread.
TFittedView MakeFittedView(const QImage& Picture, const pictora::TPyramid& Pyramid, const TViewRequest& Request);
