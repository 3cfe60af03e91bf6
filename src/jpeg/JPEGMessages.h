// Plain words for what the JPEG library reports: the warnings gathered during
// a decode, and the fatal errors a user meets most. The texts name no file:
// the control and the programs put the file name in front.
#pragma once

#include <QString>

#include <jpeglib.h>

namespace pictora {

// The warning with library message code Code (a JWRN_ value) in plain words;
// LibraryText (the library's own formatted text) for codes without one.
// Damage of one kind gives one text, whatever code reported it.
QString PlainJPEGWarning(int Code, const QString& LibraryText);

// The text of the fatal error the library just raised on Info: plain words for
// the codes that have them ("12-bit JPEG files are not supported", "Not a JPEG
// file; it looks like a BMP picture"), else the library's own text.
QString PlainJPEGError(j_common_ptr Info);

}  // namespace pictora
