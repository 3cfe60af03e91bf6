// The header of a JPEG file as libjpeg reads it, without decoding the scan:
// the one header reader of the project.
#pragma once

#include "jpeg/JPEGMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pictora {

struct TJPEGHeader {
    int Width = 0;
    int Height = 0;
    int Components = 0;
    QString ColorSpace;  // "grayscale", "YCbCr", "RGB", "CMYK", "YCCK" or "unknown"
    bool Progressive = false;
    bool Arithmetic = false;     // arithmetic rather than Huffman coding
    int CommentCount = 0;        // every COM segment, also those beyond the kept ones
    TJPEGMetadata Metadata;      // Exif, XMP, comments (at most MaxKeptComments, in file
                                 // order) and colour profile, read in the same pass
};

// Reads the header of FileName in time linear in its length, however many
// segments it holds. Raises EFOpenError ("Can't open <file>: <reason>") when
// the file cannot be opened and EJPEGError with the library's message for
// anything libjpeg refuses (not a JPEG file, damaged or truncated header).
TJPEGHeader ReadJPEGHeader(const QString& FileName);

}  // namespace pictora
