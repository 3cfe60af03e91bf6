// Refusing pictures that are too large before any of their pixels is decoded:
// a file of a few bytes can declare 65535 x 65535 pixels, and a server that
// takes pictures from others must not try to hold them.
#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace pictora::cli {

// The size FileName's header declares: JPEG (by content) through libjpeg's
// header reader, BMP (by content) from its info header, other formats from
// the platform's image reader (by content too, whatever the extension says). Empty when the file cannot be opened or its
// header is not understood: the load then reports the fault in its own words.
std::optional<QSize> DeclaredSize(const QString& FileName);

// Raises EInvalidGraphic when FileName declares more than MaxMegapixels
// million pixels (none when MaxMegapixels is 0). Reads the header only.
void CheckMegapixels(const QString& FileName, int MaxMegapixels);

// The number of scans of a JPEG file, counted from its markers in one pass
// over the bytes (segments skipped by their length, entropy-coded data by its
// stuffing), stopping once Limit is passed. 0 when it is no JPEG file.
int CountJPEGScans(const QString& FileName, int Limit);

// Raises EJPEGError "JPEG image has too many scans" before decoding when
// FileName's content is JPEG with more scans than the decoder takes: the
// decoder itself finds out only after it has worked through them all.
void CheckScans(const QString& FileName);

}  // namespace pictora::cli
