// Refusing pictures that are too large before any of their pixels is decoded:
// a file of a few bytes can declare 65535 x 65535 pixels, and a server that
// takes pictures from others must not try to hold them.
#pragma once

#include "control/DeclaredSize.h"

#include <QString>

namespace pictora::cli {

// Raises EInvalidGraphic when FileName declares more than MaxMegapixels
// million pixels (none when MaxMegapixels is 0). Reads the header only
// (DeclaredSize).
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
