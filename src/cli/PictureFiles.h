// Reading pictures into a picture object and writing bitmaps to files, as
// the tool does them.
#pragma once

#include "cli/CliOptions.h"
#include "control/PictoraImage.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/PictureWriter.h"
#include "jpeg/JPEGMetadata.h"

#include <QString>

namespace pictora::cli {

// The load options of a command line (scale, block smoothing, orientation
// and colour profile; the megapixel limit is checked by the tool itself with
// its own advice, CheckMegapixels).
TLoadOptions LoadOptionsOf(const TCliOptions& Options);

// Loads FileName into Image with the given options: every failure (e.g.
// EFOpenError "Can't open <file>: <reason>" for a JPEG file that cannot be
// opened) is raised as an Exception with its text; a load that leaves no
// pixels raises EInvalidGraphic. The load's warnings are
// Image.LastLoadWarnings(), after a failure too.
void LoadPictureFile(TPictoraImage& Image, const QString& FileName, const TLoadOptions& Options);

// Warnings about content the readers worked around, after FileName was
// loaded: the BMP reader's (a pixel offset into the colour table), and an XBM
// file whose data ends before the last row ("the file ends early (N of M
// bytes of pixels)"), which Qt's reader accepts without a word.
QStringList ContentWarnings(const QString& FileName);

// Writes Bitmap to FileName in the format its extension names
// (control/PictureFile.h's EncodePicture): ".jpg" and ".jpeg" through
// TJPEGBitmap's encoder at Quality (1..100) (quality 85 and no metadata give
// TJPEGBitmap's own bytes), ".bmp" as a 24-bit BMP, others through the
// platform's and libheif's writers, each with Meta (the output's metadata,
// OutputMetadataFor) where the format holds it; metadata left out is told
// in Warnings. A transparent picture is composited over Background in
// formats without alpha (WritePictureAs). The file appears complete or not
// at all (see TAtomicFile). Raises EInvalidGraphic for an empty bitmap or an
// extension with no writer, and the stream's or encoder's errors.
void SavePictureFile(TBitmap& Bitmap, const QString& FileName, int Quality = JPEGSaveQuality,
                     const TJPEGMetadata& Meta = {}, const QColor& Background = Qt::white,
                     QStringList* Warnings = nullptr);

}  // namespace pictora::cli
