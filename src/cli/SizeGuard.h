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

}  // namespace pictora::cli
