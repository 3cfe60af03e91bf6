// The one boundary around Exiv2: every call into the library runs inside
// RunExiv2, which turns its exceptions into a warning text, and the library's
// log output is switched off before the first call.
#pragma once

#include <QString>

#include <functional>

namespace pictora {

// Runs Body; an exception from Exiv2 (or the standard library inside it) is
// caught and its text returned, prefixed by What ("the Exif data is damaged:
// ..."). Empty when Body finished.
QString RunExiv2(const char* What, const std::function<void()>& Body);

}  // namespace pictora
