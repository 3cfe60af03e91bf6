// What a JPEG decode does beyond the stored pixels, and what it found: the
// steps both decoders (the direct loader and TJPEGBitmap) share. The options
// and the report travel as arguments; a decode without options keeps the
// stored pixels exactly, and one without a report drops its findings.
#pragma once

#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGLoadReport.h"

#include <QImage>

namespace pictora {

// Called by a decoder once decompression has started (the header's segments
// are kept): the orientation, 1..8, in which to decode the rows
// (TUprightRows), namely the Exif orientation when Options asks for
// AutoOrient, otherwise 1. No or a broken Exif block: 1.
int DecodeOrientation(const TJPEGDecompress& D, const TJPEGLoadOptions& Options);

// What a decode of D with Options finds and does beyond decoding the rows,
// known once decompression has started: fills Report (when given) with the
// stored orientation, the profile's name, whether the rows are turned and
// converted, and a warning for a profile that cannot be used. Returns the
// gray or RGB profile the decoded rows are to be converted from to sRGB
// (ConvertToSRGB, pixel by pixel, so a band at a time gives the bytes of
// the whole image); empty when they keep their colours (CMYK rows go
// through their profile as they are read).
QByteArray DecodeFindings(const TJPEGDecompress& D, const TJPEGLoadOptions& Options, TJPEGLoadReport* Report);

// Called by a decoder once every row of Image (Format_RGB32, the output of D
// at its scale, already turned by DecodeOrientation's orientation) is
// decoded: converts Image's colours when Options asks for it and records
// what was found and done in Report (when given). Returns true when Image
// changed here. A broken Exif block or profile never raises.
bool FinishDecodedImage(const TJPEGDecompress& D, QImage& Image, const TJPEGLoadOptions& Options,
                        TJPEGLoadReport* Report);

// Adds the warnings kept in Err to Report in plain words, each once.
void AddJPEGWarnings(const TJPEGErrorMgr& Err, TJPEGLoadReport& Report) noexcept;

// Hands a decompression object's warnings to a report when it goes, after a
// failure too. Declare it after the object.
class TJPEGWarningsToReport {
public:
    TJPEGWarningsToReport(const TJPEGDecompress& D, TJPEGLoadReport* Report) : FD(D), FReport(Report) {}
    ~TJPEGWarningsToReport()
    {
        if (FReport)
            AddJPEGWarnings(FD.ErrorMgr(), *FReport);
    }
    TJPEGWarningsToReport(const TJPEGWarningsToReport&) = delete;
    TJPEGWarningsToReport& operator=(const TJPEGWarningsToReport&) = delete;

private:
    const TJPEGDecompress& FD;
    TJPEGLoadReport* FReport;
};

}  // namespace pictora
