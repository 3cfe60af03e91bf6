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
// over the limit. Data that Format's read check (SetQtReadCheck) refuses
// never reaches Qt's reader: the check's message goes to the thread's
// library messages (LibraryMessages.h) and the error is the one Qt's reader
// gives for data it cannot decode.
QImage ReadQtImage(const QByteArray& Data, const QByteArray& Format, const QString& Kind);

// A check of the data a codec boundary puts in front of Qt's reader of
// Format, for a C library behind that reader which prints the error that
// stops it to standard error (libpng): the data goes through the library
// with handlers of ours first. Returns that error as the library would print
// it, empty when the data reads whole. Installed once per format; safe to
// install while other threads read.
using TQtReadCheck = QString (*)(const QByteArray& Data);
void SetQtReadCheck(const QByteArray& Format, TQtReadCheck Check);

// Encodes Image as Format onto the stream; EInvalidGraphic when Qt cannot.
// Quality (0..100) is passed to lossy writers; -1 keeps the writer's own.
void WriteQtImage(TStream& Stream, const QImage& Image, const QByteArray& Format, const QString& Kind, int Quality = -1);

}  // namespace pictora
