// TPictora's drawing of transparent pictures: the picture premultiplied with
// its alpha plane is scaled (smoothly from the pyramid, or by nearest
// neighbour) for the part of its rectangle inside the control, and that part
// is flattened over a checkerboard anchored at the picture's corner. The
// premultiplied picture and the last part drawn are kept for repaints that
// change nothing.
#include "control/Pictora.h"

#include "pixels/Pyramid.h"
#include "platform/AlphaPlane.h"

namespace pictora {

struct TPictora::TAlphaCache {
    qint64 ColourOf = 0;  // cache keys of the colour and the alpha plane
    qint64 AlphaOf = 0;
    QImage Premultiplied;
    QRect DrawnWhole;  // the last part drawn: where the whole picture lay,
    QRect DrawnPart;   // the part made, and whether it was averaged
    bool DrawnSmooth = false;
    QImage Drawn;
};

void TPictora::SetCheckerboard(bool Value)
{
    if (Value == FCheckerboard)
        return;
    FCheckerboard = Value;
    if (!Value)
        FAlphaView.reset();
    Invalidate();
    Q_EMIT CheckerboardChanged();
}

// False when the plain drawing should draw the picture (opaque, no bitmap,
// or the checkerboard turned off).
bool TPictora::DrawOverCheckerboard(const TRect& Dest)
{
    const TBitmap* Bitmap = dynamic_cast<const TBitmap*>(Picture()->Graphic());
    if (!FCheckerboard || !Bitmap || !Bitmap->HasAlpha())
        return false;
    const QRect Whole(Dest.Left, Dest.Top, Dest.Width(), Dest.Height());
    const QRect Part = Whole & QRect(0, 0, Width(), Height());
    if (Part.isEmpty())
        return true;
    if (!FAlphaView)
        FAlphaView = std::make_shared<TAlphaCache>();
    TAlphaCache& C = *FAlphaView;
    if (C.ColourOf != Bitmap->Image().cacheKey() || C.AlphaOf != Bitmap->AlphaPlane().cacheKey()) {
        C.Premultiplied = PremultipliedAlpha(Bitmap->Image(), Bitmap->AlphaPlane());
        C.ColourOf = Bitmap->Image().cacheKey();
        C.AlphaOf = Bitmap->AlphaPlane().cacheKey();
        C.Drawn = QImage();
    }
    const QImage& Source = C.Premultiplied;
    const bool Smooth = FSmoothScaling && (Whole.width() < Source.width() || Whole.height() < Source.height());
    if (C.Drawn.isNull() || C.DrawnWhole != Whole || C.DrawnPart != Part || C.DrawnSmooth != Smooth) {
        // The part in the picture's pixels.
        const double SX = double(Source.width()) / Whole.width(), SY = double(Source.height()) / Whole.height();
        const QRectF Region((Part.x() - Whole.x()) * SX, (Part.y() - Whole.y()) * SY, Part.width() * SX,
                            Part.height() * SY);
        const QImage Scaled = Smooth ? SmoothPyramid(Source).Render(Source, Region, Part.size())
                                     : NearestRegion(Source, Region, Part.size());
        C.Drawn = OverCheckerboard(Scaled, Part.topLeft() - Whole.topLeft());
        C.DrawnWhole = Whole;
        C.DrawnPart = Part;
        C.DrawnSmooth = Smooth;
    }
    Canvas()->DrawImage(Rect(Part.left(), Part.top(), Part.right() + 1, Part.bottom() + 1), C.Drawn);
    return true;
}

}  // namespace pictora
