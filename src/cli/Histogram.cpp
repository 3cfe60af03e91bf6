#include "cli/Histogram.h"

#include "pixels/ColorMath.h"
#include "pixels/Luma.h"

#include <algorithm>

namespace pictora::cli {

namespace {

// Frees the working pixel buffer without writing it back, however the scope ends.
class TBitsReader {
public:
    explicit TBitsReader(TPictora& Control) : FControl(Control) { FControl.LoadBits(); }
    ~TBitsReader() { FControl.ReleaseBits(nullptr); }
    TBitsReader(const TBitsReader&) = delete;
    TBitsReader& operator=(const TBitsReader&) = delete;

private:
    TPictora& FControl;
};

}  // namespace

THistogram CountHistogram(TPictora& Control, int Kind)
{
    THistogram Counts{};
    if (Kind != 1 && Kind != 2)
        return Counts;
    TBitsReader Bits(Control);
    for (int32_t Row = 0; Row < Control.FBitsHeight; ++Row) {
        const uint8_t* P = Control.FRows[Row];
        for (int32_t X = 0; X < Control.FBitsWidth; ++X, P += 3) {
            // Pixels are blue, green, red.
            const int Bin = Kind == 1 ? FastLuma(P[2], P[1], P[0])
                                      : RefSaturationBin(std::max({P[0], P[1], P[2]}), std::min({P[0], P[1], P[2]}));
            ++Counts[size_t(Bin)];
        }
    }
    return Counts;
}

void MakeCumulative(THistogram& Counts)
{
    for (size_t i = 1; i < Counts.size(); ++i)
        Counts[i] += Counts[i - 1];
}

void DrawGraphBitmap(TPictora& Control, int Kind, bool Cumulative, int Width, int Height, TBitmap& Result)
{
    Result.SetWidth(Width);
    Result.SetHeight(Height);
    Control.DrawGraph(int16_t(Kind), Cumulative, Result.Canvas(), 0, 0, int16_t(Width), int16_t(Height));
}

}  // namespace pictora::cli
