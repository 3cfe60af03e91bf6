// Registers TJPEGBitmap with the picture machinery for "jpg" (description
// "JPEG") and for "jpeg", "jpe" and "jfif". Idempotent.
#pragma once

namespace pictora {

void RegisterJPEGFileFormats();

}  // namespace pictora
