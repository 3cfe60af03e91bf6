// TPaintBox: a plain drawing surface whose owner paints it through a handler
// that receives a TCanvas over the widget's painter.
#pragma once

#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QWidget>
#include <functional>

using namespace pictora;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* Parent = nullptr);

    // The canvas on the box's surface; valid only while the paint handler runs.
    TCanvas* Canvas() { return FCanvas; }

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
    TCanvas* FCanvas = nullptr;
    TColor FColor = clBtnFace;
    TPaintHandler FOnPaint;
};
