// Writing a bitmap in the format a file extension names: the one place that
// maps "jpg", "bmp", "png", ... to an encoder, shared by the window's save
// and the command-line tool.
#pragma once

#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace pictora {

// True for the extensions written as JPEG ("jpg", "jpeg", "jpe", "jfif"; any
// case, without the dot).
bool IsJPEGExtension(const QString& Extension);

// The extensions (lower case, no dot, sorted) WritePictureAs writes, the one
// table of writable formats for the window, the tool and the picture object:
// the JPEG names, "bmp", the HEIF names and "avif", and every format Qt's
// writers offer.
QStringList WritableExtensions();

// True when Extension (any case, no dot) is one of WritableExtensions().
bool IsWritableExtension(const QString& Extension);

// True when the format Extension names (any case, no dot) keeps a picture's
// transparency: PNG, WebP, TIFF, the HEIF names and AVIF, and the icon and
// TGA formats. Pictures written in any other format are composited over a
// background first.
bool KeepsAlpha(const QString& Extension);

// Writes Bitmap at the stream's position in the format Extension names (any
// case, without the dot): JPEG at Quality (1..100) with Meta's segments
// (quality 85 and no metadata give TJPEGBitmap's own bytes), "bmp" as a
// 24-bit bitmap, "heic"/"heif"/"hif" and "avif" through libheif's encoders
// (heif/HEIFBitmap.h, with Meta's Exif block and XMP packet as the image's
// items) and "webp" through Qt's, both lossy at Quality, others through
// Qt's image writers (Meta is not written there: control/PictureFile.h's
// EncodePicture adds it to the formats Exiv2 writes). A bitmap with an
// alpha plane keeps it where the format does (KeepsAlpha); elsewhere it is
// composited over Background (its alpha ignored) first: this is the one
// place that decides, for every program. Raises EInvalidGraphic for an empty
// bitmap, EJPEGError for a quality outside 1..100, and the stream's or
// encoder's errors.
void WritePictureAs(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality = JPEGSaveQuality,
                    const TJPEGMetadata& Meta = {}, const QColor& Background = Qt::white);

}  // namespace pictora
