// Printing the picture: where it goes on the page (a pure function, in
// millimetres) and the Print command's dialogs.
#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QPrinter;
class QWidget;

// What the user chose: the picture fitted to the page, or printed WidthCm
// wide (its height follows the picture's proportions).
struct TPrintChoice {
    bool FitToPage = true;
    double WidthCm = 10.0;
};

struct TPrintPlacement {
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QRectF Target;       // where the picture goes, in mm from the paper's top-left corner
    bool Shrunk = false;  // the chosen size did not fit the printable area and was reduced
};

// Places a picture of Pixels on paper of Paper (mm, portrait: width <=
// height) with Margins (mm) on every side: landscape paper for a picture
// wider than tall, portrait otherwise; fitted to the printable area or
// WidthCm wide (reduced to fit when larger), centred in it. Pixels without
// area, or paper with no printable area, give an empty Target.
TPrintPlacement PlacePrint(QSize Pixels, QSizeF Paper, QMarginsF Margins, const TPrintChoice& Choice);

// Prints Picture on Printer (set up already: paper, margins) as Choice says,
// on paper turned the way PlacePrint chooses. False with Reason set when the
// printer cannot be started or fails.
bool PrintOn(QPrinter& Printer, const QImage& Picture, const TPrintChoice& Choice, QString* Reason = nullptr);

// The Print command: asks how large to print (fit or a width in cm, with the
// last choice offered again), then shows the system's print dialog and
// prints Picture (the adjusted picture at full size). False when the user
// cancelled; Reason receives why printing failed, if it did.
bool PrintPicture(QWidget* Parent, const QImage& Picture, QString* Reason = nullptr);
