// A camera's Exif block made with Exiv2, for the tests that read photo
// metadata (the command line's facts, the window's information panel).
#pragma once

#include <QByteArray>
#include <QSize>

namespace formatstest {

// A TIFF-structured Exif block (big-endian, as many cameras write it) with
// make "Fictive", model "Fictive Z9", lens "24-70mm F2.8", taken
// "2024:05:01 14:03:22", 1/125 s, f/2.8, ISO 200, 4.2 mm, GPS 33° 52' 30" S
// 151° 12' 36" E, orientation 6, a stale pixel size of 6000 x 4000 and a
// small JPEG thumbnail of PhotoPattern's pixels at Thumbnail's size (none
// for an empty size).
QByteArray CameraTiff(QSize Thumbnail = QSize(16, 12));

// Tiff as a JPEG's APP1 payload ("Exif\0\0" first).
QByteArray ExifPayload(const QByteArray& Tiff);

}  // namespace formatstest
