/*
 * Draws on a bitmap's image, or through an outside QPainter, for the canvas calls: rectangles,
 * polygons, lines, single pixels and image copies. Each drawing call opens a TPaintScope, which
 * takes a painter from Begin and gives it back through End; Finish then tells the owning bitmap
 * through CanvasChanged. One-pixel outlines are worked out pixel by pixel with LinePixels and
 * drawn by DrawPenPixels, which splits them into dash runs, while wide pens use Qt's own stroking.
 * An outside painter has its state saved in Begin, with antialiasing and smooth pixmap scaling
 * turned off, and restored in End.
 */
#include "platform/Graphics.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace pictora {

// Opens the painter of one drawing call and closes it again; Finish() raises
// the bitmap's OnChange once the painter is closed, so that a handler sees
// the finished pixels and may resize the bitmap.
class TCanvas::TPaintScope {
public:
    // Begin may return null when there is no bitmap or its image is null; then Painter() is null
    // and both Finish and the destructor do nothing.
    explicit TPaintScope(TCanvas& Canvas) : FCanvas(Canvas), FPainter(Canvas.Begin()) {}
    // Closes the painter when Finish was never reached, as on an early return or an exception, and
    // in that case raises no OnChange.
    ~TPaintScope()
    {
        if (FPainter)
            FCanvas.End();
    }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;

    QPainter* Painter() const { return FPainter; }
    void Finish()
    {
        if (!FPainter)
            return;
        // Cleared before End so that the destructor does not call End a second time.
        FPainter = nullptr;
        FCanvas.End();
        // Only a canvas owned by a bitmap notifies; a canvas over an outside painter has no
        // FBitmap.
        if (FCanvas.FBitmap)
            FCanvas.FBitmap->CanvasChanged();
    }

private:
    TCanvas& FCanvas;
    QPainter* FPainter;
};

