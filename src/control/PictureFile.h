// Writing a picture to a file: the one writer that puts a picture under its
// name only once it is complete.
#pragma once

#include "jpeg/JPEGMetadata.h"
#include "platform/Graphics.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace pictora {

// The extension of FileName, lower case, without the dot ("" for none).
PICTORA_EXPORT QString LowerExtension(const QString& FileName);

// Writes Bytes to FileName through the atomic writer (TAtomicFile, which
// keeps the mode of a FileName it replaces): a failure leaves FileName as it
// was and no temporary behind. Raises EFCreateError/EWriteError naming the
// file and the system's reason ("out/a.png: No space left on device").
PICTORA_EXPORT void WriteFileAtomically(const QString& FileName, const QByteArray& Bytes);

// Writes Bitmap at the stream's position in the format Extension (no dot)
// names, with Meta (the output's metadata: OutputMetadataFor in
// control/PictoraImage.h) in it: as JPEG segments, as HEIF items, and
// written by Exiv2 into PNG, WebP and TIFF files (metadata/ExifOutput.h's
// WithFileMetadata); formats that hold none (BMP, GIF, ...) go without.
// Metadata that cannot be written is left out and a warning appended to
// Warnings (when given); it never fails the picture. A transparent picture
// is composited over Background in formats without alpha. Raises as
// WritePictureAs.
PICTORA_EXPORT void EncodePicture(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality,
                                  const TJPEGMetadata& Meta, const QColor& Background = Qt::white,
                                  QStringList* Warnings = nullptr);

// Writes Bitmap to FileName in the format its extension names, with Meta
// (EncodePicture; its warnings appended to Warnings). The picture is
// encoded in memory first and then written to a temporary file in the same
// folder that replaces FileName only once complete, so a failure leaves FileName as it was and no temporary behind.
// Raises EInvalidGraphic for an empty bitmap or an extension without a
// writer (IsWritableExtension), EFCreateError/EWriteError naming the file
// and the system's reason when it cannot be written.
// A transparent picture written in a format without alpha is composited
// over Background (see WritePictureAs).
PICTORA_EXPORT void WritePictureAtomically(TBitmap& Bitmap, const QString& FileName, int Quality,
                                           const TJPEGMetadata& Meta, const QColor& Background = Qt::white,
                                           QStringList* Warnings = nullptr);

}  // namespace pictora
