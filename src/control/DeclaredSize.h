// The size a picture file declares, read from its header alone: enough to
// refuse a picture too large to hold before any pixel is decoded.
#pragma once

#include <QSize>
#include <QString>

class QFile;

#include <optional>

namespace pictora {

// The size FileName's header declares: JPEG (by content) through libjpeg's
// header reader, BMP (by content) from its info header, other formats from
// the platform's image reader (by content too, whatever the extension says).
// Empty when the file cannot be opened or its header is not understood: the
// load then reports the fault in its own words.
std::optional<QSize> DeclaredSize(const QString& FileName);

// The checks below for a caller that has read FileName's first bytes
// already (OpenPictureHead, platform/ContentSniffing.h) and hands them to
// each, so that they do not read them again. The forms without Head read
// them themselves.
std::optional<QSize> DeclaredSize(const QString& FileName, const QByteArray& Head);

// Raises EInvalidGraphic when FileName's header declares more than
// MaxMegapixels million pixels (nothing is checked when MaxMegapixels is 0 or
// the header tells no size). Advice, when given, ends the message: how the
// caller's user moves the limit.
void CheckMegapixels(const QString& FileName, int MaxMegapixels, const QString& Advice = {});
void CheckMegapixels(const QString& FileName, const QByteArray& Head, int MaxMegapixels, const QString& Advice = {});

// Raises EJPEGError "JPEG image has too many scans (more than 500)" when
// FileName's content is JPEG with more scans than the decoder takes
// (MaxJPEGScans), counted from its markers in one pass over the bytes: the
// decoder itself would find out only after working through them all.
// Nothing is checked for other content (the file is not read then) or a
// file that cannot be read (the load says why).
void CheckScans(const QString& FileName);
// The same for File, open at its start, and its Head (OpenPictureHead).
void CheckScans(QFile& File, const QByteArray& Head);

}  // namespace pictora
