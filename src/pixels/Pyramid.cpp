// The pyramid of halvings and the two ways a region is drawn from it: area
// averaging for reductions, nearest neighbour for scale 1 and enlargements.
#include "pixels/Pyramid.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pictora {

namespace {

// Rows per share of the pool: a share should be worth waking a thread for.
constexpr int64_t RowsPerShare = 16;

// The rounded mean of four pixels, every channel at once: two channels per
// 32-bit lane pair, each sum at most 4 x 255, so no lane overflows.
inline uint32_t MeanOfFour(uint32_t A, uint32_t B, uint32_t C, uint32_t D)
{
    constexpr uint32_t Low = 0x00FF00FFu;
    const uint32_t RB = ((A & Low) + (B & Low) + (C & Low) + (D & Low) + 0x00020002u) >> 2;
    const uint32_t AG = (((A >> 8) & Low) + ((B >> 8) & Low) + ((C >> 8) & Low) + ((D >> 8) & Low) + 0x00020002u) >> 2;
    return (RB & Low) | ((AG & Low) << 8);
}

// The rounded mean of the block [X0, X1) x [Y0, Y1), channel by channel.
uint32_t MeanOfBlock(const QImage& Source, int X0, int X1, int Y0, int Y1)
{
    uint32_t Sum[4] = {0, 0, 0, 0};
    for (int Y = Y0; Y < Y1; ++Y) {
        const auto* Row = reinterpret_cast<const uint32_t*>(Source.constScanLine(Y));
        for (int X = X0; X < X1; ++X)
            for (int C = 0; C < 4; ++C)
                Sum[C] += (Row[X] >> (8 * C)) & 0xFFu;
    }
    const uint32_t Count = uint32_t((X1 - X0) * (Y1 - Y0));
    uint32_t Mean = 0;
    for (int C = 0; C < 4; ++C)
        Mean |= ((Sum[C] + Count / 2) / Count) << (8 * C);
    return Mean;
}

}  // namespace

