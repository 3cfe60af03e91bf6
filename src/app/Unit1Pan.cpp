// TForm1's panning: a move of the zoomed picture keeps what stays in view
// and draws only the strips it uncovers, and the graphs' bins follow the
// strips that leave and come into view instead of being counted again.
#include "app/Unit1.h"

#include <cstring>
#include <utility>
#include <vector>

using namespace pictora;

namespace {

// Copies the pixels of From's rectangle Piece into To at Place (32-bit
// images, the rectangle inside both).
void CopyPixels(const QImage& From, QRect Piece, QImage& To, QPoint Place)
{
    const size_t Bytes = size_t(Piece.width()) * 4;
    // One detach for the whole copy, not one per row.
    uchar* const Target = To.bits();
    for (int Y = 0; Y < Piece.height(); ++Y)
        std::memcpy(Target + qsizetype(Place.y() + Y) * To.bytesPerLine() + size_t(Place.x()) * 4,
                    From.constScanLine(Piece.top() + Y) + size_t(Piece.left()) * 4, Bytes);
}

// The parts of Whole outside Kept (a rectangle of Whole sharing a corner
// with it, as a shifted copy of Whole clipped to it does), without overlap:
// full-height strips left and right of Kept, then strips above and below
// it as wide as Kept.
std::vector<QRect> Uncovered(QRect Whole, QRect Kept)
{
    std::vector<QRect> Strips;
    const auto Add = [&](QRect Strip) {
        if (!Strip.isEmpty())
            Strips.push_back(Strip);
    };
    Add(QRect(QPoint(Whole.left(), Whole.top()), QPoint(Kept.left() - 1, Whole.bottom())));
    Add(QRect(QPoint(Kept.right() + 1, Whole.top()), QPoint(Whole.right(), Whole.bottom())));
    Add(QRect(QPoint(Kept.left(), Whole.top()), QPoint(Kept.right(), Kept.top() - 1)));
    Add(QRect(QPoint(Kept.left(), Kept.bottom() + 1), QPoint(Kept.right(), Whole.bottom())));
    return Strips;
}

// An image of Old's size and format holding Old's pixels From at To: Spare
// (the picture a pan before replaced, whose memory is in use already) when
// it fits and nothing else holds it, a new one otherwise.
QImage Shifted(const QImage& Old, QRect From, QPoint To, QImage& Spare)
{
    QImage New;
    if (Spare.size() == Old.size() && Spare.format() == Old.format() && Spare.isDetached())
        New = std::exchange(Spare, QImage());
    else
        New = QImage(Old.size(), Old.format());
    if (New.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory moving a %1 x %2 view").arg(Old.width()).arg(Old.height()));
    CopyPixels(Old, From, New, To);
    return New;
}

void AddBins(TGraphBins& Bins, const TGraphBins& More, int Sign)
{
    for (size_t I = 0; I < Bins.size(); ++I)
        Bins[I] += Sign * More[I];
}

}  // namespace

bool TForm1::ScrollView()
{
    // A transparent picture's view carries an alpha plane beside its
    // pixels: it is drawn whole.
    if (!FDrawn.Valid || FFitMode || !FSourceDrawn.isNull())
        return false;
    const QSize Area = PictureArea();
    const QImage& Source = FSource.Image();
    const TViewOrientation Orientation = OrientationAfterEffects(FEffects.Applied());
    const QSizeF Displayed = SizeAfterEffects(FEffects.Applied(), QSizeF(Source.width(), Source.height()));
    const TZoomView View = Clamped(FView, QSizeF(Area), Displayed);
    const TViewPart Part = VisiblePart(View, Area, Displayed.toSize());
    if (View.Scale != FDrawn.Scale || Area != FDrawn.Area || Part.Dest != FDrawn.Dest ||
        Orientation != FDrawn.Orientation || Source.cacheKey() != FDrawn.SourceKey)
        return false;
    const QImage OldDrawn = original->Picture()->Bitmap()->Image();
    const QImage OldAdjusted = FAdjusted.Image();
    const QImage OldShown = img->Picture()->Bitmap()->Image();
    const QSize Size = Part.Dest.size();
    if (OldShown.size() != Size)
        return false;
    // Shown pixels of the part (its top-left at 0, 0): Kept shows what the
    // last drawing showed at Kept - Shift.
    const QPoint Origin = PictureOrigin(View, Area);
    const QPoint Shift = Origin - FDrawn.Origin;
    const QRect Whole(QPoint(0, 0), Size);
    const QRect Kept = Whole.intersected(Whole.translated(Shift));
    if (Kept.isEmpty())
        return false;
    FView = View;
    FDrawn.Origin = Origin;
    if (Shift.isNull())
        return true;

    // original and FAdjusted hold the part as it lies in the source, img as
    // shown. Pictures that share their pixels stay shared: all three when
    // no slider and no effect is in force.
    const auto Drawn = [&](QRect Shown) { return RectBeforeOrientation(Shown, Size, Orientation); };
    QImage NewDrawn = Shifted(OldDrawn, Drawn(Kept.translated(-Shift)), Drawn(Kept).topLeft(), FSpareViews[0]);
    const bool AdjustedIsDrawn = OldAdjusted.cacheKey() == OldDrawn.cacheKey();
    const bool ShownIsAdjusted = OldShown.cacheKey() == OldAdjusted.cacheKey();
    QImage NewAdjusted = AdjustedIsDrawn ? NewDrawn
                                         : Shifted(OldAdjusted, Drawn(Kept.translated(-Shift)), Drawn(Kept).topLeft(),
                                                   FSpareViews[1]);
    QImage NewShown =
        ShownIsAdjusted ? NewAdjusted : Shifted(OldShown, Kept.translated(-Shift), Kept.topLeft(), FSpareViews[2]);

    const TAdjustment Amounts = SliderAmounts();
    const std::vector<QRect> Strips = Uncovered(Whole, Kept);
    TGraphBins Came[2] = {};
    for (const QRect& Strip : Strips) {
        const auto [Columns, Rows] = ViewAxes(View, Area, Orientation, Strip.translated(Part.Dest.topLeft()));
        const QImage Piece = FPyramid.RenderCells(Source, Columns, Rows);
        CopyPixels(Piece, Piece.rect(), NewDrawn, Drawn(Strip).topLeft());
        FStrip.Picture()->Bitmap()->FromQImage(Piece);
        if (!AdjustedIsDrawn) {
            FStrip.AdjustColors(Amounts.Saturation, Amounts.Contrast, Amounts.Brightness);
            CopyPixels(FStrip.Bitmap()->Image(), Piece.rect(), NewAdjusted, Drawn(Strip).topLeft());
        }
        if (!ShownIsAdjusted) {
            ApplyEffects(FStrip, FEffects.Applied());
            CopyPixels(FStrip.Bitmap()->Image(), QRect(QPoint(0, 0), Strip.size()), NewShown, Strip.topLeft());
        }
        if (FShownBins.Valid)
            for (int Kind : {GraphBrightness, GraphSaturation})
                AddBins(Came[Kind - 1], CountGraphBins(FGraphBuffer, FStrip.Bitmap(), Kind), 1);
    }
    // The bins of the strips that left the view, from the last picture shown.
    TShownBins Bins = FShownBins;
    if (Bins.Valid) {
        TBitmap Left;
        for (const QRect& Strip : Uncovered(Whole, Kept.translated(-Shift))) {
            Left.FromQImage(OldShown.copy(Strip));
            for (int Kind : {GraphBrightness, GraphSaturation})
                AddBins(Bins.Bins[Kind - 1], CountGraphBins(FGraphBuffer, &Left, Kind), -1);
        }
        for (int Kind : {GraphBrightness, GraphSaturation})
            AddBins(Bins.Bins[Kind - 1], Came[Kind - 1], 1);
    }

    original->Picture()->Bitmap()->FromQImage(NewDrawn);
    FAdjusted.FromQImage(NewAdjusted);
    img->Picture()->Bitmap()->FromQImage(NewShown);
    FShownBins = Bins;
    // The pictures replaced serve the next pan.
    FSpareViews[0] = OldDrawn;
    FSpareViews[1] = OldAdjusted;
    FSpareViews[2] = OldShown;
    // temp's cached stages were made from the part shown before.
    Stage = 0;
    return true;
}

void TForm1::DrawShownGraph(int Kind, TPaintBox* Box)
{
    if (!FShownBins.Valid) {
        for (int K : {GraphBrightness, GraphSaturation})
            FShownBins.Bins[K - 1] = CountGraphBins(FGraphBuffer, img->Picture()->Bitmap(), K, &FShownBins.Pixels);
        FShownBins.Valid = true;
    }
    const QSize Size = Box->DeviceSize();
    DrawGraphBins(FShownBins.Bins[Kind - 1], FShownBins.Pixels, true, Box->Canvas(), 0, 0, Size.width(),
                  Size.height());
}
