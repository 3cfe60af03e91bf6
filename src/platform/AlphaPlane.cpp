/*
 * Separates an image's alpha into an 8-bit plane beside opaque RGB32 colour, and joins,
 * premultiplies or flattens such a pair again, or draws an image over a checkerboard. Each pass
 * goes row by row through ForRows on the worker threads, writing through a base pointer fetched
 * once before the parallel loop. A failed allocation, which Qt reports as a null image or a false
 * result, becomes EOutOfMemory. A null alpha plane stands for an opaque picture: JoinAlpha,
 * PremultipliedAlpha and CompositeOver then return the colour as it is.
 */
#include "platform/AlphaPlane.h"

#include "platform/Parallel.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

namespace pictora {

namespace {

// The size goes into the message so the failure names the picture it was for.
QImage NewImage(QSize Size, QImage::Format Format)
{
    QImage Image(Size, Format);
    if (Image.isNull())
        throw EOutOfMemory(
            QStringLiteral("Out of memory for a picture of %1 x %2 pixels").arg(Size.width()).arg(Size.height()));
    return Image;
}

QImage Converted(const QImage& Image, QImage::Format Format)
{
    // Already in the wanted format: a shared copy, with no conversion and nothing allocated.
    if (Image.format() == Format)
        return Image;
    QImage Result = Image.convertToFormat(Format);
    if (Result.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory converting a picture"));
    return Result;
}

// Runs Body over the rows of an image of Width pixels, about a megabyte of
// rows at a time, on the worker threads. Bodies write through row pointers
// taken before (RowOf): QImage's non-const accessors are not for threads.
template <class F>
void ForRows(int Height, int Width, F&& Body)
{
    // Rows per chunk, counted as 4-byte pixels: width 1000 gives 1048576 / 4000 = 262 rows; a row
    // longer than a megabyte still gets one row; width 0 counts as 1.
    const int64_t PerChunk = std::max<int64_t>(1, (int64_t(1) << 20) / (int64_t(std::max(Width, 1)) * 4));
    ParallelFor(Height, PerChunk, [&](int64_t Begin, int64_t End) {
        for (int64_t Y = Begin; Y < End; ++Y)
            Body(int(Y));
    });
}

// Row Y of an image whose first byte is Base.
template <class T>
inline T* RowOf(T* Base, qsizetype Stride, int Y)
{
    // Byte arithmetic on the stride, keeping the constness of T.
    return reinterpret_cast<T*>(reinterpret_cast<std::conditional_t<std::is_const_v<T>, const uchar*, uchar*>>(Base) +
                                Stride * Y);
}

// round(x / 255) for 0 <= x <= 255 * 255; 255 is odd, so there are no ties.
inline uint32_t DivideBy255(uint32_t X) { return (X + 127) / 255; }

inline uint32_t Blend(uint32_t Colour, uint32_t Under, uint32_t A)
{
    const auto Channel = [&](int Shift) {
        const uint32_t C = (Colour >> Shift) & 0xFF, B = (Under >> Shift) & 0xFF;
        // Example: colour 200 over 0 at alpha 128 gives (25600 + 127) / 255 = 100.
        return DivideBy255(C * A + B * (255 - A)) << Shift;
    };
    // The result is always opaque.
    return 0xFF000000u | Channel(16) | Channel(8) | Channel(0);
}

}  // namespace

TSplitImage SplitAlpha(QImage Image)
{
    if (Image.isNull())
        return {};
    if (!Image.hasAlphaChannel())
        return {Converted(Image, QImage::Format_RGB32), {}};
    // An ARGB32 image is moved in rather than converted, so its pixels are not copied.
    QImage Colour = Image.format() == QImage::Format_ARGB32 ? std::move(Image) : Converted(Image, QImage::Format_ARGB32);
    // Releases the source when a conversion was made, before the alpha plane is allocated.
    Image = QImage();
    const int Width = Colour.width();
    // Most files that may hold alpha hold none: a look that writes nothing
    // first, after which opaque ARGB32 already is RGB32.
    std::atomic<bool> Transparent{false};
    ForRows(Colour.height(), Width, [&](int Y) {
        // Once any chunk has found transparency, the rest need not look.
        if (Transparent.load(std::memory_order_relaxed))
            return;
        const auto* Row = reinterpret_cast<const QRgb*>(Colour.constScanLine(Y));
        // The low bytes start at zero, so All keeps 0xFF000000 only when every alpha in the row is
        // 255.
        uint32_t All = 0xFF000000u;
        for (int X = 0; X < Width; ++X)
            All &= Row[X];
        if (All != 0xFF000000u)
            Transparent.store(true, std::memory_order_relaxed);
    });
    if (!Transparent.load()) {
        // ARGB32 and RGB32 share one layout, so relabelling keeps the bytes; false means the
        // relabel failed.
        if (!Colour.reinterpretAsFormat(QImage::Format_RGB32))
            throw EOutOfMemory(QStringLiteral("Out of memory converting a picture"));
        return {std::move(Colour), {}};
    }
    // The colour made opaque in place, the alpha copied out.
    QImage Alpha = NewImage(Colour.size(), QImage::Format_Alpha8);
    // Non-const bits() is called once here, outside the threads; null means it could not get its
    // own copy of the pixels.
    auto* ColourBase = reinterpret_cast<QRgb*>(Colour.bits());
    if (!ColourBase)
        throw EOutOfMemory(QStringLiteral("Out of memory converting a picture"));
    uchar* AlphaBase = Alpha.bits();
    ForRows(Colour.height(), Width, [&](int Y) {
        QRgb* Row = RowOf(ColourBase, Colour.bytesPerLine(), Y);
        uchar* A = RowOf(AlphaBase, Alpha.bytesPerLine(), Y);
        for (int X = 0; X < Width; ++X) {
            // The alpha is read before the same pixel is made opaque.
            A[X] = uchar(Row[X] >> 24);
            Row[X] |= 0xFF000000u;
        }
    });
    if (!Colour.reinterpretAsFormat(QImage::Format_RGB32))
        throw EOutOfMemory(QStringLiteral("Out of memory converting a picture"));
    return {std::move(Colour), std::move(Alpha)};
}

QImage JoinAlpha(const QImage& Colour, const QImage& Alpha)
{
    if (Alpha.isNull())
        return Colour;
    // Colour is read as 4-byte pixels and Alpha as one byte per pixel, both at least Colour's
    // size.
    QImage Joined = NewImage(Colour.size(), QImage::Format_ARGB32);
    const int Width = Colour.width();
    auto* OutBase = reinterpret_cast<QRgb*>(Joined.bits());
    ForRows(Colour.height(), Width, [&](int Y) {
        const auto* In = reinterpret_cast<const QRgb*>(Colour.constScanLine(Y));
        const uchar* A = Alpha.constScanLine(Y);
        QRgb* Out = RowOf(OutBase, Joined.bytesPerLine(), Y);
        for (int X = 0; X < Width; ++X)
            Out[X] = (In[X] & 0x00FFFFFFu) | (uint32_t(A[X]) << 24);
    });
    return Joined;
}

QImage PremultipliedAlpha(const QImage& Colour, const QImage& Alpha)
{
    if (Alpha.isNull())
        return Colour;
    QImage Joined = JoinAlpha(Colour, Alpha);
    // Premultiplies in place, multiplying each colour channel by its alpha.
    Joined.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (Joined.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory converting a picture"));
    return Joined;
}

QImage CompositeOver(const QImage& Colour, const QImage& Alpha, QRgb Background)
{
    if (Alpha.isNull())
        return Colour;
    QImage Flat = NewImage(Colour.size(), QImage::Format_RGB32);
    const int Width = Colour.width();
    auto* OutBase = reinterpret_cast<QRgb*>(Flat.bits());
    ForRows(Colour.height(), Width, [&](int Y) {
        const auto* In = reinterpret_cast<const QRgb*>(Colour.constScanLine(Y));
        const uchar* A = Alpha.constScanLine(Y);
        QRgb* Out = RowOf(OutBase, Flat.bytesPerLine(), Y);
        for (int X = 0; X < Width; ++X)
            Out[X] = Blend(In[X], Background, A[X]);
    });
    return Flat;
}

QImage OverCheckerboard(const QImage& Image, QPoint Origin)
{
    const QImage Source = Converted(Image, QImage::Format_ARGB32_Premultiplied);
    QImage Flat = NewImage(Source.size(), QImage::Format_RGB32);
    const int Width = Source.width();
    auto* OutBase = reinterpret_cast<QRgb*>(Flat.bits());
    // Floor division, so that negative origins keep the pattern.
    const auto Square = [](int V) { return (V >= 0 ? V : V - CheckerboardSquare + 1) / CheckerboardSquare; };
    ForRows(Source.height(), Width, [&](int Y) {
        const auto* In = reinterpret_cast<const QRgb*>(Source.constScanLine(Y));
        QRgb* Out = RowOf(OutBase, Flat.bytesPerLine(), Y);
        const int Row = Square(Origin.y() + Y);
        for (int X = 0; X < Width; ++X) {
            // The parity of the column and row squares picks dark or light.
            const QRgb Under = (Row + Square(Origin.x() + X)) % 2 ? CheckerboardDark : CheckerboardLight;
            const uint32_t A = qAlpha(In[X]);
            // Premultiplied: colour + under * (1 - alpha).
            const auto Channel = [&](int Shift) {
                const uint32_t C = (In[X] >> Shift) & 0xFF, B = (Under >> Shift) & 0xFF;
                // Premultiplied colour is at most the alpha, so the sum only passes 255 by
                // rounding; at alpha 0 the output is the board's colour.
                return std::min<uint32_t>(255, C + DivideBy255(B * (255 - A))) << Shift;
            };
            Out[X] = 0xFF000000u | Channel(16) | Channel(8) | Channel(0);
        }
    });
    return Flat;
}

}  // namespace pictora
