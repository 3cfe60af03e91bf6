/*
 * Histogram counting and graph drawing. CountGraphBins reads the bitmap in pieces through the
 * buffer and merges per-piece counts into 256 bins. DrawGraphBins maps those bins to canvas
 * coordinates with GraphBinX and GraphLevelY, drawing either vertical lines scaled to the peak bin
 * or a filled polygon under the running total scaled to the pixel count.
 */
#include "pixels/Graphs.h"

#include "pixels/ColorMath.h"
#include "pixels/RowKernels.h"

#include <algorithm>
#include <mutex>

namespace pictora {

TGraphBins CountGraphBins(TWorkingBuffer& B, TBitmap* Bitmap, int Kind, int64_t* Pixels)
{
    // The pixels are read piece by piece and counted while each piece is in
    // the cache; nothing is written back.
    TBitsCycle Cycle(B, Bitmap, true);
    // Count starts zeroed, so the bins are all 0 when there are no pixels or Kind is neither 1 nor
    // 2.
    TGraphBins Count{};
    if (Cycle.HasPixels() && (Kind == GraphBrightness || Kind == GraphSaturation)) {
        std::mutex Lock;
        Cycle.ChangePieces(
            [&](int64_t First, int64_t Last) {
                // Each piece counts into its own array and then merges once under the lock,
                // instead of locking per pixel.
                int64_t Local[256] = {};
                for (int64_t R = First; R < Last; ++R) {
                    if (Kind == GraphBrightness)
                        CountLuma(B.Rows[R], B.Width, Local);
                    else
                        CountSaturation(B.Rows[R], B.Width, Local);
                }
                std::lock_guard<std::mutex> Guard(Lock);
                for (int I = 0; I < 256; ++I)
                    Count[I] += Local[I];
            },
            false);
    }
    if (Pixels)
        *Pixels = Cycle.HasPixels() ? int64_t(B.Width) * B.Height : 0;
    // Finish is reached on every path, so the buffer is released even when nothing was counted.
    Cycle.Finish(nullptr);
    return Count;
}

// With W 99, bin 128 lands at X + Round(49.69) = X + 50.
int GraphBinX(int I, int X, int W) { return X + int(RoundEven(static_cast<long double>(I) / 255 * W)); }

int GraphLevelY(int64_t Count, int64_t Scale, int Y, int H)
{
    // A count equal to Scale reaches the top (Y); a count of 0 stays on the bottom line (Y + H).
    return Y + H - int(RoundEven(static_cast<long double>(Count) / Scale * H));
}

void DrawBitmapGraph(TWorkingBuffer& B, TBitmap* Bitmap, int Kind, bool Cumulative, TCanvas* Canvas, int X, int Y,
                     int Width, int Height)
{
    int64_t Pixels = 0;
    const TGraphBins Count = CountGraphBins(B, Bitmap, Kind, &Pixels);
    DrawGraphBins(Count, Pixels, Cumulative, Canvas, X, Y, Width, Height);
}

void DrawGraphBins(TGraphBins Count, int64_t Pixels, bool Cumulative, TCanvas* Canvas, int X, int Y, int Width,
                   int Height)
{
    const int W = Width - 1;
    const int H = Height - 1;
    Canvas->Brush()->SetColor(clBtnFace);
    // The peak is taken before the cumulative sums overwrite Count.
    const int64_t Peak = *std::max_element(Count.begin(), Count.end());
    Canvas->Rectangle(X, Y, X + W, Y + H);

    if (Cumulative) {
        // After this loop Count[255] holds every counted pixel, and Pixels scales the polygon.
        for (int I = 1; I < 256; ++I)
            Count[I] += Count[I - 1];
        // A picture without pixels has no distribution: only the cleared area.
        if (Pixels > 0) {
            Canvas->Brush()->SetColor(clLime);
            TPoint P[258];
            for (int I = 0; I < 256; ++I)
                P[I] = TPoint{GraphBinX(I, X, W), GraphLevelY(Count[I], Pixels, Y, H)};
            // These two points close the polygon along the bottom edge.
            P[256] = TPoint{P[255].x, Y + H};
            P[257] = TPoint{X, Y + H};
            Canvas->Polygon(P);
        }
    } else if (Peak > 0) {
        // With no counted pixel there is no scale: only the cleared area.
        for (int I = 0; I < 256; ++I) {
            const int Xi = GraphBinX(I, X, W);
            Canvas->MoveTo(Xi, Y + H);
            Canvas->LineTo(Xi, GraphLevelY(Count[I], Peak, Y, H));
        }
    }
}

}  // namespace pictora
