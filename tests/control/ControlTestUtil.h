// Helpers for the image control tests: pictures made in memory, a control on
// a parent of known colour, rendering it offscreen and reading its pixels.
#pragma once

#include "control/Pictora.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

using namespace pictora;

namespace controltest {

// A control that counts its paints.
class TCountingPictora : public TPictora {
public:
    using TPictora::TPictora;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        TPictora::Paint();
    }
};

// The parent's background: a colour no test picture uses.
inline constexpr QRgb Background = qRgb(255, 0, 255);

inline QRgb ToQRgb(TColor Color)
{
    const TColor C = ColorToRGB(Color);
    return qRgb(GetRValue(C), GetGValue(C), GetBValue(C));
}

// A bitmap whose pixel (x, y) is Pixel(x, y).
inline std::unique_ptr<TBitmap> MakeBitmap(int Width, int Height, const std::function<QRgb(int, int)>& Pixel)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, Pixel(X, Y));
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->FromQImage(Image);
    return Bitmap;
}

inline std::unique_ptr<TBitmap> SolidBitmap(int Width, int Height, QRgb Colour)
{
    return MakeBitmap(Width, Height, [Colour](int, int) { return Colour; });
}

// Pixel colours that name their position (for pictures below 256 x 256 in
// each direction): red = x, green = y.
inline QRgb PositionColour(int X, int Y) { return qRgb(X & 0xFF, Y & 0xFF, 77); }

// A shown top-level window of the background colour with the control of type
// T as its child at (Left, Top).
template <class T = TPictora>
struct TStage {
    QWidget Parent;
    T* Control;

    TStage(int Left = 10, int Top = 10, int Width = 220, int Height = 165)
    {
        Parent.resize(Width + 2 * Left + 20, Height + 2 * Top + 20);
        QPalette P = Parent.palette();
        P.setColor(QPalette::Window, QColor(Background));
        Parent.setPalette(P);
        Parent.setAutoFillBackground(true);
        Control = new T(&Parent);
        Control->SetBounds(Left, Top, Width, Height);
        Parent.show();
        Flush();
    }

    static void Flush()
    {
        for (int I = 0; I < 3; ++I)
            QApplication::processEvents();
    }

    // The parent rendered offscreen, cut to the control's bounds.
    QImage Render()
    {
        QImage Whole(Parent.size(), QImage::Format_RGB32);
        Whole.fill(Qt::gray);
        Parent.render(&Whole);
        return Whole.copy(Control->geometry());
    }
};

}  // namespace controltest
