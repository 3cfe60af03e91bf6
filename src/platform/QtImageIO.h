// Reading and writing pictures through Qt's image plug-ins with the library's
// checks: the format is forced (no guessing from the content), the declared
// size is checked against MaxBitmapBytes before decoding, and a failed or
// partial read is an error. A file's own orientation (TIFF) is applied.
#pragma once

#include "platform/Classes.h"

#include <QByteArray>
#include <QImage>

namespace pictora {

// The bytes from the stream's position to its end.
QByteArray ReadStreamRest(TStream& Stream);

// Decodes Data as Format. Raises EInvalidGraphic ("<Kind> image is not
// valid...") for data Qt cannot read completely, EOutOfMemory for a picture
// over the limit.
QImage ReadQtImage(const QByteArray& Data, const QByteArray& Format, const QString& Kind);

// Encodes Image as Format onto the stream; EInvalidGraphic when Qt cannot.
// Quality (0..100) is passed to lossy writers; -1 keeps the writer's own.
void WriteQtImage(TStream& Stream, const QImage& Image, const QByteArray& Format, const QString& Kind, int Quality = -1);

}  // namespace pictora
