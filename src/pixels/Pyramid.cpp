// The pyramid of halvings and the two ways a region is drawn from it: area
// averaging for reductions, nearest neighbour for scale 1 and enlargements.
#include "pixels/Pyramid.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

QImage NearestRegion(const QImage& Source, const QRectF& Region, QSize Dest)
{
    QImage Result(Dest, Source.format());
    if (Result.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory drawing a %1 x %2 view").arg(Dest.width()).arg(Dest.height()));
    const int W = Source.width(), H = Source.height();
    const double StepX = Region.width() / Dest.width(), StepY = Region.height() / Dest.height();
    // The source column of every destination column, once.
    std::vector<int> Columns(size_t(Dest.width()));
    for (int X = 0; X < Dest.width(); ++X)
        Columns[size_t(X)] = std::clamp(int(std::floor(Region.left() + (X + 0.5) * StepX)), 0, W - 1);
    ParallelFor(Dest.height(), RowsPerShare, [&](int64_t Begin, int64_t End) {
        for (int Y = int(Begin); Y < int(End); ++Y) {
            const int SourceY = std::clamp(int(std::floor(Region.top() + (Y + 0.5) * StepY)), 0, H - 1);
            const auto* In = reinterpret_cast<const uint32_t*>(Source.constScanLine(SourceY));
            auto* Out = reinterpret_cast<uint32_t*>(Result.scanLine(Y));
            for (int X = 0; X < Dest.width(); ++X)
                Out[X] = In[Columns[size_t(X)]];
        }
    });
    return Result;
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
    int Index = 0;
    while (Index + 1 < LevelCount()) {
        const QImage& Next = Level(Index + 1);
        const double NextScale = std::max(double(Next.width()) / FSourceSize.width(),
                                          double(Next.height()) / FSourceSize.height());
        if (NextScale < Scale)
            break;
        ++Index;
    }
    const QImage& From = Index == 0 ? Source : Level(Index);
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

}  // namespace pictora
