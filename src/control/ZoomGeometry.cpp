#include "control/ZoomGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictora {

const std::vector<double>& ZoomSteps()
{
    static const std::vector<double> Steps{1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
                                           1.0,      1.5,      2.0,     3.0,     4.0,     8.0,     16.0};
    return Steps;
}

double ZoomStep(double Current, int Direction)
{
    const std::vector<double>& Steps = ZoomSteps();
    // A scale within a thousandth of a step counts as that step.
    constexpr double Near = 1e-3;
    if (Direction > 0) {
        for (double Step : Steps)
            if (Step > Current * (1 + Near))
                return Step;
        return Steps.back();
    }
    for (auto It = Steps.rbegin(); It != Steps.rend(); ++It)
        if (*It < Current * (1 - Near))
            return *It;
    return Steps.front();
}

QPointF PicturePointAt(const TZoomView& View, QSizeF Area, QPointF Point)
{
    return View.Centre + (Point - QPointF(Area.width() / 2, Area.height() / 2)) / View.Scale;
}

TZoomView ZoomAbout(const TZoomView& View, QSizeF Area, double NewScale, QPointF Anchor)
{
    const QPointF Fixed = PicturePointAt(View, Area, Anchor);
    const QPointF FromCentre = Anchor - QPointF(Area.width() / 2, Area.height() / 2);
    return {NewScale, Fixed - FromCentre / NewScale};
}

TZoomView Panned(const TZoomView& View, QPointF Delta)
{
    return {View.Scale, View.Centre - Delta / View.Scale};
}

namespace {

// One axis of Clamped: the centre coordinate for an area of Area pixels and
// a picture of Picture picture pixels.
double ClampedCentre(double Centre, double Area, double Picture, double Scale)
{
    const double Half = Area / 2 / Scale;
    if (Picture * Scale <= Area)
        return Picture / 2;
    return std::clamp(Centre, Half, Picture - Half);
}

// Where picture coordinate 0 lands along one axis.
double OriginOnAxis(double Centre, int Area, double Scale)
{
    return std::round(Area / 2.0 - Centre * Scale);
}

// One axis of ViewAxes: the shown pixels [From, To) of an axis whose
// picture origin is at Origin, in the drawn picture's direction.
TRenderAxis ShownAxis(int From, int To, int Origin, double Scale, bool Mirrored)
{
    // Mirrored, the first drawn pixel is the last one shown.
    return {0.0, 1.0 / Scale, Mirrored ? To - 1 - Origin : From - Origin, To - From, Mirrored};
}

// One axis of VisiblePart: the destination span [From, To) in area pixels
// and the picture span it shows.
void VisibleSpan(double Centre, int Area, int Picture, double Scale, int& From, int& To, double& Start,
                 double& Length)
{
    // Where picture coordinate 0 lands, on a whole screen pixel: at 100 %
    // every screen pixel then shows one picture pixel whole, and a flipped
    // picture shows the same pixels mirrored.
    const double Left = OriginOnAxis(Centre, Area, Scale);
    From = std::clamp(int(std::lround(Left)), 0, Area);
    To = std::clamp(int(std::lround(Left + Picture * Scale)), From, Area);
    Start = std::clamp((From - Left) / Scale, 0.0, double(Picture));
    Length = std::clamp((To - Left) / Scale, Start, double(Picture)) - Start;
}

}  // namespace

TZoomView Clamped(const TZoomView& View, QSizeF Area, QSizeF Picture)
{
    return {View.Scale,
            QPointF(ClampedCentre(View.Centre.x(), Area.width(), Picture.width(), View.Scale),
                    ClampedCentre(View.Centre.y(), Area.height(), Picture.height(), View.Scale))};
}

TViewPart VisiblePart(const TZoomView& View, QSize Area, QSize Picture)
{
    if (Picture.isEmpty() || Area.isEmpty())
        return {};
    int X0, X1, Y0, Y1;
    double SX, SW, SY, SH;
    VisibleSpan(View.Centre.x(), Area.width(), Picture.width(), View.Scale, X0, X1, SX, SW);
    VisibleSpan(View.Centre.y(), Area.height(), Picture.height(), View.Scale, Y0, Y1, SY, SH);
    return {QRectF(SX, SY, SW, SH), QRect(X0, Y0, X1 - X0, Y1 - Y0)};
}

QPoint PictureOrigin(const TZoomView& View, QSize Area)
{
    return {int(OriginOnAxis(View.Centre.x(), Area.width(), View.Scale)),
            int(OriginOnAxis(View.Centre.y(), Area.height(), View.Scale))};
}

std::pair<TRenderAxis, TRenderAxis> ViewAxes(const TZoomView& View, QSize Area, TViewOrientation Orientation,
                                             QRect Part)
{
    const QPoint Origin = PictureOrigin(View, Area);
    const TRenderAxis X =
        ShownAxis(Part.left(), Part.right() + 1, Origin.x(), View.Scale, Orientation.MirroredX);
    const TRenderAxis Y =
        ShownAxis(Part.top(), Part.bottom() + 1, Origin.y(), View.Scale, Orientation.MirroredY);
    return Orientation.Transposed ? std::pair{Y, X} : std::pair{X, Y};
}

QRect RectBeforeOrientation(QRect Rect, QSize ShownSize, TViewOrientation Orientation)
{
    if (Orientation.MirroredX)
        Rect.moveLeft(ShownSize.width() - 1 - Rect.right());
    if (Orientation.MirroredY)
        Rect.moveTop(ShownSize.height() - 1 - Rect.bottom());
    return Orientation.Transposed ? QRect(Rect.top(), Rect.left(), Rect.height(), Rect.width()) : Rect;
}

}  // namespace pictora
