// TPaintBox: a plain drawing surface whose owner paints it through a handler
// that receives a TCanvas over the widget's painter. At a display scale above
// 1 the handler draws on an image of the box's size in device pixels, so what
// it draws is as sharp as the display; at a scale of 1 it draws on the widget
// itself.
#pragma once

#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QSize>
#include <QWidget>
#include <functional>

using namespace pictora;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* Parent = nullptr);

    // The canvas on the box's surface; valid only while the paint handler runs.
    TCanvas* Canvas() { return FCanvas; }

    // The size the handler draws in, in the canvas's pixels: the box's size
    // times the display scale. Valid while the paint handler runs.
    QSize DeviceSize() const { return FDeviceSize; }

    // The colour the canvas's brush holds when the handler starts, and the
    // colour the box is cleared to (the button face by default).
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // Called from every paint of the box with the box as sender.
    using TPaintHandler = std::function<void(QObject* Sender)>;
    void SetOnPaint(TPaintHandler Handler) { FOnPaint = std::move(Handler); }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // Clears the surface Painter draws on and runs the handler on it.
    void PaintSurface(QPainter& Painter, QSize Size);

    TCanvas* FCanvas = nullptr;
    QSize FDeviceSize;
    TColor FColor = clBtnFace;
    TPaintHandler FOnPaint;
};
