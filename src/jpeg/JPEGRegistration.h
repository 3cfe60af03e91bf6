// Registers TJPEGBitmap with the picture machinery for "jpg" (description
// "JPEG") and for "jpeg", "jpe" and "jfif". Idempotent.
#pragma once

#include <pictora/pictora_export.h>

namespace pictora {

PICTORA_EXPORT void RegisterJPEGFileFormats();

}  // namespace pictora
