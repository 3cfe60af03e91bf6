// The exception raised for HEIF and AVIF data the library cannot read or
// write. Its message is libheif's own text ("Invalid input: No 'ftyp' box"),
// or, for conditions checked here, a text of the same kind.
#pragma once

#include "platform/SysUtils.h"

namespace pictora {

PICTORA_EXCEPTION(EHEIFError, EInvalidGraphic);

}  // namespace pictora
