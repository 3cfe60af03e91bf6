// Turning a picture upright from its Exif orientation (1..8): the transform
// that shows the stored rows as the camera meant them.
//
//   1 as stored          5 transposed (mirrored across the main diagonal)
//   2 mirrored left-right  6 turned 90 degrees clockwise
//   3 turned 180 degrees   7 transversed (mirrored across the other diagonal)
//   4 mirrored top-bottom  8 turned 90 degrees anticlockwise
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace pictora {

// Turns Image (any 32-bit format) upright for Orientation. 2..4 work in
// place; 5..8 build an image of swapped width and height and replace Image
// with it (peak memory: both). Other values leave Image as it is. Raises
// EOutOfMemory when the new image cannot be allocated; Image is then
// unchanged. Rows are shared among the worker threads; the result does not
// depend on their number.
void OrientImage(QImage& Image, int Orientation);

// The orientation whose OrientImage does what OrientImage(First) followed by
// OrientImage(Then) does: the eight orientations are the turns and mirrors of
// a rectangle, and any two in a row are again one of them. Values outside
// 1..8 count as 1.
int ComposeOrientations(int First, int Then);

// Width and height after OrientImage.
inline bool OrientationSwapsSides(int Orientation) { return Orientation >= 5 && Orientation <= 8; }

// The size OrientImage gives a picture of Stored size.
inline QSize UprightSize(QSize Stored, int Orientation)
{
    return OrientationSwapsSides(Orientation) ? Stored.transposed() : Stored;
}

// Turning upright while decoding: a decoder that knows the orientation before
// its first row sizes its image with UprightSize and puts each band of
// stored rows straight into its upright place, so that the finished image
// equals OrientImage of the stored one without a second image or pass.
//
// The image being filled: its rows (Stride bytes apart, 32-bit pixels), the
// stored size and the orientation (1..8; other values count as 1).
struct TUprightTarget {
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    int StoredWidth = 0;
    int StoredHeight = 0;
    int Orientation = 1;
};

// For orientations 1..4, where stored rows stay rows: the upright row that
// stored row Y (0 = top) becomes. For 2 and 3 its pixels are then in stored
// order and still need MirrorRowInPlace.
uint32_t* UprightRowOf(const TUprightTarget& Target, int Y);
inline bool OrientationMirrorsRows(int Orientation) { return Orientation == 2 || Orientation == 3; }
void MirrorRowInPlace(uint32_t* Row, int Width);

// Writes Count stored rows, Band[J * StoredWidth ...] being stored row
// Top + J, into their upright places in Target (any orientation). For 5..8
// each stored row becomes a column: the band is moved in blocks of 4 x 4
// pixels so that each upright row receives Count pixels in one piece (two
// cache lines for a band of 32 rows); where those pieces are 16-byte
// aligned they are written with streamed stores, which bypass the cache and
// are fenced before returning. Needs Top + Count <= StoredHeight and Band
// holding Count rows.
void ScatterOrientedRows(const TUprightTarget& Target, const uint32_t* Band, int Top, int Count);

}  // namespace pictora