namespace {

QColor QColorOf(TColor Color) { return ColorToQColor(Color); }

// On and off run lengths, in pixels, of the dashed cosmetic pen styles.
std::vector<int> DashPattern(TPenStyle Style)
{
    // Entries alternate on and off, starting with on; an empty pattern means every pixel is drawn
    // in the pen colour.
    switch (Style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle Style)
{
    switch (Style) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    // Reached only for a value outside the listed cases.
    return Qt::SolidPattern;
}

// floor(A / B) for B > 0.
int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

// The pixels of a one-pixel line from P0 towards P1, P1 itself excluded: one
// pixel per step along the longer axis, the other coordinate rounded.
void LinePixels(TPoint P0, TPoint P1, std::vector<QPoint>& Out)
{
    // 64-bit differences keep 2 * i * Dx from overflowing for coordinates far apart.
    const int64_t Dx = int64_t(P1.x) - P0.x, Dy = int64_t(P1.y) - P0.y;
    // N is 0 when P0 equals P1, so no pixel is added.
    const int64_t N = std::max(std::abs(Dx), std::abs(Dy));
    // Adding N before dividing by 2N rounds to the nearest pixel. Example from (0,0) to (4,2): N
    // is 4, and y for i = 0..3 is floor(4/8), floor(8/8), floor(12/8), floor(16/8), giving (0,0),
    // (1,1), (2,1), (3,2).
    for (int64_t i = 0; i < N; ++i)
        Out.emplace_back(int(P0.x + FloorDiv(2 * i * Dx + N, 2 * N)), int(P0.y + FloorDiv(2 * i * Dy + N, 2 * N)));
}

}  // namespace

TCanvas::TCanvas(TBitmap* Owner) : FBitmap(Owner) {}
TCanvas::TCanvas(QPainter* Painter) : FExternal(Painter) {}
TCanvas::~TCanvas() = default;

QPainter* TCanvas::Begin()
{
    if (FExternal) {
        FExternal->save();
        FExternal->setRenderHint(QPainter::Antialiasing, false);
        FExternal->setRenderHint(QPainter::SmoothPixmapTransform, false);
        return FExternal;
    }
    // A null result makes every drawing call return without painting.
    if (!FBitmap || FBitmap->Image().isNull())
        return nullptr;
    // The owned painter lives in FOwnPainter until End ends and releases it.
    FOwnPainter = std::make_unique<QPainter>(&FBitmap->ImageForWriting());
    return FOwnPainter.get();
}

void TCanvas::End()
{
    if (FExternal) {
        FExternal->restore();
        return;
    }
    if (FOwnPainter) {
        FOwnPainter->end();
        FOwnPainter.reset();
    }
}

QImage* TCanvas::Image() const
{
    if (FBitmap)
        return FBitmap->FImage.isNull() ? nullptr : &FBitmap->FImage;
    // Only an outside painter whose device is a QImage has readable pixels; for any other device
    // this returns null, so Pixels returns -1.
    if (FExternal && FExternal->device() && FExternal->device()->devType() == QInternal::Image)
        return static_cast<QImage*>(FExternal->device());
    return nullptr;
}

namespace {

// Draws the pixels of a one-pixel outline path with the pen's style: dashes
// run on along the whole path; the gaps get the brush colour unless the brush
// is clear (the transparent background mode).
void DrawPenPixels(QPainter& Painter, const std::vector<QPoint>& Pixels, TPen& Pen, TBrush& Brush)
{
    if (Pen.Style() == psClear || Pixels.empty())
        return;
    // Points are drawn with the pen alone.
    Painter.setBrush(Qt::NoBrush);
    const std::vector<int> Pattern = DashPattern(Pen.Style());
    if (Pattern.empty()) {
        Painter.setPen(QPen(QColorOf(Pen.Color()), 1));
        Painter.drawPoints(Pixels.data(), int(Pixels.size()));
        return;
    }
    std::vector<QPoint> On, Off;
    // Run indexes Pattern and Left counts the pixels still due in that run. The runs carry on from
    // one edge to the next, so for psDash pixels 0..17 are on, 18..23 off and 24 starts on again.
    size_t Run = 0;
    int Left = Pattern[0];
    for (const QPoint& P : Pixels) {
        while (Left == 0) {
            Run = (Run + 1) % Pattern.size();
            Left = Pattern[Run];
        }
        ((Run % 2 == 0) ? On : Off).push_back(P);
        --Left;
    }
    // The gaps are drawn first in the brush colour and the dashes after, in the pen colour.
    if (Brush.Style() != bsClear && !Off.empty()) {
        Painter.setPen(QPen(QColorOf(Brush.Color()), 1));
        Painter.drawPoints(Off.data(), int(Off.size()));
    }
    Painter.setPen(QPen(QColorOf(Pen.Color()), 1));
    Painter.drawPoints(On.data(), int(On.size()));
}

// The pixels of a closed path through Points (each edge without its end point,
// which is the next edge's start).
std::vector<QPoint> ClosedPathPixels(std::span<const TPoint> Points)
{
    std::vector<QPoint> Pixels;
    // Each edge runs to the next point, and the last one wraps back to Points[0].
    for (size_t i = 0; i < Points.size(); ++i)
        LinePixels(Points[i], Points[(i + 1) % Points.size()], Pixels);
    // A single point, or points that all coincide, give no edge pixels, so one dot is drawn at the
    // first point instead.
    if (Pixels.empty() && !Points.empty())
        Pixels.emplace_back(Points[0].x, Points[0].y);
    return Pixels;
}

}  // namespace

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    // After the swaps X1 < X2 and Y1 < Y2 hold, and the right and bottom edges are excluded.
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    if (X2 == X1 || Y2 == Y1)
        return;
    TPaintScope Scope(*this);
    QPainter* P = Scope.Painter();
    if (!P)
        return;
    if (FBrush.Style() != bsClear)
        P->fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), QBrush(QColorOf(FBrush.Color()), QtBrushStyle(FBrush.Style())));
    // A wide pen stays inside the bounds: one-pixel frames, outermost first.
    for (int k = 0; k < FPen.Width() && X1 + k < X2 - k && Y1 + k < Y2 - k; ++k) {
        // Frame k is inset by k pixels, and its far corners sit at X2 - 1 - k and Y2 - 1 - k
        // because the far edges are excluded. Example: a 3-pixel pen on (0,0)-(10,10) draws frames
        // over 0..9, 1..8 and 2..7; the loop stops early once a frame would collapse.
        const TPoint Corners[4] = {{X1 + k, Y1 + k}, {X2 - 1 - k, Y1 + k}, {X2 - 1 - k, Y2 - 1 - k}, {X1 + k, Y2 - 1 - k}};
        DrawPenPixels(*P, ClosedPathPixels(Corners), FPen, FBrush);
    }
    Scope.Finish();
}

