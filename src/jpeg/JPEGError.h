// The exception raised for JPEG data the library cannot decode or encode. Its
// message is the library's own text ("Not a JPEG file: starts with 0x74 0x68",
// "Empty input file", ...) or, for conditions the system checks itself, a
// text of the same kind.
#pragma once

#include "platform/SysUtils.h"

namespace pictora {

PICTORA_EXCEPTION(EJPEGError, Exception);

}  // namespace pictora
