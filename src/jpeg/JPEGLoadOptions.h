// What a JPEG decode does beyond the stored pixels, and what it found.
//
// The options reach both decoders (the control's direct loader and
// TJPEGBitmap::LoadFromStream, which the picture object calls for other JPEG
// names) through a scope object: whoever starts a load (the control's
// LoadImageFile) opens a TJPEGLoadScope on its thread; every decode on that
// thread while it lives applies its options and adds to its report. Without
// a scope a decode keeps the stored pixels exactly, as it always did, and its
// warnings are dropped.
#pragma once

#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGLoadReport.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace pictora {

class TJPEGLoadScope {
public:
    explicit TJPEGLoadScope(const TJPEGLoadOptions& Options);
    // Hands the report to the enclosing scope, if any (its warnings added to
    // the enclosing ones), and makes that scope current again.
    ~TJPEGLoadScope();
    TJPEGLoadScope(const TJPEGLoadScope&) = delete;
    TJPEGLoadScope& operator=(const TJPEGLoadScope&) = delete;

    const TJPEGLoadOptions& Options() const { return FOptions; }
    const TJPEGLoadReport& Report() const { return FReport; }
    TJPEGLoadReport& Report() { return FReport; }
    // Adds Text unless it is there already.
    void AddWarning(const QString& Text);

    // The innermost scope of the calling thread, or nullptr.
    static TJPEGLoadScope* Current();

private:
    TJPEGLoadOptions FOptions;
    TJPEGLoadReport FReport;
    TJPEGLoadScope* FOuter;
};

// Called by a decoder once decompression has started (the header's saved
// segments are there): the orientation, 1..8, in which to decode the rows
// (TUprightRows), namely the Exif orientation when the current scope asks
// for AutoOrient, otherwise 1. No scope, no or a broken Exif block: 1.
int DecodeOrientation(TJPEGDecompress& D);

// Called by a decoder once every row of Image (Format_RGB32, the output of D
// at its scale, already turned by DecodeOrientation's orientation) is
// decoded, before jpeg_finish_decompress (which frees the saved segments):
// converts Image's colours when the current scope asks for it and records
// what was found and done in the scope's report. Returns true when Image
// changed here. Without a scope, does nothing. A broken Exif block or
// profile never raises.
bool FinishDecodedImage(TJPEGDecompress& D, QImage& Image);

// Adds the warnings kept in Err to the current scope in plain words; called
// when a decompression object ends.
void ReportJPEGWarnings(const TJPEGErrorMgr& Err) noexcept;

}  // namespace pictora
