#include "platform/Controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace pictora {

TGraphicControl::TGraphicControl(QWidget* Owner) : QWidget(Owner)
{
    // Drawn on the parent's surface: nothing of its own is filled behind Paint.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground, false);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height())
        return;
    setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
}

void TGraphicControl::Invalidate() { update(); }

void TGraphicControl::Repaint() { repaint(); }

void TGraphicControl::SetControlStyle(uint32_t Value)
{
    FControlStyle = Value;
    // An opaque control paints every pixel of its area: Qt then does not paint
    // the parent's background beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent, (Value & csOpaque) != 0);
}

void TGraphicControl::SetDesigning(bool Value)
{
    FComponentState = Value ? (FComponentState | csDesigning) : (FComponentState & ~csDesigning);
}

void TGraphicControl::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    TCanvas Surface(&Painter);
    FCanvas = &Surface;
    struct TReset {
        TCanvas*& Canvas;
        ~TReset() { Canvas = nullptr; }
    } Reset{FCanvas};
    // Qt's event loop cannot carry an exception: a failed paint (a scratch
    // bitmap that cannot be allocated) ends here and is reported on standard
    // error, not in a box, which would be painted over and fail again.
    try {
        Paint();
    } catch (const Exception& E) {
        qWarning("Paint of %s failed: %s", metaObject()->className(), qPrintable(E.Message()));
    } catch (const std::exception& E) {
        qWarning("Paint of %s failed: %s", metaObject()->className(), E.what());
    }
}

void TGraphicControl::mousePressEvent(QMouseEvent* Event)
{
    FPressed = Event->button() == Qt::LeftButton;
    const QPoint P = Event->position().toPoint();
    emit OnMouseDown(Event->button(), Event->modifiers(), P.x(), P.y());
}

void TGraphicControl::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    emit OnMouseMove(Event->modifiers(), P.x(), P.y());
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    emit OnMouseUp(Event->button(), Event->modifiers(), P.x(), P.y());
    if (FPressed && Event->button() == Qt::LeftButton && rect().contains(P))
        emit OnClick();
    FPressed = false;
}

void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* Event)
{
    emit OnDblClick();
    QWidget::mouseDoubleClickEvent(Event);
}

}  // namespace pictora
