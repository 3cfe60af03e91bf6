// Reading pictures into a control and writing bitmaps to files, as the tool
// does them.
#pragma once

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"

#include <QString>

namespace pictora::cli {

struct TLoadOptions {
    int ScaleRatio = 100;  // percent, for ".jpg" files
    bool BlockSmoothing = false;
};

// Loads FileName into Control through its LoadImageFileQuietly, with the
// given scale and smoothing: nothing is shown, and every failure (e.g.
// EFOpenError "Can't open <file>: <reason>" for a JPEG file that cannot be
// opened) is raised as an Exception with its text; a load that leaves no
// pixels raises EInvalidGraphic.
void LoadPictureFile(TPictora& Control, const QString& FileName, const TLoadOptions& Options);

// Writes Bitmap to FileName in the format its extension names: ".jpg" and
// ".jpeg" through TJPEGBitmap's encoder at Quality (1..100; the default gives
// TJPEGBitmap's own bytes), ".bmp" as a 24-bit BMP, others through
// the platform's image writers. The file appears complete or not at all (see
// TAtomicFile). Raises EInvalidGraphic for an empty bitmap or an extension with
// no writer, and the stream's or encoder's errors.
void SavePictureFile(TBitmap& Bitmap, const QString& FileName, int Quality = JPEGSaveQuality);

// The same bytes SavePictureFile writes for Extension ("jpg", "bmp", "png"...),
// into Stream.
void WritePicture(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality = JPEGSaveQuality);

}  // namespace pictora::cli
