// The information panel (View > Information): the file, the picture and the
// camera data of the picture shown, in three groups. Fields that are not
// known are left out.
#pragma once

#include "jpeg/JPEGLoadReport.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class QFormLayout;

// The camera's record of a photo, as the metadata reader gives it; empty
// strings are unknown. Values are already in words ("1/250 s", "f/2.8").
struct TCameraFacts {
    QString Make, Model, Lens, DateTaken, Exposure, FNumber, Iso, FocalLength, Gps;
    bool operator==(const TCameraFacts&) const = default;
};

// One line of the panel.
struct TInfoRow {
    QString Group;  // "File", "Picture" or "Camera"
    QString Label;
    QString Value;
    bool operator==(const TInfoRow&) const = default;
};

// What the panel shows of the picture.
struct TPictureFacts {
    QString FileName;          // full path; empty for the built-in picture
    QSize PixelSize;           // as shown (upright)
    QString Format;            // "JPEG", "PNG", ...
    pictora::TJPEGLoadReport Load;  // profile and orientation of a JPEG load
    TCameraFacts Camera;
};

// The rows for Facts, in the panel's order: the file's name, folder, size on
// disk and modification date (read from the disk now), the picture's pixel
// size, format, colour profile and orientation, then the camera fields.
// Every unknown field is left out.
QList<TInfoRow> InfoRows(const TPictureFacts& Facts);

// The camera facts of FileName's Exif (Exiv2; HEIC and AVIF through their
// Exif item), in words: the date in the user's locale, "1/125 s", "f/2.8",
// "4.2 mm", "33.875000° S, 151.210000° E". Fields the file does not carry,
// or a file whose metadata cannot be read, stay empty; never raises.
TCameraFacts ReadCameraFacts(const QString& FileName);

class TInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TInfoPanel(QWidget* Parent = nullptr);
    void ShowFacts(const TPictureFacts& Facts);
    const QList<TInfoRow>& Rows() const { return FRows; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    QFormLayout* FLayout;
    QList<TInfoRow> FRows;
};
