#include "platform/Graphics.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace pictora {

namespace {

// System colour indexes (the low byte of a system TColor) and what they are in
// a Qt palette; Fallback is the classic light-gray scheme, used when no GUI
// application exists.
struct TSystemColor {
    int Index;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
    TColor Fallback;
};

constexpr TSystemColor SystemColors[] = {
    {5, QPalette::Active, QPalette::Base, 0xFFFFFF},              // window
    {8, QPalette::Active, QPalette::Text, 0x000000},              // window text
    {13, QPalette::Active, QPalette::Highlight, 0x800000},        // highlight
    {14, QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},  // highlighted text
    {15, QPalette::Active, QPalette::Button, 0xC0C0C0},           // button face
    {16, QPalette::Active, QPalette::Dark, 0x808080},             // button shadow
    {17, QPalette::Disabled, QPalette::Text, 0x808080},           // gray text
    {18, QPalette::Active, QPalette::ButtonText, 0x000000},       // button text
    {20, QPalette::Active, QPalette::Light, 0xFFFFFF},            // button highlight
};

}  // namespace

TColor ColorToRGB(TColor Color)
{
    if (Color >= 0)
        return Color;
    const int Index = Color & 0xFF;
    for (const TSystemColor& S : SystemColors) {
        if (S.Index != Index)
            continue;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return S.Fallback;
        const QColor C = QGuiApplication::palette().color(S.Group, S.Role);
        return RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
    }
    return 0x000000;
}

QColor ColorToQColor(TColor Color)
{
    const TColor C = ColorToRGB(Color);
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

}  // namespace pictora
