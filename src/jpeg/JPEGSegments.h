// The header segments a decompression object keeps for the metadata: the
// first Exif and the first XMP block (APP1), the ICC profile's chunks (APP2)
// and, when asked for, comments (COM), each bounded.
//
// libjpeg's own saved-marker list walks the whole list on every append, so
// a header of many segments took time quadratic in their number. Our marker
// processor reads each segment once and keeps only what the metadata needs;
// every other segment is skipped as it is read, so a header costs time linear
// in its length.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

#include <jpeglib.h>

namespace pictora {

// Comments kept by a header read; further ones are counted, not kept.
inline constexpr int MaxKeptComments = 100;
inline constexpr qsizetype MaxKeptCommentBytes = 1 << 20;
// An ICC profile has at most 255 chunks (the sequence number is one byte).
inline constexpr int MaxIccChunks = 255;

struct TJPEGSegment {
    int Marker = 0;   // JPEG_APP0 + 1, JPEG_APP0 + 2 or JPEG_COM
    QByteArray Data;  // the payload after the length
};

struct TJPEGSegments {
    bool KeepComments = false;   // set before the header is read
    QList<TJPEGSegment> Kept;    // in file order
    int CommentsSeen = 0;        // every COM segment, kept or not
    int IccChunksSeen = 0;       // every ICC chunk, kept or not
    bool HasExif = false;
    bool HasXmp = false;
    qsizetype CommentBytes = 0;  // bytes of the kept comments
    // More ICC chunks than a profile can have: the profile is broken.
    bool IccOverflow() const { return IccChunksSeen > MaxIccChunks; }
};

// Installs the marker processor for APP1, APP2 and COM on a created
// decompression object; it keeps what Segments asks for. Segments must
// outlive the object's header reads. Makes library calls: call inside a
// guard (or right after creation, as TJPEGObject does).
void SaveNeededSegments(j_decompress_ptr Info, TJPEGSegments& Segments);

}  // namespace pictora
