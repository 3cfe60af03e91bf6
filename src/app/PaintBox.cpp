/*
 * Clears the box to its colour and runs the owner's handler with a canvas that lives only for that
 * call, drawn straight on the widget or, at another display scale, on an image in device pixels
 * (200×100 at 1.5 gives 300×150).
 */
#include "app/PaintBox.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

using namespace pictora;

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent)
{
    // Every paint fills the whole box, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TPaintBox::PaintSurface(QPainter& Painter, QSize Size)
{
    Painter.fillRect(QRect(QPoint(0, 0), Size), ColorToQColor(FColor));
    TCanvas Surface(&Painter);
    Surface.Brush()->SetColor(FColor);
    FCanvas = &Surface;
    FDeviceSize = Size;
    // Clears FCanvas on return, even when the handler raises, so Canvas() never points at the
    // destroyed local canvas.
    struct TReset {
        TCanvas*& Canvas;
        ~TReset() { Canvas = nullptr; }
    } Reset{FCanvas};
    if (FOnPaint)
        FOnPaint(this);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const qreal Ratio = devicePixelRatioF();
    if (Ratio == 1.0) {
        PaintSurface(Painter, size());
        return;
    }
    // Drawn in device pixels, then shown 1:1 on the display.
    const QSize Device(int(std::lround(width() * Ratio)), int(std::lround(height() * Ratio)));
    QImage Surface(Device, QImage::Format_RGB32);
    {
        QPainter OnImage(&Surface);
        PaintSurface(OnImage, Device);
    }
    Surface.setDevicePixelRatio(Ratio);
    Painter.drawImage(QPoint(0, 0), Surface);
}
