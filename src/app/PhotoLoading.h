// What the window adds to the control's loading for photos: the quick
// preview of a large JPEG, and the notice for one shown reduced (the picture
// object's FitMemoryLimit decides the reduction).
#pragma once

#include "jpeg/JPEGMetadata.h"

#include <QString>

namespace pictora { struct TJPEGLoadReport; }

// True for a JPEG large enough on disk (1 MiB and more: a photo of some
// 10 megapixels and up) that showing it decoded at 1/8 scale first is worth
// the extra pass: the reduced decode skips most of the work, and a fitted
// picture rarely needs more pixels than it gives.
bool WorthAQuickPreview(const QString& FileName);

// The status line's notice for a picture loaded at 1/Denominator; empty for
// full size.
QString ReducedScaleNotice(int Denominator);

