#include "platform/Orientation.h"

#include "platform/Parallel.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include <xmmintrin.h>

namespace pictora {

namespace {

// Orientations 5..8 as transposes (TTransposer): whether the source column
// (FlipColumn) and the source row (FlipRow) run backwards. Index:
// orientation - 5.
struct TTransposeFlips {
    bool Column, Row;
};
constexpr TTransposeFlips TransposeFlips[4] = {
    {false, false},  // 5 transposed
    {false, true},   // 6 turned clockwise
    {true, true},    // 7 transversed
    {true, false},   // 8 turned anticlockwise
};
constexpr TTransposeFlips FlipsOf(int Orientation) { return TransposeFlips[Orientation - 5]; }

// Side of the square tiles of a transpose: 32 x 32 pixels of 4 bytes, so that
// the tile's source and destination rows stay in the first-level cache.
constexpr int Tile = 32;

using TPixel = uint32_t;

// Rows of an image, taken once before the threads start (bits() may detach).
struct TRows {
    uchar* Bits;
    qsizetype Stride;
    TRows(const TRows&) = default;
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
// and SY = X or H-1-X (FlipRow), where W x H is the stored size. Tiles of
// Tile x Tile pixels keep their rows in the cache; inside a tile, blocks of
// 4 x 4 pixels are moved as four vectors, transposed in registers (the
// pixels are treated as opaque 32-bit lanes).
class TTransposer {
public:
    TTransposer(const QImage& In, QImage& Out, bool FlipColumn, bool FlipRow)
        : Src(In.constBits()), SrcStride(In.bytesPerLine()), W(In.width()), H(In.height()), Row(Out),
          FlipColumn(FlipColumn), FlipRow(FlipRow),
          Stream((reinterpret_cast<uintptr_t>(Row.Bits) | uintptr_t(Row.Stride)) % 16 == 0)
    {
    }

    // After the last Tile of a thread: the streamed stores are seen before
    // anything later.
    void Fence() const
    {
        if (Stream)
            _mm_sfence();
    }

    // Output rows [Y0, Y1), columns [X0, X1).
    void Tile(int64_t Y0, int64_t Y1, int64_t X0, int64_t X1) const
    {
        int64_t Y = Y0;
        for (; Y + 4 <= Y1; Y += 4) {
            int64_t X = X0;
            for (; X + 4 <= X1; X += 4)
                Block(Y, X);
            for (int64_t J = 0; J < 4; ++J)
                Scalar(Y + J, X, X1);
        }
        for (; Y < Y1; ++Y)
            Scalar(Y, X0, X1);
    }

private:
    const TPixel* SourceRow(int64_t X) const
    {
        return reinterpret_cast<const TPixel*>(Src + (FlipRow ? H - 1 - X : X) * SrcStride);
    }
    int64_t SourceColumn(int64_t Y) const { return FlipColumn ? W - 1 - Y : Y; }

    void Scalar(int64_t Y, int64_t X0, int64_t X1) const
    {
        TPixel* Dst = Row[Y];
        const int64_t SX = SourceColumn(Y);
        for (int64_t X = X0; X < X1; ++X)
            Dst[X] = SourceRow(X)[SX];
    }

    // Output rows Y..Y+3, columns X..X+3: source columns C0..C0+3 of the
    // source rows of X..X+3.
    void Block(int64_t Y, int64_t X) const
    {
        const int64_t C0 = FlipColumn ? W - 1 - (Y + 3) : Y;
        __m128 A = _mm_loadu_ps(reinterpret_cast<const float*>(SourceRow(X) + C0));
        __m128 B = _mm_loadu_ps(reinterpret_cast<const float*>(SourceRow(X + 1) + C0));
        __m128 C = _mm_loadu_ps(reinterpret_cast<const float*>(SourceRow(X + 2) + C0));
        __m128 D = _mm_loadu_ps(reinterpret_cast<const float*>(SourceRow(X + 3) + C0));
        _MM_TRANSPOSE4_PS(A, B, C, D);  // lane i of the k-th: source row X+i, column C0+k
        if (FlipColumn)
            std::swap(A, D), std::swap(B, C);
        if (Stream) {
            // X is a multiple of 4 and the rows are 16-byte aligned: the
            // stores bypass the cache. The turned image is far larger than
            // the cache, and a cached store would first read each line it
            // is about to overwrite.
            _mm_stream_ps(reinterpret_cast<float*>(Row[Y] + X), A);
            _mm_stream_ps(reinterpret_cast<float*>(Row[Y + 1] + X), B);
            _mm_stream_ps(reinterpret_cast<float*>(Row[Y + 2] + X), C);
            _mm_stream_ps(reinterpret_cast<float*>(Row[Y + 3] + X), D);
            return;
        }
        _mm_storeu_ps(reinterpret_cast<float*>(Row[Y] + X), A);
        _mm_storeu_ps(reinterpret_cast<float*>(Row[Y + 1] + X), B);
        _mm_storeu_ps(reinterpret_cast<float*>(Row[Y + 2] + X), C);
        _mm_storeu_ps(reinterpret_cast<float*>(Row[Y + 3] + X), D);
    }

