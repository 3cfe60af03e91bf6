// TPictora::DrawGraph: brightness and saturation histograms of the picture,
// drawn as lines per bin or as the filled area under the running total.
#include "pixels/Graphs.h"

#include "control/Pictora.h"
#include "pixels/ColorMath.h"
#include "pixels/RowKernels.h"
#include "pixels/WorkingBuffer.h"

#include <algorithm>
#include <mutex>

namespace pictora {

int GraphBinX(int I, int X, int W) { return X + int(RoundEven(static_cast<long double>(I) / 255 * W)); }

int GraphLevelY(int64_t Count, int64_t Scale, int Y, int H)
{
    return Y + H - int(RoundEven(static_cast<long double>(Count) / Scale * H));
}

using namespace pictora;

void TPictora::DrawGraph(int16_t Kind, bool Cumulative, TCanvas* Canvas, int16_t X, int16_t Y, int16_t Width,
                         int16_t Height)
{
    const int W = Width - 1;
    const int H = Height - 1;
    // The pixels are read piece by piece and counted while each piece is in
    // the cache; nothing is written back.
    TBitsCycle Cycle(*this, true);

    int64_t Count[256] = {};
    if (Cycle.HasPixels() && (Kind == 1 || Kind == 2)) {
        std::mutex Lock;
        Cycle.ChangePieces(
            [&](int64_t First, int64_t Last) {
                int64_t Local[256] = {};
                for (int64_t R = First; R < Last; ++R) {
                    if (Kind == 1)
                        CountLuma(FRows[R], FBitsWidth, Local);
                    else
                        CountSaturation(FRows[R], FBitsWidth, Local);
                }
                std::lock_guard<std::mutex> Guard(Lock);
                for (int I = 0; I < 256; ++I)
                    Count[I] += Local[I];
            },
            false);
    }

    Canvas->Brush()->SetColor(clBtnFace);
    const int64_t Peak = *std::max_element(Count, Count + 256);
    Canvas->Rectangle(X, Y, X + W, Y + H);

    const int64_t Pixels = Cycle.HasPixels() ? int64_t(FBitsWidth) * FBitsHeight : 0;
    if (Cumulative) {
        for (int I = 1; I < 256; ++I)
            Count[I] += Count[I - 1];
        // A picture without pixels has no distribution: only the cleared area.
        if (Pixels > 0) {
            Canvas->Brush()->SetColor(clLime);
            TPoint P[258];
            for (int I = 0; I < 256; ++I)
                P[I] = TPoint{GraphBinX(I, X, W), GraphLevelY(Count[I], Pixels, Y, H)};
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
    Cycle.Finish(nullptr);
}

}  // namespace pictora
