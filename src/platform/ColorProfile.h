// Colour profiles through LittleCMS 2: the one boundary around that library.
// No colour arithmetic of our own, and nothing the library says reaches the
// program's output; a profile it refuses is reported by the caller.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pictora {

// Converts Image (Format_RGB32 or Format_ARGB32; alpha is left as it is) in
// place from the colours of the ICC profile Icc to sRGB, with the perceptual
// intent and an 8-bit optimised transform. Any ICC v2 or v4 RGB or gray
// profile the library reads is used: matrix/curve or LUT-based, XYZ or Lab
// connection space. Transforms are kept per profile (by its bytes) for later
// calls; rows are shared over the worker pool. A LUT-based RGB profile is
// converted through a 3-D table made from the library's transform
// (TColorGrid), used only when it gives the library's own 8-bit results
// within one level on a lattice of colours. False, Image untouched, when
// the library cannot use the profile (damaged, or another colour space).
bool ConvertToSRGB(QImage& Image, const QByteArray& Icc);

// Converts CMYK pixels (Count pixels of 4 bytes C, M, Y, K; 0 = no ink, or
// 255 = no ink when Inverted, the Adobe convention) through the CMYK profile
// Icc to sRGB, written as blue-green-red-x to Out (4 bytes a pixel, x set to
// 255). False, nothing written, when the library cannot use the profile or
// it is not a CMYK profile.
bool ConvertCMYKToSRGB(const uint8_t* Cmyk, uint8_t* Out, int64_t Count, const QByteArray& Icc, bool Inverted);

// True when ConvertCMYKToSRGB can use Icc (the transform is then cached).
bool CMYKProfileUsable(const QByteArray& Icc);

// The profile's description ("Display P3", ...); empty for an empty
// profile, "unusable profile" for one the library cannot read.
QString IccProfileName(const QByteArray& Icc);

// An ICC profile for a colour description by code points (ITU-T H.273, as
// nclx boxes carry them): colour primaries and transfer characteristics.
// Empty for combinations that are sRGB already (BT.709 primaries with the
// sRGB or BT.709 curve, or unspecified ones) and for those no ICC matrix
// profile describes (PQ, HLG, unknown codes): the pixels are then taken as
// sRGB. Supported primaries: 1 (BT.709), 9 (BT.2020), 11 (DCI-P3), 12
// (Display P3); transfers: 1, 6, 14, 15 (BT.709 curve), 13 (sRGB), 8
// (linear), 4 (gamma 2.2), 5 (gamma 2.8).
QByteArray IccProfileForCodePoints(int Primaries, int Transfer);

// True when IccProfileForCodePoints cannot describe the combination and it
// is not sRGB either (the caller warns that colours are shown as stored).
bool CodePointsUnsupported(int Primaries, int Transfer);

}  // namespace pictora
