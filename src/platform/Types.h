// Small value types shared by the platform layer: the root object class,
// colours, points, rectangles and the handles that name bitmaps and palettes.
#pragma once

#include <pictora/pictora_export.h>

#include <QList>
#include <QRgb>
#include <cstdint>
#include <functional>

namespace pictora {

// Root of the library's class tree, so that event senders have one type.
class PICTORA_EXPORT TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A colour as 0x00BBGGRR; values with the top bit set name system colours
// (clBtnFace), resolved by ColorToRGB.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) { return TColor(R | (G << 8) | (B << 16)); }
constexpr uint8_t GetRValue(TColor C) { return uint8_t(C); }
constexpr uint8_t GetGValue(TColor C) { return uint8_t(C >> 8); }
constexpr uint8_t GetBValue(TColor C) { return uint8_t(C >> 16); }

struct TPoint {
    constexpr TPoint() = default;
    constexpr TPoint(int32_t X, int32_t Y) : x(X), y(Y) {}
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive.
struct TRect {
    constexpr TRect() = default;
    constexpr TRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int32_t X, int32_t Y) { return {X, Y}; }
constexpr TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRect Bounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    return {Left, Top, Left + Width, Top + Height};
}

// A bitmap is named by a pointer to itself; fetching TBitmap::Handle() gives
// the bitmap an image of its own first. nullptr plays the role of handle 0.
class TBitmap;
using HBITMAP = TBitmap*;

// A logical palette: the colour table a bitmap was read with.
struct TPaletteData {
    QList<QRgb> Entries;
};
using HPALETTE = const TPaletteData*;

}  // namespace pictora
