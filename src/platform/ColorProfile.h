// Colour profiles through Qt's colour management: no colour arithmetic of
// our own.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pictora {

// Converts Image (a 32-bit RGB format) in place from the colours of the ICC
// profile Icc to sRGB. False, Image untouched, when Qt cannot use the
// profile (damaged, or not an RGB or gray profile Qt reads). Qt's own
// messages about a refused profile are not written: the caller reports it.
bool ConvertToSRGB(QImage& Image, const QByteArray& Icc);

// The profile's description as Qt reads it ("Display P3", ...); empty for an
// empty profile, "unusable profile" for one Qt cannot read.
QString IccProfileName(const QByteArray& Icc);

}  // namespace pictora
