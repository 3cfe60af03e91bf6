#include "platform/Orientation.h"

#include "platform/Parallel.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pictora {

namespace {

// Side of the square tiles of a transpose: 32 x 32 pixels of 4 bytes, so that
// the tile's source and destination rows stay in the first-level cache.
constexpr int Tile = 32;

using TPixel = uint32_t;

// Rows of an image, taken once before the threads start (bits() may detach).
struct TRows {
    uchar* Bits;
    qsizetype Stride;
    explicit TRows(QImage& Image) : Bits(Image.bits()), Stride(Image.bytesPerLine()) {}
    TPixel* operator[](int64_t Y) const { return reinterpret_cast<TPixel*>(Bits + Y * Stride); }
};

void MirrorRows(QImage& Image)
{
    const int W = Image.width();
    const TRows Row(Image);
    ParallelFor(Image.height(), 64, [&](int64_t B, int64_t E) {
        for (int64_t Y = B; Y < E; ++Y) {
            TPixel* R = Row[Y];
            std::reverse(R, R + W);
        }
    });
}

// Swaps row Y with row H-1-Y for the upper half; Reverse also mirrors both.
void SwapRows(QImage& Image, bool Reverse)
{
    const int W = Image.width(), H = Image.height();
    const TRows Row(Image);
    ParallelFor(H / 2, 32, [&](int64_t B, int64_t E) {
        for (int64_t Y = B; Y < E; ++Y) {
            TPixel* Top = Row[Y];
            TPixel* Bottom = Row[H - 1 - Y];
            std::swap_ranges(Top, Top + W, Bottom);
            if (Reverse) {
                std::reverse(Top, Top + W);
                std::reverse(Bottom, Bottom + W);
            }
        }
    });
    if (Reverse && H % 2 == 1) {
        TPixel* Middle = Row[H / 2];
        std::reverse(Middle, Middle + W);
    }
}

// Orientations 5..8: Out(X, Y) = In(SX, SY) with SX = Y or W-1-Y (FlipColumn)
// and SY = X or H-1-X (FlipRow), where W x H is the stored size.
QImage Transpose(const QImage& In, bool FlipColumn, bool FlipRow)
{
    const int W = In.width(), H = In.height();
    QImage Out(H, W, In.format());
    if (Out.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory turning a %1 x %2 picture upright").arg(W).arg(H));
    const uchar* const Src = In.constBits();
    const qsizetype SrcStride = In.bytesPerLine();
    const TRows Row(Out);
    ParallelFor((W + Tile - 1) / Tile, 1, [&](int64_t B, int64_t E) {
        for (int64_t TileY = B * Tile; TileY < std::min<int64_t>(E * Tile, W); TileY += Tile) {
            const int64_t EndY = std::min<int64_t>(TileY + Tile, W);
            for (int64_t TileX = 0; TileX < H; TileX += Tile) {
                const int64_t EndX = std::min<int64_t>(TileX + Tile, H);
                for (int64_t Y = TileY; Y < EndY; ++Y) {
                    TPixel* Dst = Row[Y];
                    const int64_t SX = FlipColumn ? W - 1 - Y : Y;
                    for (int64_t X = TileX; X < EndX; ++X) {
                        const int64_t SY = FlipRow ? H - 1 - X : X;
                        Dst[X] = reinterpret_cast<const TPixel*>(Src + SY * SrcStride)[SX];
                    }
                }
            }
        }
    });
    return Out;
}

}  // namespace

void OrientImage(QImage& Image, int Orientation)
{
    if (Image.isNull() || Image.depth() != 32 || Orientation < 2 || Orientation > 8)
        return;
    switch (Orientation) {
    case 2: MirrorRows(Image); break;
    case 3: SwapRows(Image, true); break;
    case 4: SwapRows(Image, false); break;
    case 5: Image = Transpose(Image, false, false); break;
    case 6: Image = Transpose(Image, false, true); break;
    case 7: Image = Transpose(Image, true, true); break;
    case 8: Image = Transpose(Image, true, false); break;
    }
}

}  // namespace pictora
