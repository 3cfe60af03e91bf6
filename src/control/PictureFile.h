// Writing a picture to a file: the one writer that puts a picture under its
// name only once it is complete.
#pragma once

#include "jpeg/JPEGMetadata.h"
#include "platform/Graphics.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace pictora {

// The extension of FileName, lower case, without the dot ("" for none).
PICTORA_EXPORT QString LowerExtension(const QString& FileName);

// Writes Bytes to FileName through the atomic writer (TAtomicFile, which
// keeps the mode of a FileName it replaces): a failure leaves FileName as it
// was and no temporary behind. Raises EFCreateError/EWriteError naming the
// file and the system's reason ("out/a.png: No space left on device").
PICTORA_EXPORT void WriteFileAtomically(const QString& FileName, const QByteArray& Bytes);

// Writes Bitmap to FileName in the format its extension names
// (WritePictureAs: JPEG at Quality with Meta's segments, BMP, or Qt's
// writers). The picture is encoded in memory first and then written to a
// temporary file in the same folder that replaces FileName only once
// complete, so a failure leaves FileName as it was and no temporary behind.
// Raises EInvalidGraphic for an empty bitmap or an extension without a
// writer (IsWritableExtension), EFCreateError/EWriteError naming the file
// and the system's reason when it cannot be written.
// A transparent picture written in a format without alpha is composited
// over Background (see WritePictureAs).
PICTORA_EXPORT void WritePictureAtomically(TBitmap& Bitmap, const QString& FileName, int Quality,
                                           const TJPEGMetadata& Meta, const QColor& Background = Qt::white);

}  // namespace pictora
