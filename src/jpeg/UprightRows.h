// Decoding rows straight into their upright place, for a load that turns the
// picture by its Exif orientation: the decoders size their image upright and
// hand each band of rows the library decodes to TUprightRows, so that no
// second full-size image and no second pass over the picture is needed.
//
//   1       the rows go straight into the image, as in a plain decode
//   2..4    each row goes straight into its upright row (mirrored in place)
//   5..8    rows gather in a small band of UprightBandRows rows, which is
//           then scattered as that many columns (ScatterOrientedRows)
#pragma once

#include "jpeg/JPEGDecoder.h"
#include "platform/Orientation.h"

#include <QSize>

#include <memory>

namespace pictora {

// Rows gathered before a band is turned into columns: each upright row then
// receives 32 pixels, two whole cache lines, at a time, and a band of a
// 6000-pixel-wide picture (750 KB) stays in the second-level cache. Taller
// bands touch each upright row's page less often but leave the cache.
constexpr int UprightBandRows = 32;

class TUprightRows {
public:
    // Reader: started (its output size known). Orientation: 1..8, other
    // values count as 1. Allocates the band for 5..8 only: UprightBandRows
    // stored rows (750 KB for a 6000-pixel-wide photo), fewer for a picture
    // less tall, never more than the bitmap; EOutOfMemory when it cannot.
    TUprightRows(TJPEGRowReader& Reader, int Orientation);

    int Orientation() const { return FTarget.Orientation; }
    // The size of the image to fill: the reader's output size, width and
    // height swapped for 5..8.
    QSize Size() const { return UprightSize(QSize(FTarget.StoredWidth, FTarget.StoredHeight), FTarget.Orientation); }
    // The most rows one Decode call takes.
    int BandRows() const { return FBand ? FBandRows : MaxScanlinesPerRead; }

    // The image's rows (Size() pixels of 32 bits, Stride bytes apart); set
    // again whenever they may have moved.
    void SetTarget(uchar* Bits, qsizetype Stride);

    // Decodes up to Count (at most BandRows()) rows from the reader's next
    // row into their upright places and returns the number decoded. For
    // 1..4 this is a single read of the library (which may return fewer
    // rows); for 5..8 it reads until Count rows are in the band and then
    // scatters them, so that the image holds every decoded row on return.
    int Decode(int Count);

private:
    TJPEGRowReader& Reader;
    TUprightTarget FTarget;
    std::unique_ptr<uint32_t[]> FBand;  // 5..8 only: FBandRows stored rows
    int FBandRows = 0;
};

}  // namespace pictora
