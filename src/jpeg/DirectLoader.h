// Direct decoding of a JPEG file into a bitmap: the rows the library decodes
// go straight into the bitmap's own 32-bit rows, so that nothing is
// converted or copied afterwards and a progress display needs only a
// repaint. The decoder shows nothing and sets no cursor; every failure is
// raised.
#pragma once

#include "jpeg/JPEGLoadReport.h"
#include "platform/Graphics.h"

#include <QString>
#include <functional>

namespace pictora {

struct TDirectJPEGOptions {
    int ScaleRatio = 100;         // percent, mapped to 1/8, 1/4, 1/2 or 1/1 by ScaleDenominator
    bool BlockSmoothing = false;  // the library's block smoothing of progressive files
    TJPEGLoadOptions Load;        // orientation and colour profile
    // Called after the stored row that is a multiple of 32 counted from the
    // bottom row (bottom row 0) has been decoded, with every stored row down
    // to it in the bitmap, so a caller can repaint; nothing when empty. May
    // paint from the bitmap; the decoder fetches its rows again afterwards.
    // When Load turns the picture upright (AutoOrient), the rows
    // are already in their upright places, so a display shows the partly
    // decoded upright picture: decoded rows, or columns for orientations
    // 5..8, with the rest as the freshly sized bitmap holds it.
    std::function<void()> Progress;
};

// Opens FileName (EFOpenError naming the file and the system's reason; a
// folder cannot be opened), reads its header and starts decompression
// (EJPEGError for a damaged or refused file). Only then calls Target once for
// the bitmap to fill, so a caller can keep its old picture aside; sizes that
// bitmap to the decoded size, upright when Options.Load asks for it
// (shrinking it to one pixel first), and decodes every row into it. Damage found after the last row keeps the rows. A
// failure after Target was called leaves the bitmap partly written: the
// caller puts its old picture back. Report, when given, receives what the
// load found and did and its warnings (after a failure too).
void DecodeJPEGFile(const QString& FileName, const TDirectJPEGOptions& Options,
                    const std::function<TBitmap&()>& Target, TJPEGLoadReport* Report = nullptr);

}  // namespace pictora
