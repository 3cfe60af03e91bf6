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

// The scan count is checked by the load itself (pictora::CheckScans).

}  // namespace pictora::cli
