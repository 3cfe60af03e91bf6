#include "cli/Histogram.h"

#include "pixels/RowKernels.h"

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
    // The row counters DrawGraph itself uses, so the printed bins are the graph's.
    for (int32_t Row = 0; Row < Control.FBitsHeight; ++Row) {
        if (Kind == 1)
            CountLuma(Control.FRows[Row], Control.FBitsWidth, Counts.data());
        else
            CountSaturation(Control.FRows[Row], Control.FBitsWidth, Counts.data());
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
