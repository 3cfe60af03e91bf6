/*
 * Moves a bitmap's alpha plane the way an Exif orientation will move its colour, before that
 * colour moves, so that an allocation failure changes nothing, and later hands the moved plane to
 * the bitmap; TurnedAlpha runs first and TakeAlpha last, with the plane carried between them.
 */
#include "pixels/TurnedAlpha.h"

#include "platform/SysUtils.h"

#include <QTransform>

namespace pictora {

QImage TurnedAlpha(const TBitmap* Bitmap, int Orientation)
{
    if (!Bitmap || !Bitmap->HasAlpha())
        return {};
    // Qt mirrors and turns 8-bit images exactly.
    const QImage& Plane = Bitmap->AlphaPlane();
    QImage Turned;
    switch (Orientation) {
    case 2: Turned = Plane.mirrored(true, false); break;
    case 3: Turned = Plane.mirrored(true, true); break;
    case 4: Turned = Plane.mirrored(false, true); break;
    case 6: Turned = Plane.transformed(QTransform().rotate(90)); break;
    case 8: Turned = Plane.transformed(QTransform().rotate(-90)); break;
    // Every other orientation value leaves the plane as it is, returned without a copy.
    default: return Plane;
    }
    // Qt signals a failed allocation with a null image.
    if (Turned.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory turning the alpha plane of a %1 x %2 picture")
                               .arg(Plane.width())
                               .arg(Plane.height()));
    return Turned;
}

void TakeAlpha(TBitmap* Bitmap, QImage Alpha)
{
    if (!Alpha.isNull())
        Bitmap->SetAlphaPlane(std::move(Alpha));
}

}  // namespace pictora