    const uchar* Src;
    qsizetype SrcStride;
    int64_t W, H;
    TRows Row;
    bool FlipColumn, FlipRow;
    bool Stream;
};

void TransposeInto(const QImage& In, QImage& Out, bool FlipColumn, bool FlipRow)
{
    const int W = In.width(), H = In.height();
    const TTransposer T(In, Out, FlipColumn, FlipRow);
    ParallelFor((W + Tile - 1) / Tile, 1, [&](int64_t B, int64_t E) {
        for (int64_t TileY = B * Tile; TileY < std::min<int64_t>(E * Tile, W); TileY += Tile)
            for (int64_t TileX = 0; TileX < H; TileX += Tile)
                T.Tile(TileY, std::min<int64_t>(TileY + Tile, W), TileX, std::min<int64_t>(TileX + Tile, H));
        T.Fence();
    });
}

QImage Transpose(const QImage& In, bool FlipColumn, bool FlipRow)
{
    const int W = In.width(), H = In.height();
    QImage Out(H, W, In.format());
    if (Out.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory turning a %1 x %2 picture upright").arg(W).arg(H));
    TransposeInto(In, Out, FlipColumn, FlipRow);
    return Out;
}

// Stored pixel (SX, SY) goes to upright row FlipColumn ? W-1-SX : SX, column
// FlipRow ? H-1-SY : SY (the inverse of TTransposer's mapping). Stream: the
// blocks' stores are 16-byte aligned and bypass the cache; the upright image
// is far larger than the cache, and a decoder's tables stay in it.
template <bool Stream>
void ScatterTransposed(const TUprightTarget& T, const uint32_t* Band, int Top, int Count, bool FlipColumn,
                       bool FlipRow)
{
    const int64_t W = T.StoredWidth, H = T.StoredHeight;
    const auto Row = [&](int64_t SX) {
        return reinterpret_cast<TPixel*>(T.Bits + (FlipColumn ? W - 1 - SX : SX) * T.Stride);
    };
    const auto Column = [&](int64_t SY) { return FlipRow ? H - 1 - SY : SY; };
    const auto Scalar = [&](int64_t SX, int J0, int J1) {
        TPixel* Dst = Row(SX);
        for (int J = J0; J < J1; ++J)
            Dst[Column(Top + J)] = Band[J * W + SX];
    };
    const auto Store = [](TPixel* Dst, __m128 V) {
        if constexpr (Stream)
            _mm_stream_ps(reinterpret_cast<float*>(Dst), V);
        else
            _mm_storeu_ps(reinterpret_cast<float*>(Dst), V);
    };
    const int Blocked = Count & ~3;
    int64_t SX = 0;
    for (; SX + 4 <= W; SX += 4) {
        TPixel* Dst[4] = {Row(SX), Row(SX + 1), Row(SX + 2), Row(SX + 3)};
        for (int J = 0; J < Blocked; J += 4) {
            const TPixel* Src = Band + J * W + SX;
            __m128 A = _mm_loadu_ps(reinterpret_cast<const float*>(Src));
            __m128 B = _mm_loadu_ps(reinterpret_cast<const float*>(Src + W));
            __m128 C = _mm_loadu_ps(reinterpret_cast<const float*>(Src + 2 * W));
            __m128 D = _mm_loadu_ps(reinterpret_cast<const float*>(Src + 3 * W));
            _MM_TRANSPOSE4_PS(A, B, C, D);  // lane i of the k-th: stored row Top+J+i, column SX+k
            int64_t X = Top + J;
            if (FlipRow) {
                A = _mm_shuffle_ps(A, A, _MM_SHUFFLE(0, 1, 2, 3));
                B = _mm_shuffle_ps(B, B, _MM_SHUFFLE(0, 1, 2, 3));
                C = _mm_shuffle_ps(C, C, _MM_SHUFFLE(0, 1, 2, 3));
                D = _mm_shuffle_ps(D, D, _MM_SHUFFLE(0, 1, 2, 3));
                X = H - 1 - (Top + J + 3);
            }
            Store(Dst[0] + X, A);
            Store(Dst[1] + X, B);
            Store(Dst[2] + X, C);
            Store(Dst[3] + X, D);
        }
        for (int K = 0; K < 4; ++K)
            Scalar(SX + K, Blocked, Count);
    }
    for (; SX < W; ++SX)
        Scalar(SX, 0, Count);
    if constexpr (Stream)
        _mm_sfence();  // the streamed stores are seen before anything later
}

void ScatterTransposed(const TUprightTarget& T, const uint32_t* Band, int Top, int Count, bool FlipColumn,
                       bool FlipRow)
{
    // Every block of a band starts 16 bytes from the previous one, so the
    // first block's place decides for all.
    const int64_t FirstX = FlipRow ? int64_t(T.StoredHeight) - 4 - Top : Top;
    const uintptr_t Place = reinterpret_cast<uintptr_t>(T.Bits) | uintptr_t(T.Stride) | uintptr_t(FirstX * 4);
    if (Count >= 4 && FirstX >= 0 && Place % 16 == 0)
        ScatterTransposed<true>(T, Band, Top, Count, FlipColumn, FlipRow);
    else
        ScatterTransposed<false>(T, Band, Top, Count, FlipColumn, FlipRow);
}

// What OrientImage does to a pixel, as a matrix on coordinates taken from the
// picture's centre (x to the right, y down): {xx, xy, yx, yy} gives
// x' = xx x + xy y, y' = yx x + yy y. Index: orientation - 1.
struct TTurnMatrix {
    int XX, XY, YX, YY;
    friend bool operator==(const TTurnMatrix&, const TTurnMatrix&) = default;
};
constexpr TTurnMatrix TurnMatrices[8] = {
    {1, 0, 0, 1},    // 1 as stored
    {-1, 0, 0, 1},   // 2 mirrored left-right
    {-1, 0, 0, -1},  // 3 turned 180 degrees
    {1, 0, 0, -1},   // 4 mirrored top-bottom
    {0, 1, 1, 0},    // 5 transposed
    {0, -1, 1, 0},   // 6 turned clockwise: (x, y) -> (-y, x)
    {0, -1, -1, 0},  // 7 transversed
    {0, 1, -1, 0},   // 8 turned anticlockwise: (x, y) -> (y, -x)
};

}  // namespace

int ComposeOrientations(int First, int Then)
{
    const auto Matrix = [](int O) { return TurnMatrices[O >= 1 && O <= 8 ? O - 1 : 0]; };
    const TTurnMatrix A = Matrix(First), B = Matrix(Then);
    const TTurnMatrix Product{B.XX * A.XX + B.XY * A.YX, B.XX * A.XY + B.XY * A.YY, B.YX * A.XX + B.YY * A.YX,
                              B.YX * A.XY + B.YY * A.YY};
    return int(std::find(std::begin(TurnMatrices), std::end(TurnMatrices), Product) - std::begin(TurnMatrices)) + 1;
}

uint32_t* UprightRowOf(const TUprightTarget& Target, int Y)
{
    const bool Flip = Target.Orientation == 3 || Target.Orientation == 4;
    return reinterpret_cast<uint32_t*>(Target.Bits + qsizetype(Flip ? Target.StoredHeight - 1 - Y : Y) * Target.Stride);
}

void MirrorRowInPlace(uint32_t* Row, int Width) { std::reverse(Row, Row + Width); }

void ScatterOrientedRows(const TUprightTarget& Target, const uint32_t* Band, int Top, int Count)
{
    if (OrientationSwapsSides(Target.Orientation)) {
        const TTransposeFlips Flips = FlipsOf(Target.Orientation);
        ScatterTransposed(Target, Band, Top, Count, Flips.Column, Flips.Row);
        return;
    }
    const int W = Target.StoredWidth;
    for (int J = 0; J < Count; ++J) {
        const uint32_t* Src = Band + qsizetype(J) * W;
        uint32_t* Dst = UprightRowOf(Target, Top + J);
        if (OrientationMirrorsRows(Target.Orientation))
            std::reverse_copy(Src, Src + W, Dst);
        else
            std::copy(Src, Src + W, Dst);
    }
}

bool OrientImageInto(const QImage& In, QImage& Out, int Orientation)
{
    if (In.isNull() || In.depth() != 32 || Out.depth() != 32 || Out.width() != In.height() ||
        Out.height() != In.width() || !OrientationSwapsSides(Orientation))
        return false;
    const TTransposeFlips Flips = FlipsOf(Orientation);
    TransposeInto(In, Out, Flips.Column, Flips.Row);
    return true;
}

void OrientImage(QImage& Image, int Orientation)
{
    if (Image.isNull() || Image.depth() != 32 || Orientation < 2 || Orientation > 8)
        return;
    switch (Orientation) {
    case 2: MirrorRows(Image); break;
    case 3: SwapRows(Image, true); break;
    case 4: SwapRows(Image, false); break;
    default: {
        const TTransposeFlips Flips = FlipsOf(Orientation);
        Image = Transpose(Image, Flips.Column, Flips.Row);
    }
    }
}

}  // namespace pictora
