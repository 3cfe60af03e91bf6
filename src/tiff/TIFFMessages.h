// libtiff behind Qt's TIFF reader prints its errors and warnings to standard
// error by default. Its handlers are the library's own settings, so they are
// set here once to handlers that give each message, worded as libtiff's own
// ("TIFFReadDirectory: Failed to read directory at offset 7208."), to the
// library messages of the thread that reads (platform/LibraryMessages.h).
#pragma once

namespace pictora {

// Sets libtiff's error and warning handlers. Idempotent; safe from any thread.
void RouteTIFFMessages();

}  // namespace pictora
