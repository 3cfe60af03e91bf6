#include "app/ValueSlider.h"

#include <QMouseEvent>
#include <QPainter>

TValueSlider::TValueSlider(QWidget* Parent) : QScrollBar(Qt::Horizontal, Parent)
{
    // A scroll bar inverts its controls so that Up scrolls towards the top;
    // for a value, up is more.
    setInvertedControls(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TValueSlider::paintEvent(QPaintEvent* Event)
{
    QScrollBar::paintEvent(Event);
    if (!hasFocus())
        return;
    // Inside the bar's own bounds, so that the window's layout is untouched.
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Highlight));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TValueSlider::focusInEvent(QFocusEvent* Event)
{
    QScrollBar::focusInEvent(Event);
    update();
}

void TValueSlider::focusOutEvent(QFocusEvent* Event)
{
    QScrollBar::focusOutEvent(Event);
    update();
}

void TValueSlider::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        QScrollBar::mouseDoubleClickEvent(Event);
        return;
    }
    setValue(0);
    Event->accept();
}
