// Lossless turns and mirrors of JPEG data: the compressed blocks of DCT
// coefficients are moved to their new places (TurboJPEG's transformer), never
// decoded and encoded again, so the picture loses nothing. The one boundary
// around TurboJPEG: its errors become EJPEGError, it writes nothing to
// standard error, and its buffers are owned here.
//
// A transform is named by the Exif orientation (1..8) whose upright turn does
// the same (platform/Orientation.h): 2 and 4 mirror left-right and
// top-bottom, 6 and 8 turn clockwise and anticlockwise, 3 turns by 180
// degrees, 5 and 7 mirror across the diagonals.
#pragma once

#include "jpeg/JPEGError.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace pictora {

// The size and the block size (the MCU: 8 x 8 pixels for gray and 4:4:4,
// 16 x 8 for 4:2:2, 16 x 16 for 4:2:0, ...) of JPEG data, from its header.
struct TJPEGBlockGeometry {
    QSize Size;
    QSize Block;
};

// Raises EJPEGError for data whose header cannot be read.
TJPEGBlockGeometry ReadJPEGBlockGeometry(const QByteArray& Data);

// True when Transform moves whole blocks only for a picture of this
// geometry, so that nothing at the right or bottom edge is lost or left in
// place. Turning 180 degrees and mirroring across the second diagonal need
// both sides to be multiples of the block size; a left-right mirror and an
// anticlockwise turn need the width, a top-bottom mirror and a clockwise
// turn the height (of the stored picture); 1 and 5 always move whole blocks.
bool IsPerfectTransform(const TJPEGBlockGeometry& Geometry, int Transform);

// "16" for a square block, "16 x 8" otherwise.
QString BlockSizeText(QSize Block);

// The picture's size does not allow the transform without losing the
// partial blocks at its edge. The message names the size and the block
// size: "the size 1001 x 750 is not a multiple of 16".
class PICTORA_EXPORT EJPEGImperfectTransform : public EJPEGError {
public:
    explicit EJPEGImperfectTransform(const TJPEGBlockGeometry& Geometry);
    // The same with a message of the caller's.
    EJPEGImperfectTransform(const TJPEGBlockGeometry& Geometry, const QString& Message)
        : EJPEGError(Message), FGeometry(Geometry)
    {
    }
    const TJPEGBlockGeometry& Geometry() const { return FGeometry; }

private:
    TJPEGBlockGeometry FGeometry;
};

// What happens to the partial blocks at the right and bottom edges when the
// transform cannot keep them: Refuse raises EJPEGImperfectTransform, Trim
// drops them (the picture loses up to one block less a pixel per side).
enum class TEdgeBlocks { Refuse, Trim };

// The JPEG file Data turned upright by its Exif orientation and then changed
// by Transform (1..8; other values count as 1), losslessly, as a JPEG file:
// the one transform that does both moves the blocks, every marker segment of
// Data (Exif, ICC profile, XMP, comments, others) is copied, and the Exif
// orientation is set to 1. The same Data and Transform always give the same
// bytes. Raises EJPEGImperfectTransform as Edges says, EJPEGError for data
// TurboJPEG cannot read or transform, EOutOfMemory for a picture above the
// bitmap limit (its coefficients are held whole). Damaged data the library
// reads past still gives a whole file, as damaged as Data; then, when
// Warning is given, it receives the library's text ("Premature end of JPEG
// file"), and is cleared otherwise.
QByteArray TransformJPEGUpright(const QByteArray& Data, int Transform, TEdgeBlocks Edges, QString* Warning = nullptr);

// The transform TransformJPEGUpright really applies to Data's blocks: its
// Exif orientation's upright turn, then Transform. Never raises; a file
// without a readable orientation counts as upright.
int UprightTransformOf(const QByteArray& Data, int Transform);

// TransformJPEGUpright for a caller that has UprightTransformOf(Data,
// Transform) already (Applied): Data's blocks moved by Applied, its Exif
// orientation set to 1.
QByteArray TransformJPEGApplied(const QByteArray& Data, int Applied, TEdgeBlocks Edges, QString* Warning = nullptr);

// The JPEG file Data changed by Transform (1..8) as it stands, whatever Exif
// orientation it carries (which is copied unchanged, as every segment is):
// for a picture inside another one, such as an Exif thumbnail, that is
// turned with its parent. Raises as TransformJPEGUpright does.
QByteArray TransformJPEGBlocks(const QByteArray& Data, int Transform, TEdgeBlocks Edges);

// The payloads of a JPEG file's first Exif APP1 segment ("Exif\0\0"
// included) and first XMP APP1 segment (its signature included) before the
// first scan; empty for none.
struct TExifAndXmp {
    QByteArray Exif;
    QByteArray Xmp;
};
TExifAndXmp ExifAndXmpOf(const QByteArray& Data);

// Data with the payload of its first Exif APP1 segment replaced by
// Payloads.Exif and that of its first XMP segment by Payloads.Xmp; an empty
// payload removes its segment, and a file without such a segment gets none.
// A payload too long for one segment leaves that segment as it was. The
// segments around them, and the scans, are copied as they are.
QByteArray WithExifAndXmp(const QByteArray& Data, const TExifAndXmp& Payloads);

}  // namespace pictora
