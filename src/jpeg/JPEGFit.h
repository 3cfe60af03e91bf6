// The largest reduced size at which a JPEG too large for the bitmap limit can
// still be shown.
#pragma once

#include "platform/Classes.h"

#include <cstdint>

namespace pictora {

// 1, 2, 4 or 8: the smallest reduction 1/N whose output size (the library's,
// rounded up) fits MaxBitmapBytes as a 32-bit bitmap; 0 when not even 1/8
// fits (or a side is 0).
int FittingScaleDenominator(uint64_t Width, uint64_t Height);

// The same from the header of the JPEG data at the stream's position (only
// the header is read). A multi-scan (progressive) file keeps its coefficients
// at full size whatever the scale: 0 when they alone exceed the limit. Raises
// EJPEGError for data that is no JPEG.
int FittingScaleDenominator(TStream& Stream);
int FittingScaleDenominatorForFile(const QString& FileName);

// The ScaleRatio (percent) that asks the decoders for 1/Denominator:
// 100, 50, 25 or 12.
int ScaleRatioForDenominator(int Denominator);

}  // namespace pictora
