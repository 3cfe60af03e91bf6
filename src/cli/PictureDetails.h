// What "pictora info" says about a picture beyond its size and format: the
// frames of an animation, for HEIF/AVIF files their bit depth, alpha and
// thumbnail items, and what the Exif, XMP and IPTC metadata say (camera,
// lens, date taken, exposure, f-number, ISO, focal length, GPS position).
// A detail with an empty label has no text line of its own; one with an
// empty key is not in the JSON object (a warning).
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace pictora::cli {

struct TPictureDetail {
    QString Label;     // the text line's label ("animation")
    QString Key;       // the JSON key ("frames")
    QJsonValue Value;  // the JSON value
    QString Text;      // the text line's value ("12 frames")
};

// The details of Input, whose content Sniffed names ("gif", "heic", ...).
// Nothing for a file whose details cannot be read: the load reports it.
QList<TPictureDetail> PictureDetails(const QString& Input, const QByteArray& Sniffed);

}  // namespace pictora::cli
