// Which picture format a file holds, by its content rather than its name.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace pictora {

// The format the first bytes show by their signature alone: "jpg" for
// FF D8 FF, "bmp" for "BM", "heic" or "avif" for an ISO media file ("ftyp"
// box) with a HEIF or AVIF brand; empty otherwise. Brands are looked for in
// the first 64 bytes a file sniff reads.
QByteArray SniffPictureSignature(const QByteArray& Head);

// The first bytes of a file (up to PictureHeadSize) that the checks by
// content look at: every signature above, and the headers that declare a
// picture's size. Empty when the file cannot be read. OpenPictureHead opens
// File for reading and leaves it open at its start, so that the checks that
// follow need not open it again.
inline constexpr qsizetype PictureHeadSize = 64;
QByteArray ReadPictureHead(const QString& FileName);
QByteArray OpenPictureHead(QFile& File);

// The format of the file's content, as a registered extension in lower case:
// "jpg", "bmp", or what Qt's readers recognise from the content ("png",
// "gif", "ppm", ...); empty when nothing recognises it or the file cannot be
// read. Reads only the first bytes.
QByteArray SniffPictureFile(const QString& FileName);
// The same for File and its Head (OpenPictureHead): Qt's readers read File
// only when Head shows none of the signatures above.
QByteArray SniffPictureFile(QFile& File, const QByteArray& Head);

// True when Format (an extension, any case, with or without its dot) and
// Other name the same format ("jpeg" and "jpg", "tif" and "tiff").
bool SamePictureFormat(const QString& Format, const QString& Other);

// A format's name for messages: "JPEG", "BMP", "PNG", ...
QString PictureFormatName(const QString& Format);

// True when the file holds a picture that is not JPEG (so that a ".jpg"
// name is wrong). False for JPEG data and for data nothing recognises.
bool HoldsOtherThanJPEG(const QString& FileName);

}  // namespace pictora