QImage HalvePicture(const QImage& Source)
{
    const int W = Source.width(), H = Source.height();
    const int HalfW = std::max(1, W / 2), HalfH = std::max(1, H / 2);
    QImage Half(HalfW, HalfH, Source.format());
    if (Half.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory halving a %1 x %2 picture").arg(W).arg(H));
    // The last output column and row take what is left over: 1 to 3 source
    // columns (rows) instead of 2.
    const auto Span = [](int I, int Half, int Size, int& From, int& To) {
        From = std::min(2 * I, Size - 1);
        To = I == Half - 1 ? Size : From + 2;
    };
    ParallelFor(HalfH, RowsPerShare, [&](int64_t Begin, int64_t End) {
        for (int Y = int(Begin); Y < int(End); ++Y) {
            int Y0, Y1;
            Span(Y, HalfH, H, Y0, Y1);
            auto* Out = reinterpret_cast<uint32_t*>(Half.scanLine(Y));
            const bool PlainRows = Y1 - Y0 == 2;
            const auto* Top = reinterpret_cast<const uint32_t*>(Source.constScanLine(Y0));
            const auto* Bottom = reinterpret_cast<const uint32_t*>(Source.constScanLine(Y1 - 1));
            for (int X = 0; X < HalfW; ++X) {
                int X0, X1;
                Span(X, HalfW, W, X0, X1);
                if (PlainRows && X1 - X0 == 2)
                    Out[X] = MeanOfFour(Top[X0], Top[X0 + 1], Bottom[X0], Bottom[X0 + 1]);
                else
                    Out[X] = MeanOfBlock(Source, X0, X1, Y0, Y1);
            }
        }
    });
    return Half;
}

namespace {

// The cell of output pixel I of Axis: K, counted from the axis' first cell.
int CellOf(const TRenderAxis& Axis, int I)
{
    return Axis.Mirrored ? Axis.First - I : Axis.First + I;
}

// The source pixel under the centre of output pixel I's cell, along a side
// of Length pixels.
int CentrePixel(const TRenderAxis& Axis, int I, int Length)
{
    double Centre = Axis.Origin + (CellOf(Axis, I) + 0.5) * Axis.Step;
    if (Axis.Mirrored)
        Centre = Length - Centre;
    return std::clamp(int(std::floor(Centre)), 0, Length - 1);
}

// The source span [From, To) of output pixel I's cell along a side of
// Length pixels, clipped to the side.
void CellSpan(const TRenderAxis& Axis, int I, int Length, double& From, double& To)
{
    const int K = CellOf(Axis, I);
    From = Axis.Origin + K * Axis.Step;
    To = Axis.Origin + (K + 1) * Axis.Step;
    if (Axis.Mirrored) {
        const double Reflected = Length - To;
        To = Length - From;
        From = Reflected;
    }
    From = std::clamp(From, 0.0, double(Length));
    To = std::clamp(To, From, double(Length));
}

QImage NewImage(QSize Size, QImage::Format Format)
{
    QImage Result(Size, Format);
    if (Result.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory drawing a %1 x %2 view").arg(Size.width()).arg(Size.height()));
    return Result;
}

QImage NearestCells(const QImage& Source, const TRenderAxis& Columns, const TRenderAxis& Rows)
{
    QImage Result = NewImage(QSize(Columns.Count, Rows.Count), Source.format());
    // The source column of every output column, once.
    std::vector<int> SourceColumns(size_t(Columns.Count));
    for (int X = 0; X < Columns.Count; ++X)
        SourceColumns[size_t(X)] = CentrePixel(Columns, X, Source.width());
    uchar* const Bits = Result.bits();  // detached once, before the threads write rows
    ParallelFor(Rows.Count, RowsPerShare, [&](int64_t Begin, int64_t End) {
        for (int Y = int(Begin); Y < int(End); ++Y) {
            const auto* In = reinterpret_cast<const uint32_t*>(Source.constScanLine(CentrePixel(Rows, Y, Source.height())));
            auto* Out = reinterpret_cast<uint32_t*>(Bits + qsizetype(Y) * Result.bytesPerLine());
            for (int X = 0; X < Columns.Count; ++X)
                Out[X] = In[SourceColumns[size_t(X)]];
        }
    });
    return Result;
}

// Weights are in 1/4096ths: a weighted sum over both axes of 8-bit values
// stays below 2^32.
constexpr int WeightBits = 12;
constexpr uint32_t WholeWeight = 1u << WeightBits;

// Along one axis, the level pixels each output pixel averages: pixels
// First[I] .. First[I] + Count[I] - 1, with weights Weights[Offset[I] ..]
// summing to WholeWeight. Low .. High bounds every pixel read.
struct TAreaTaps {
    std::vector<int> First, Count, Offset;
    std::vector<uint32_t> Weights;
    int Low = 0, High = 0;
};

TAreaTaps AreaTaps(const TRenderAxis& Axis, int SourceLength, int LevelLength)
{
    TAreaTaps Taps;
    const double Factor = double(LevelLength) / SourceLength;
    Taps.Low = LevelLength;
    for (int I = 0; I < Axis.Count; ++I) {
        double From, To;
        CellSpan(Axis, I, SourceLength, From, To);
        const double U = std::min(From * Factor, double(LevelLength));
        const double V = std::min(To * Factor, double(LevelLength));
        const int P0 = std::clamp(int(std::floor(U)), 0, LevelLength - 1);
        const int P1 = std::clamp(int(std::ceil(V)), P0 + 1, LevelLength);
        Taps.First.push_back(P0);
        Taps.Count.push_back(P1 - P0);
        Taps.Offset.push_back(int(Taps.Weights.size()));
        Taps.Low = std::min(Taps.Low, P0);
        Taps.High = std::max(Taps.High, P1);
        // A cell outside the picture (or without width) takes the nearest
        // pixel whole. Otherwise each pixel weighs the part of the cell it
        // covers; the weights are differences of rounded running sums, so
        // they add up to exactly one.
        if (V - U <= 1e-12 || P1 - P0 == 1) {
            for (int P = P0; P < P1; ++P)
                Taps.Weights.push_back(P == P0 ? WholeWeight : 0);
            continue;
        }
        uint32_t Before = 0;
        for (int P = P0; P < P1; ++P) {
            const double Covered = std::clamp((std::min(V, double(P + 1)) - U) / (V - U), 0.0, 1.0);
            const uint32_t Running = P == P1 - 1 ? WholeWeight : uint32_t(std::lround(Covered * WholeWeight));
            Taps.Weights.push_back(Running - Before);
            Before = Running;
        }
    }
    return Taps;
}

// The cells of Columns x Rows averaged over From, a level of Source (or
// Source itself).
QImage AreaCells(const QImage& From, QSize SourceSize, const TRenderAxis& Columns, const TRenderAxis& Rows)
{
    QImage Result = NewImage(QSize(Columns.Count, Rows.Count), From.format());
    const TAreaTaps X = AreaTaps(Columns, SourceSize.width(), From.width());
    const TAreaTaps Y = AreaTaps(Rows, SourceSize.height(), From.height());
    const int Span = X.High - X.Low;
    uchar* const Bits = Result.bits();  // detached once, before the threads write rows
    ParallelFor(Rows.Count, RowsPerShare, [&](int64_t Begin, int64_t End) {
        // The rows' weighted sums, channel by channel, of the columns read.
        std::vector<uint32_t> Sums(size_t(Span) * 4);
        for (int Row = int(Begin); Row < int(End); ++Row) {
            std::fill(Sums.begin(), Sums.end(), 0u);
            for (int T = 0; T < Y.Count[size_t(Row)]; ++T) {
                const uint32_t W = Y.Weights[size_t(Y.Offset[size_t(Row)] + T)];
                const uint8_t* In = From.constScanLine(Y.First[size_t(Row)] + T) + 4 * X.Low;
                for (size_t I = 0; I < Sums.size(); ++I)
                    Sums[I] += W * In[I];
            }
            auto* Out = reinterpret_cast<uint32_t*>(Bits + qsizetype(Row) * Result.bytesPerLine());
            for (int Column = 0; Column < Columns.Count; ++Column) {
                const size_t First = size_t(X.First[size_t(Column)] - X.Low) * 4;
                if (X.Count[size_t(Column)] == 1) {
                    // One whole pixel across: only the rows' weights count.
                    uint32_t Pixel = 0;
                    for (int C = 0; C < 4; ++C)
                        Pixel |= ((Sums[First + size_t(C)] + (1u << (WeightBits - 1))) >> WeightBits) << (8 * C);
                    std::memcpy(&Out[Column], &Pixel, sizeof Pixel);
                    continue;
                }
                uint32_t Channel[4] = {0, 0, 0, 0};
                for (int T = 0; T < X.Count[size_t(Column)]; ++T) {
                    const uint32_t W = X.Weights[size_t(X.Offset[size_t(Column)] + T)];
                    for (int C = 0; C < 4; ++C)
                        Channel[C] += W * Sums[First + size_t(T) * 4 + size_t(C)];
                }
                uint32_t Pixel = 0;
                for (int C = 0; C < 4; ++C)
                    Pixel |= ((Channel[C] + (1u << (2 * WeightBits - 1))) >> (2 * WeightBits)) << (8 * C);
                std::memcpy(&Out[Column], &Pixel, sizeof Pixel);
            }
        }
    });
    return Result;
}

// The axis that draws Region's span of Length source pixels at Count pixels.
TRenderAxis RegionAxis(double Start, double Length, int Count)
{
    return {Start, Length / Count, 0, Count, false};
}

}  // namespace

QImage NearestRegion(const QImage& Source, const QRectF& Region, QSize Dest)
{
    return NearestCells(Source, RegionAxis(Region.left(), Region.width(), Dest.width()),
                        RegionAxis(Region.top(), Region.height(), Dest.height()));
}

void TPyramid::Build(const QImage& Source, int MinSide)
{
    FLevels.clear();
    FSourceSize = Source.size();
    const QImage* Previous = &Source;
    while (std::max(Previous->width(), Previous->height()) > MinSide && Previous->width() >= 2 &&
           Previous->height() >= 2) {
        FLevels.push_back(HalvePicture(*Previous));
        Previous = &FLevels.back();
    }
}

void TPyramid::Clear()
{
    FLevels.clear();
    FSourceSize = QSize();
}

QImage TPyramid::Render(const QImage& Source, const QRectF& Region, QSize Dest) const
{
    if (Dest.isEmpty() || Region.isEmpty() || Source.isNull())
        return {};
    // The scale of the less reduced axis decides the level: the level must
    // still have at least one pixel per destination pixel on both axes.
    const double Scale = std::max(Dest.width() / Region.width(), Dest.height() / Region.height());
    if (Scale >= 1.0)
        return NearestRegion(Source, Region, Dest);
    const QImage& From = LevelFor(Source, Scale);
    // The region in the level's pixels, rounded to whole pixels.
    const double FX = double(From.width()) / FSourceSize.width();
    const double FY = double(From.height()) / FSourceSize.height();
    const int Left = std::clamp(int(std::lround(Region.left() * FX)), 0, From.width() - 1);
    const int Top = std::clamp(int(std::lround(Region.top() * FY)), 0, From.height() - 1);
    const int Right = std::clamp(int(std::lround(Region.right() * FX)), Left + 1, From.width());
    const int Bottom = std::clamp(int(std::lround(Region.bottom() * FY)), Top + 1, From.height());
    const QRect Part(Left, Top, Right - Left, Bottom - Top);
    if (Part.size() == Dest)
        return From.copy(Part);
    // Qt's smooth scale averages the covered pixels when it reduces.
    QImage Result = From.copy(Part).scaled(Dest, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (Result.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory drawing a %1 x %2 view").arg(Dest.width()).arg(Dest.height()));
    return Result.format() == Source.format() ? Result : Result.convertToFormat(Source.format());
}

QImage TPyramid::RenderCells(const QImage& Source, const TRenderAxis& Columns, const TRenderAxis& Rows) const
{
    if (Columns.Count <= 0 || Rows.Count <= 0 || Source.isNull() || Columns.Step <= 0 || Rows.Step <= 0)
        return {};
    // The scale of the less reduced axis decides the level: the level must
    // still have at least one pixel per cell on both axes.
    const double Scale = 1.0 / std::min(Columns.Step, Rows.Step);
    if (Scale >= 1.0)
        return NearestCells(Source, Columns, Rows);
    return AreaCells(LevelFor(Source, Scale), Source.size(), Columns, Rows);
}

const QImage& TPyramid::LevelFor(const QImage& Source, double Scale) const
{
    int Index = 0;
    while (Index + 1 < LevelCount()) {
        const QImage& Next = Level(Index + 1);
        const double NextScale = std::max(double(Next.width()) / FSourceSize.width(),
                                          double(Next.height()) / FSourceSize.height());
        if (NextScale < Scale)
            break;
        ++Index;
    }
    return Index == 0 ? Source : Level(Index);
}

}  // namespace pictora
