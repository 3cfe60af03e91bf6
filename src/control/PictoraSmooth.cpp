// TPictora's smooth drawing: a reduced picture is drawn from a pyramid of
// halvings made once per change of its pixels, and the reduced picture of
// the last size drawn is kept for repaints that change nothing.
#include "control/Pictora.h"

#include "pixels/Pyramid.h"

namespace pictora {

struct TPictora::TSmoothCache {
    qint64 PyramidOf = 0;  // cache key of the image the pyramid was built from
    TPyramid Pyramid;
    qint64 ScaledOf = 0;  // cache key and size of the last reduced picture
    QSize ScaledSize;
    QImage Scaled;
};

void TPictora::SetSmoothScaling(bool Value)
{
    if (Value == FSmoothScaling)
        return;
    FSmoothScaling = Value;
    if (!Value)
        FSmooth.reset();
    Invalidate();
    Q_EMIT SmoothScalingChanged();
}

const TPyramid& TPictora::SmoothPyramid(const QImage& Image)
{
    if (!FSmooth)
        FSmooth = std::make_shared<TSmoothCache>();
    // A change of the pixels (or another image) gives another cache key.
    const qint64 Key = Image.cacheKey();
    if (FSmooth->PyramidOf != Key) {
        FSmooth->Pyramid.Build(Image);
        FSmooth->PyramidOf = Key;
        FSmooth->ScaledOf = 0;
    }
    return FSmooth->Pyramid;
}

// Draws the picture reduced into Dest; false when the plain drawing should
// do it (no bitmap, or no reduction on either axis).
bool TPictora::DrawSmooth(const TRect& Dest)
{
    const TBitmap* Bitmap = dynamic_cast<const TBitmap*>(Picture()->Graphic());
    if (!Bitmap || Bitmap->Image().isNull())
        return false;
    const QImage& Image = Bitmap->Image();
    const QSize Size(Dest.Width(), Dest.Height());
    if (Size.width() >= Image.width() && Size.height() >= Image.height())
        return false;
    const qint64 Key = Image.cacheKey();
    SmoothPyramid(Image);
    if (FSmooth->ScaledOf != Key || FSmooth->ScaledSize != Size) {
        FSmooth->Scaled = FSmooth->Pyramid.Render(Image, QRectF(QPointF(0, 0), QSizeF(Image.size())), Size);
        FSmooth->ScaledOf = Key;
        FSmooth->ScaledSize = Size;
    }
    Canvas()->DrawImage(Dest, FSmooth->Scaled);
    return true;
}

}  // namespace pictora
