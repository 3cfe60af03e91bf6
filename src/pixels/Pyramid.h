// Drawing a picture reduced with every screen pixel the average of the
// picture pixels it covers (an area filter), kept fast by a pyramid of
// halvings made once per change of the picture; enlargements show each
// picture pixel as a square.
#pragma once

#include "platform/SysUtils.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <vector>

namespace pictora {

// Source (32 bits per pixel) halved: each pixel the rounded mean of a 2 x 2
// block, every channel alpha included. The result is floor(w / 2) x
// floor(h / 2), at least 1 x 1; an odd last column or row is folded into the
// last pixel (a mean over 3 columns or rows there), so every source pixel
// counts once. Rows are shared over ParallelFor. Raises EOutOfMemory when the
// result cannot be allocated.
PICTORA_EXPORT QImage HalvePicture(const QImage& Source);

// One axis of a drawing. Output pixel I (0 .. Count - 1) is cell K of a grid
// of Step source pixels per cell starting at Origin: it covers the source
// span [Origin + K * Step, Origin + (K + 1) * Step), with K = First + I. A
// mirrored axis reads the picture reflected: the span is reflected in the
// source's length along the axis, and K = First - I, so that output pixels
// still run in the source's direction. Spans are clipped to the picture.
//
// Each output pixel depends only on its cell K, never on where the drawing
// starts: any part of a grid drawn alone gives exactly the pixels of a
// drawing of the whole grid.
struct TRenderAxis {
    double Origin = 0;
    double Step = 1;
    int First = 0;
    int Count = 0;
    bool Mirrored = false;
};

// Region (in Source's pixels, fractions allowed) drawn at Dest pixels by
// nearest neighbour: each destination pixel takes the source pixel under its
// centre, so an enlargement shows picture pixels as squares.
PICTORA_EXPORT QImage NearestRegion(const QImage& Source, const QRectF& Region, QSize Dest);

// The halvings of one picture. Level 0 is the picture itself, which the
// pyramid does not keep (holding it would make the owner's next change copy
// every pixel); callers pass it to Render.
class PICTORA_EXPORT TPyramid {
public:
    // Halves Source until the level's longer side is at most MinSide pixels
    // or a side would fall below 1. Replaces any earlier levels.
    void Build(const QImage& Source, int MinSide = 32);
    void Clear();
    // The size of the picture the levels were built from (empty before Build).
    QSize SourceSize() const { return FSourceSize; }
    // Levels 1.. (level 0 is the picture itself).
    int LevelCount() const { return int(FLevels.size()) + 1; }
    const QImage& Level(int Index) const { return FLevels.at(size_t(Index - 1)); }

    // Region of Source (the picture Build saw, in its pixels) at Dest pixels.
    // A reduction reads the nearest level at least as large as Dest and
    // averages the covered pixels with Qt's area-averaging scale; scale 1 and
    // enlargements read Source by nearest neighbour. For whole pictures:
    // where a piece is cut depends on the piece's size, so two pieces drawn
    // apart need not match where they meet (RenderCells does).
    QImage Render(const QImage& Source, const QRectF& Region, QSize Dest) const;
    // The cells of Columns x Rows of Source. A reduction (steps above 1 on
    // either axis) reads the nearest level with at least one pixel per cell
    // on both axes and gives every output pixel the mean of the level pixels
    // its cell covers, each weighted by the part covered (an area filter);
    // steps of 1 and below read Source by nearest neighbour, the pixel under
    // the cell's centre. Raises EOutOfMemory when the result cannot be
    // allocated.
    QImage RenderCells(const QImage& Source, const TRenderAxis& Columns, const TRenderAxis& Rows) const;

private:
    // The smallest level whose scale of the picture (on its less reduced
    // axis) is still at least Scale; Source for level 0.
    const QImage& LevelFor(const QImage& Source, double Scale) const;

    std::vector<QImage> FLevels;
    QSize FSourceSize;
};

}  // namespace pictora
