// What the window adds to the control's loading for photos: the reduced
// scale at which a JPEG too large for the bitmap limit is still shown, and
// its notice.
#pragma once

#include "jpeg/JPEGMetadata.h"

#include <QString>

namespace pictora { struct TJPEGLoadReport; }

// The scale 1/N at which the window loads FileName: 1 for a picture that
// fits the bitmap limit at full size, and for every file that holds no JPEG
// or whose header cannot be read (the load itself then reports why); 2, 4 or
// 8 for a JPEG that fits only reduced, the largest size that fits; 0 for a
// JPEG that fits at no scale. Reads the header only; never raises for the
// file's content.
int WindowScaleDenominator(const QString& FileName);

// True for a JPEG large enough on disk (1 MiB and more: a photo of some
// 10 megapixels and up) that showing it decoded at 1/8 scale first is worth
// the extra pass: the reduced decode skips most of the work, and a fitted
// picture rarely needs more pixels than it gives.
bool WorthAQuickPreview(const QString& FileName);

// The status line's notice for a picture loaded at 1/Denominator; empty for
// full size.
QString ReducedScaleNotice(int Denominator);

