// libpng behind Qt's PNG reader prints the error that stops it to standard
// error, where no file can claim it, and Qt's reader cannot be given handlers
// of ours. So PNG data goes through libpng here first, with our handlers,
// rows and all; data that fails never reaches Qt's reader, and the error
// becomes a message of the file being read (platform/LibraryMessages.h).
#pragma once

#include <QByteArray>
#include <QString>

namespace pictora {

// The error libpng stops at when it reads Data whole (header, every row of
// every pass, the chunks after the image), worded as libpng prints it
// ("libpng error: IDAT: invalid code lengths set"; data that ends early
// gives "libpng error: Read Error", as under Qt's reader). Empty when Data
// reads to the end, and for data without the PNG signature (Qt's reader
// refuses that itself, quietly). Keeps one row at a time; no pixel is
// converted.
QString PNGReadError(const QByteArray& Data);

// Puts PNGReadError in front of Qt's PNG reader (SetQtReadCheck). Idempotent.
void RegisterPNGReadCheck();

}  // namespace pictora
