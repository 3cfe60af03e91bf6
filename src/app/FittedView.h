// The picture as the window shows it right after a load: fitted into the
// picture control's box from the picture's pyramid, with the brightness and
// saturation bins of that fitted picture. One maker for the window and for
// the picture decoded ahead on a worker thread, so both give the same pixels.
#pragma once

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

// A fitted picture with its graphs' bins, made ahead of showing it.
struct TFittedView {
    QSize Box;       // the box it was fitted into; empty when there is none
    QImage Picture;  // RenderFitted's
    pictora::TGraphBins Bins[2]{};  // GraphBrightness, then GraphSaturation
    int64_t Pixels = 0;
};

// RenderFitted's picture for Box and the bins of both graphs of it, as the
// window counts them. Safe on any thread.
TFittedView MakeFittedView(const QImage& Picture, const pictora::TPyramid& Pyramid, QSize Box);
