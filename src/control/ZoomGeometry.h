// Zoom and pan of a picture shown in an area: the zoom steps, the view that
// keeps a picture point under the pointer while the scale changes, and the
// part of the picture a view shows. Pure functions of sizes and points.
#pragma once

#include "pixels/Pyramid.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <utility>
#include <vector>

namespace pictora {

// The zoom steps as scale factors, smallest first: 1/16, 1/12, 1/8, 1/6,
// 1/4, 1/3, 1/2, 2/3, 1, 1.5, 2, 3, 4, 8, 16 (6.25 % .. 1600 %).
const std::vector<double>& ZoomSteps();

// The next step above Current (Direction > 0) or below it (Direction < 0);
// a scale between steps (a fit) goes to the neighbouring step in that
// direction. At either end the end step.
double ZoomStep(double Current, int Direction);

// A view: Scale screen pixels per picture pixel, and the picture point (in
// picture pixels, fractions allowed) shown at the centre of the area.
struct TZoomView {
    double Scale = 1.0;
    QPointF Centre;
    bool operator==(const TZoomView&) const = default;
};

// The picture point under Point (area pixels, the area's top-left at 0, 0).
QPointF PicturePointAt(const TZoomView& View, QSizeF Area, QPointF Point);

// View at NewScale with the picture point under Anchor unchanged.
TZoomView ZoomAbout(const TZoomView& View, QSizeF Area, double NewScale, QPointF Anchor);

// View moved by Delta screen pixels (the picture follows the pointer).
TZoomView Panned(const TZoomView& View, QPointF Delta);

// View kept inside the picture: on an axis where the picture at this scale
// is larger than the area, the area stays covered; where it is smaller, it is
// centred.
TZoomView Clamped(const TZoomView& View, QSizeF Area, QSizeF Picture);

// What a view shows: Region of the picture (picture pixels) drawn into Dest
// (area pixels, whole pixels, inside the area). The picture's origin is
// placed on a whole screen pixel (within half a pixel of the view). Empty
// for an empty picture.
struct TViewPart {
    QRectF Region;
    QRect Dest;
};
TViewPart VisiblePart(const TZoomView& View, QSize Area, QSize Picture);

// Where the picture's origin lies in the area, on a whole screen pixel (as
// VisiblePart places it): area pixel X shows the picture's cell X - x() of
// 1 / Scale picture pixels.
QPoint PictureOrigin(const TZoomView& View, QSize Area);

// How the picture shown lies over the picture drawn from (the source before
// the effects that turn and mirror it): with Transposed the shown x axis runs
// along the drawn y axis; a mirrored shown axis runs against the drawn axis
// it lies on.
struct TViewOrientation {
    bool Transposed = false;
    bool MirroredX = false;
    bool MirroredY = false;
    bool operator==(const TViewOrientation&) const = default;
};

// The axes that draw the area pixels Part of a view as TPyramid::RenderCells
// draws them, in the drawn picture's orientation (columns then rows): cells
// of 1 / View.Scale drawn pixels counted from the picture's origin, so that
// any part drawn alone has exactly the pixels of a larger one. Turning the
// result by Orientation gives Part as shown.
std::pair<TRenderAxis, TRenderAxis> ViewAxes(const TZoomView& View, QSize Area, TViewOrientation Orientation,
                                             QRect Part);

// Rect, a rectangle of a picture of ShownSize as shown, in that picture's
// pixels before Orientation turns and mirrors it.
QRect RectBeforeOrientation(QRect Rect, QSize ShownSize, TViewOrientation Orientation);

}  // namespace pictora
