// The alpha plane of a bitmap whose colour is about to be turned or mirrored.
#pragma once

#include "platform/Graphics.h"

#include <QImage>

namespace pictora {

// Bitmap's alpha plane moved as Orientation moves the colour (the Exif values
// OrientImage takes: 2 mirrored left to right, 3 turned 180 degrees, 4
// mirrored top to bottom, 6 turned clockwise, 8 anticlockwise); a null image
// for an opaque bitmap (or nullptr). Made before the colour moves, so that a
// failure (EOutOfMemory) leaves both as they were.
QImage TurnedAlpha(const TBitmap* Bitmap, int Orientation);

// Gives Bitmap the plane TurnedAlpha made, once its colour has moved; a null
// plane changes nothing.
void TakeAlpha(TBitmap* Bitmap, QImage Alpha);

}  // namespace pictora
