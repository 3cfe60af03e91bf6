#include "app/PaintBox.h"

#include <QPainter>
#include <QPaintEvent>

using namespace pictora;

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), ColorToQColor(FColor));
    TCanvas Surface(&Painter);
    Surface.Brush()->SetColor(FColor);
    FCanvas = &Surface;
    struct TReset {
        TCanvas*& Canvas;
        ~TReset() { Canvas = nullptr; }
    } Reset{FCanvas};
    if (FOnPaint)
        FOnPaint(this);
}
