// Quarter turns of a whole picture. The turned picture has its width and
// height swapped, so it cannot be changed row by row in place as the other
// effects are: the kernel is the tiled transpose that turns photos upright
// (platform/Orientation), run on the bitmap's 32-bit image with its rows
// shared among the worker threads.
#pragma once

#include "platform/Graphics.h"

namespace pictora {

// Turn Bitmap 90 degrees anticlockwise (left), clockwise (right) or by 180
// degrees. A Bitmap that is nullptr or has no pixels is left as it is. A
// quarter turn builds the turned image beside the old one (peak memory:
// both); a half turn works in place (a shared image is copied first). When
// memory cannot be had EOutOfMemory is raised with Bitmap unchanged. The
// bitmap's palette is kept. The bytes do not depend on the number of threads.
void RotateBitmapLeft(TBitmap* Bitmap);
void RotateBitmapRight(TBitmap* Bitmap);
void RotateBitmap180(TBitmap* Bitmap);

}  // namespace pictora
