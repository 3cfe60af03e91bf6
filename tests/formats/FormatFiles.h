// Pictures of every format the library reads, made in the test: Qt writes
// PNG, WebP and TIFF, libheif's encoders write HEIC and AVIF.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <lcms2.h>

#include <memory>

namespace formatstest {

// A 64 x 48 test picture in four flat quadrants (red, green, blue, white
// from the top left, clockwise), so that lossy coding keeps each quadrant's
// middle and any turn or mirror moves them. Opaque, or with an alpha of 255
// on the left half and 96 on the right.
QImage QuadrantPicture(bool Alpha);

// Image (8-bit values) written by libheif with Codec "heic" or "avif" at
// Bits (8, 10 or 12) per sample, with the file's orientation (1..8, stored
// as irot/imir boxes) and alpha when Image has it; with an Exif block
// (Tiff, from its TIFF header on) and a thumbnail item of at most Thumbnail
// pixels a side when given.
QByteArray EncodeHEIF(const QImage& Image, const char* Codec, int Bits, int Orientation, int Quality = 90,
                      const QByteArray& Tiff = {}, int Thumbnail = 0);

// Image written by Qt's writer for Format ("png", "webp", "tiff") at 8 or
// 16 bits per sample; Orientation is written as TIFF's orientation tag.
QByteArray EncodeQt(const QImage& Image, const char* Format, int Bits, int Orientation);

// An open LittleCMS profile, closed when dropped.
struct TProfileCloser {
    void operator()(void* P) const { cmsCloseProfile(P); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

// Profile's ICC bytes.
QByteArray SaveProfile(cmsHPROFILE Profile);

// A wide-gamut RGB space (gamma 2.2) as a matrix/curve ICC profile.
QByteArray WideRGBProfile();

// The same space as a version 2 LUT-based profile with a Lab connection
// space (a 33-point grid, lut16), as scanners and print workflows make
// them; described as "Scanner LUT".
QByteArray LUTProfile();

// A gray profile (gamma 1.8, D50).
QByteArray GrayProfile();

// A printer-like CMYK profile: a LUT (Lab connection space) sampled from
// plain ink arithmetic.
QByteArray CMYKProfile();

// Writes Data to Path; false on failure.
bool WriteFile(const QString& Path, const QByteArray& Data);

}  // namespace formatstest
