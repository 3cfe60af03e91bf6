/*
 * Places a picture on paper in millimetres, asks how large to print, and prints. PrintPicture runs
 * the steps in order: AskPrintSize, which loads and stores the last choice in the application's
 * settings, then the system print dialog, then PrintOn. PrintOn calls PlacePrint with the
 * printer's page size and margins, turns the page as the placement says, and converts millimetres
 * to printer pixels from the paper's corner.
 */
#include "app/PrintLayout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSettings>

#include <algorithm>

TPrintPlacement PlacePrint(QSize Pixels, QSizeF Paper, QMarginsF Margins, const TPrintChoice& Choice)
{
    TPrintPlacement Result;
    // A square picture counts as portrait.
    const bool Landscape = Pixels.width() > Pixels.height();
    Result.Orientation = Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Paper comes portrait; turning it first makes the margins apply to the sheet as it will be
    // printed.
    const QSizeF Sheet = Landscape ? Paper.transposed() : Paper;
    const QRectF Printable =
        QRectF(QPointF(0, 0), Sheet).marginsRemoved(Margins);
    // The orientation is still set on this early return; only Target stays empty.
    if (Pixels.isEmpty() || Printable.width() <= 0 || Printable.height() <= 0)
        return Result;
    const double Aspect = double(Pixels.height()) / Pixels.width();
    QSizeF Size;
    if (Choice.FitToPage) {
        Size = QSizeF(Pixels).scaled(Printable.size(), Qt::KeepAspectRatio);
    } else {
        // Centimetres become millimetres; a 4000×3000 picture at 10 cm is 100×75 mm.
        Size = QSizeF(Choice.WidthCm * 10.0, Choice.WidthCm * 10.0 * Aspect);
        if (Size.width() > Printable.width() || Size.height() > Printable.height()) {
            // Reduced keeping its proportions, and Shrunk tells the caller it happened.
            Size = Size.scaled(Printable.size(), Qt::KeepAspectRatio);
            Result.Shrunk = true;
        }
    }
    // Centred in the printable area: the 100×75 mm picture on landscape A4 (297×210) with 10 mm
    // margins has a printable area of 277×190, so it starts at 98.5 mm from the left and 67.5 mm
    // from the top.
    Result.Target = QRectF(Printable.left() + (Printable.width() - Size.width()) / 2,
                           Printable.top() + (Printable.height() - Size.height()) / 2, Size.width(), Size.height());
    return Result;
}

namespace {

// Asks how large to print, offering the last choice; false when cancelled.
bool AskPrintSize(QWidget* Parent, TPrintChoice& Choice)
{
    QSettings Settings;
    // Without stored values the dialog offers fitting to the page and a width of 10 cm.
    Choice.FitToPage = Settings.value(QStringLiteral("Print/FitToPage"), true).toBool();
    Choice.WidthCm = Settings.value(QStringLiteral("Print/WidthCm"), 10.0).toDouble();
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(QStringLiteral("Print size"));
    auto* Fit = new QRadioButton(QStringLiteral("&Fit to the page"), &Dialog);
    auto* Sized = new QRadioButton(QStringLiteral("&Width:"), &Dialog);
    auto* Width = new QDoubleSpinBox(&Dialog);
    Width->setRange(1.0, 500.0);
    Width->setDecimals(1);
    Width->setSuffix(QStringLiteral(" cm"));
    Width->setValue(Choice.WidthCm);
    (Choice.FitToPage ? Fit : Sized)->setChecked(true);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    auto* Layout = new QFormLayout(&Dialog);
    Layout->addRow(Fit);
    Layout->addRow(Sized, Width);
    Layout->addRow(Buttons);
    // A cancel stores nothing, so the last accepted choice is offered again.
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Choice.FitToPage = Fit->isChecked();
    Choice.WidthCm = Width->value();
    Settings.setValue(QStringLiteral("Print/FitToPage"), Choice.FitToPage);
    Settings.setValue(QStringLiteral("Print/WidthCm"), Choice.WidthCm);
    return true;
}

}  // namespace

bool PrintOn(QPrinter& Printer, const QImage& Picture, const TPrintChoice& Choice, QString* Reason)
{
    const QPageLayout Page = Printer.pageLayout();
    const TPrintPlacement Placement =
        PlacePrint(Picture.size(), Page.pageSize().size(QPageSize::Millimeter),
                   Page.margins(QPageLayout::Millimeter), Choice);
    Printer.setPageOrientation(Placement.Orientation);
    // The painter's origin is then the paper's corner, where the placement's
    // millimetres start.
    Printer.setFullPage(true);
    QPainter Painter;
    if (!Painter.begin(&Printer)) {
        if (Reason)
            *Reason = QStringLiteral("The printer could not be started");
        return false;
    }
    // Printer pixels per millimetre: 1200 dpi gives about 47.2.
    const double PerMm = Printer.resolution() / 25.4;
    const QRectF& T = Placement.Target;
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.drawImage(QRectF(T.left() * PerMm, T.top() * PerMm, T.width() * PerMm, T.height() * PerMm), Picture);
    // end() returning false is how a failed print job shows itself.
    if (Painter.end())
        return true;
    if (Reason)
        *Reason = QStringLiteral("The printer failed");
    return false;
}

bool PrintPicture(QWidget* Parent, const QImage& Picture, QString* Reason)
{
    TPrintChoice Choice;
    // A null picture returns false without a reason, the same as a cancel.
    if (Picture.isNull() || !AskPrintSize(Parent, Choice))
        return false;
    QPrinter Printer(QPrinter::HighResolution);
    // Set before the print dialog so it opens with the paper turned the right way; PrintOn sets
    // the same orientation again from the placement.
    Printer.setPageOrientation(Picture.width() > Picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog Dialog(&Printer, Parent);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    return PrintOn(Printer, Picture, Choice, Reason);
}
