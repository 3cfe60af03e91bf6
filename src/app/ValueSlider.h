// TValueSlider: the window's horizontal scroll bars used as value sliders.
// A scroll bar's keys and wheel follow the scrolling convention (Up and wheel
// up go towards the start, i.e. lower values); a value slider follows the
// value convention: Right, Up, PageUp and wheel up raise the value, Left,
// Down, PageDown and wheel down lower it, Home gives the minimum and End the
// maximum. The focused slider is framed in the highlight colour, and a
// double-click sets it to 0.
#pragma once

#include <QScrollBar>

class TValueSlider : public QScrollBar {
    Q_OBJECT
public:
    explicit TValueSlider(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
};
