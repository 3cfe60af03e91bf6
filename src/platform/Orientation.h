// Turning a picture upright from its Exif orientation (1..8): the transform
// that shows the stored rows as the camera meant them.
//
//   1 as stored          5 transposed (mirrored across the main diagonal)
//   2 mirrored left-right  6 turned 90 degrees clockwise
//   3 turned 180 degrees   7 transversed (mirrored across the other diagonal)
//   4 mirrored top-bottom  8 turned 90 degrees anticlockwise
#pragma once

#include <QImage>

namespace pictora {

// Turns Image (any 32-bit format) upright for Orientation. 2..4 work in
// place; 5..8 build an image of swapped width and height and replace Image
// with it (peak memory: both). Other values leave Image as it is. Raises
// EOutOfMemory when the new image cannot be allocated; Image is then
// unchanged. Rows are shared among the worker threads; the result does not
// depend on their number.
void OrientImage(QImage& Image, int Orientation);

// Width and height after OrientImage.
inline bool OrientationSwapsSides(int Orientation) { return Orientation >= 5 && Orientation <= 8; }

}  // namespace pictora
