// The lossless turn every program writes: the blocks moved by
// jpeg/LosslessTransform.h, and the Exif block and XMP packet made true for
// the turned picture, so the window's save and "pictora transform" give the
// same bytes.
#pragma once

#include "jpeg/LosslessTransform.h"

#include <QByteArray>
#include <QString>

namespace pictora {

// TransformJPEGUpright(Data, Transform, Edges, Warning) (and its
// exceptions), with the output's Exif pixel size (PixelXDimension/
// PixelYDimension) and XMP size fields set to the output's size, the XMP
// orientation (where the packet has one) set to 1, and the Exif thumbnail
// turned by the same transform as the picture's blocks (its partial edge
// blocks trimmed; a thumbnail that cannot be turned, or is no JPEG, is left
// out). A block or packet Exiv2 cannot read is kept as the transform left
// it. The same Data and Transform always give the same bytes.
QByteArray TransformJPEGWithMetadata(const QByteArray& Data, int Transform, TEdgeBlocks Edges,
                                     QString* Warning = nullptr);

}  // namespace pictora
