/*
 * Counts and draws the tool's histograms through the picture object's own graph code, so the
 * printed bins match what DrawGraph shows; MakeCumulative turns the counts into running sums.
 */
#include "cli/Histogram.h"

#include "pixels/Graphs.h"

namespace pictora::cli {

THistogram CountHistogram(TPictoraImage& Image, int Kind)
{
    if (Kind != GraphBrightness && Kind != GraphSaturation)
        return THistogram{};
    // The counter DrawGraph itself uses, so the printed bins are the graph's.
    return CountGraphBins(Image.WorkingBuffer(), Image.Bitmap(), Kind);
}

void MakeCumulative(THistogram& Counts)
{
    // In place: bins 3, 5, 2 become 3, 8, 10.
    for (size_t i = 1; i < Counts.size(); ++i)
        Counts[i] += Counts[i - 1];
}

void DrawGraphBitmap(TPictoraImage& Image, int Kind, bool Cumulative, int Width, int Height, TBitmap& Result)
{
    Result.SetWidth(Width);
    Result.SetHeight(Height);
    Image.DrawGraph(int16_t(Kind), Cumulative, Result.Canvas(), 0, 0, int16_t(Width), int16_t(Height));
}

}  // namespace pictora::cli