void TCanvas::FillRect(const TRect& R)
{
    // An empty rectangle or a clear brush draws nothing.
    if (R.Right <= R.Left || R.Bottom <= R.Top || FBrush.Style() == bsClear)
        return;
    TPaintScope Scope(*this);
    if (QPainter* P = Scope.Painter())
        P->fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), QBrush(QColorOf(FBrush.Color()), QtBrushStyle(FBrush.Style())));
    Scope.Finish();
}

void TCanvas::FrameRect(const TRect& R)
{
    // The frame is one pixel wide in the brush colour, not the pen, and lies inside R on its last
    // column and row.
    if (R.Right <= R.Left || R.Bottom <= R.Top || FBrush.Style() == bsClear)
        return;
    TPaintScope Scope(*this);
    if (QPainter* P = Scope.Painter()) {
        const QColor C = QColorOf(FBrush.Color());
        const int W = R.Width(), H = R.Height();
        P->fillRect(QRect(R.Left, R.Top, W, 1), C);
        P->fillRect(QRect(R.Left, R.Bottom - 1, W, 1), C);
        P->fillRect(QRect(R.Left, R.Top, 1, H), C);
        P->fillRect(QRect(R.Right - 1, R.Top, 1, H), C);
    }
    Scope.Finish();
}

void TCanvas::Polygon(std::span<const TPoint> Points)
{
    if (Points.empty())
        return;
    TPaintScope Scope(*this);
    QPainter* P = Scope.Painter();
    if (!P)
        return;
    // The fill needs at least three points; odd-even filling leaves the overlap of a self-crossing
    // outline unfilled.
    if (FBrush.Style() != bsClear && Points.size() >= 3) {
        QPolygon Shape;
        for (const TPoint& Pt : Points)
            Shape << QPoint(Pt.x, Pt.y);
        P->setPen(Qt::NoPen);
        P->setBrush(QBrush(QColorOf(FBrush.Color()), QtBrushStyle(FBrush.Style())));
        P->drawPolygon(Shape, Qt::OddEvenFill);
    }
    // Pen widths 0 and 1 take the pixel path, the only one that honours dash styles; a wider pen
    // is drawn solid with square caps and mitred joins, whatever its dash style.
    if (FPen.Width() <= 1) {
        DrawPenPixels(*P, ClosedPathPixels(Points), FPen, FBrush);
    } else if (FPen.Style() != psClear) {
        QPolygon Shape;
        for (const TPoint& Pt : Points)
            Shape << QPoint(Pt.x, Pt.y);
        P->setPen(QPen(QColorOf(FPen.Color()), FPen.Width(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        P->setBrush(Qt::NoBrush);
        P->drawPolygon(Shape);
    }
    Scope.Finish();
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int X, int Y)
{
    const TPoint From = FPenPos;
    // The pen position moves even when there is no painter and nothing is drawn.
    FPenPos = {X, Y};
    TPaintScope Scope(*this);
    QPainter* P = Scope.Painter();
    if (!P)
        return;
    // The end pixel is left out, so a chain of LineTo calls paints each shared point once; the
    // dash pattern restarts with every call.
    if (FPen.Width() <= 1) {
        std::vector<QPoint> Pixels;
        LinePixels(From, FPenPos, Pixels);
        DrawPenPixels(*P, Pixels, FPen, FBrush);
    } else if (FPen.Style() != psClear && !(From == FPenPos)) {
        // Wide lines: Qt's flat-capped line, which also stops at the end point.
        P->setPen(QPen(QColorOf(FPen.Color()), FPen.Width(), Qt::SolidLine, Qt::FlatCap));
        // The half-pixel offsets put the line on the centres of the pixels.
        P->drawLine(QPointF(From.x + 0.5, From.y + 0.5), QPointF(X + 0.5, Y + 0.5));
    }
    Scope.Finish();
}

TColor TCanvas::Pixels(int X, int Y) const
{
    const QImage* Surface = Image();
    if (!Surface)
        return -1;
    QPoint At(X, Y);
    // For an outside painter the logical point is mapped through its transform to a device pixel.
    if (!FBitmap && FExternal)
        At = FExternal->deviceTransform().map(At);
    if (!Surface->valid(At))
        return -1;
    const QRgb C = Surface->pixel(At);
    // The alpha of the pixel is dropped.
    return RGB(uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C)));
}

void TCanvas::SetPixel(int X, int Y, TColor Color)
{
    TPaintScope Scope(*this);
    if (QPainter* P = Scope.Painter()) {
        P->setPen(QPen(QColorOf(Color), 1));
        P->drawPoint(X, Y);
    }
    Scope.Finish();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic)
{
    // Draws the graphic at its own size; a null graphic is ignored.
    if (Graphic)
        StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic)
{
    // The graphic draws itself onto this canvas in Rect.
    if (Graphic)
        Graphic->Draw(*this, Rect);
}

void TCanvas::DrawImage(const TRect& Dest, const QImage& Source)
{
    if (Dest.Width() <= 0 || Dest.Height() <= 0 || Source.isNull())
        return;
    TPaintScope Scope(*this);
    if (QPainter* P = Scope.Painter()) {
        // The source is scaled to Dest by nearest neighbour.
        P->setRenderHint(QPainter::SmoothPixmapTransform, false);
        P->drawImage(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()), Source);
    }
    Scope.Finish();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color)
{
    if (!Bitmap || Bitmap->Image().isNull() || Dest.Width() <= 0 || Dest.Height() <= 0 || Source.Width() <= 0 ||
        Source.Height() <= 0)
        return;
    QImage Part = Bitmap->Image().copy(QRect(Source.Left, Source.Top, Source.Width(), Source.Height()));
    if (Part.size() != QSize(Dest.Width(), Dest.Height()))
        Part = Part.scaled(Dest.Width(), Dest.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // ARGB32 lets the replacement pixel be transparent; a null result is treated as a failed
    // allocation.
    Part = Part.convertToFormat(QImage::Format_ARGB32);
    if (Part.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a brush copy"));
    const TColor Key = ColorToRGB(Color);
    // qRgb gives alpha 255, which is what every pixel converted from an opaque image carries, so
    // the test compares colour only.
    const QRgb KeyPixel = qRgb(GetRValue(Key), GetGValue(Key), GetBValue(Key));
    const TColor Fill = ColorToRGB(FBrush.Color());
    // A clear brush leaves the canvas showing through the key colour.
    const QRgb FillPixel = FBrush.Style() == bsClear ? qRgba(0, 0, 0, 0) : qRgb(GetRValue(Fill), GetGValue(Fill), GetBValue(Fill));
    for (int y = 0; y < Part.height(); ++y) {
        QRgb* Row = reinterpret_cast<QRgb*>(Part.scanLine(y));
        for (int x = 0; x < Part.width(); ++x)
            if (Row[x] == KeyPixel)
                Row[x] = FillPixel;
    }
    // Drawn with the painter's composition mode, so transparent pixels leave the canvas beneath as
    // it was.
    DrawImage(Dest, Part);
}

}  // namespace pictora
