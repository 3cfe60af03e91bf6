// The header of a JPEG file as libjpeg reads it, without decoding the scan.
#pragma once

#include "jpeg/JPEGMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pictora::cli {

struct TJPEGHeader {
    int Width = 0;
    int Height = 0;
    int Components = 0;
    QString ColorSpace;  // "grayscale", "YCbCr", "RGB", "CMYK", "YCCK" or "unknown"
    bool Progressive = false;
    bool Arithmetic = false;        // arithmetic rather than Huffman coding
    QList<QByteArray> Comments;     // COM markers, in file order, as stored
    TJPEGMetadata Metadata;         // Exif, XMP, comments and colour profile, read in the same pass
};

// True when Data begins like a JPEG file (the start-of-image marker).
bool LooksLikeJPEG(const QByteArray& Data);

// Reads the header of FileName. Raises EFOpenError when the file cannot be
// opened and EJPEGError with the library's message for anything libjpeg
// refuses (not a JPEG file, damaged or truncated header).
TJPEGHeader ReadJPEGHeader(const QString& FileName);

}  // namespace pictora::cli
