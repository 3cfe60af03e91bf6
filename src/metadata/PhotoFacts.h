// What a photo's Exif, XMP and IPTC say about how it was taken, read through
// Exiv2 (the one boundary around that library: its exceptions end here, and
// its own log handler is silenced). A damaged block never fails anything:
// it becomes a warning, and the facts read before it are kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pictora {

struct TPhotoFacts {
    QString Make;          // camera maker
    QString Model;         // camera model
    QString Lens;          // lens model, as the maker's notes or XMP name it
    QString DateTaken;     // "2024:05:01 14:03:22", as stored
    QString ExposureTime;  // seconds, "1/125" or "2"
    QString FNumber;       // "2.8"
    QString ISO;           // "100"
    QString FocalLength;   // millimetres, "4.2"
    std::optional<double> Latitude;   // degrees, north positive
    std::optional<double> Longitude;  // degrees, east positive
    QString Title;         // IPTC caption or XMP description, when present
    QStringList Keywords;  // IPTC keywords, or XMP's dc:subject, in their order
    QStringList Warnings;  // plain words, each once

    bool Empty() const;
};

// The facts of a picture file Exiv2 reads (JPEG, PNG, TIFF, WebP, ...).
// A file Exiv2 does not know, or one without metadata, gives empty facts
// and no warning; damaged metadata gives a warning.
TPhotoFacts ReadPhotoFacts(const QString& FileName);

// The facts of an Exif block that starts with its TIFF header ("II*\0" or
// "MM\0*"), as HEIF files carry it.
TPhotoFacts ReadExifFacts(const QByteArray& Tiff);

}  // namespace pictora
