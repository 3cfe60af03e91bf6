// Writing a bitmap in the format a file extension names: the one place that
// maps "jpg", "bmp", "png", ... to an encoder, shared by the window's save
// and the command-line tool.
#pragma once

#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

#include <QString>
#include <QStringList>

namespace pictora {

// The extensions (lower case, no dot, sorted) WritePictureAs writes: the one
// table of writable formats.
QStringList WritableExtensions();
// True for an extension (any case, no dot) in WritableExtensions().
bool IsWritableExtension(const QString& Extension);

// True for the extensions written as JPEG ("jpg", "jpeg", "jpe", "jfif"; any
// case, without the dot).
bool IsJPEGExtension(const QString& Extension);

// Writes Bitmap at the stream's position in the format Extension names (any
// case, without the dot): JPEG at Quality (1..100) with Meta's segments
// (quality 85 and no metadata give TJPEGBitmap's own bytes), "bmp" as a
// 24-bit bitmap, others through Qt's image writers (Meta is not written
// there). Raises EInvalidGraphic for an empty bitmap, EJPEGError for a
// quality outside 1..100, and the stream's or encoder's errors.
void WritePictureAs(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality = JPEGSaveQuality,
                    const TJPEGMetadata& Meta = {});

}  // namespace pictora
