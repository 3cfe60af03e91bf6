// Decoding a JPEG file a band of rows at a time, top row first, for a caller
// that passes each band on before it asks for the next (the JPEG to JPEG
// pipeline): the rows the direct decoder (DecodeJPEGFile) would put in the
// bitmap, in the same 32-bit layout, turned and converted to sRGB as it would
// do it, without a bitmap of the whole picture.
#pragma once

#include "jpeg/DirectLoader.h"
#include "jpeg/JPEGLoadReport.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace pictora {

class TJPEGBandReader {
public:
    // Opens FileName (EFOpenError naming the file and the system's reason),
    // reads its header and starts decompression at Options' scale and block
    // smoothing (EJPEGError for a damaged or refused file), as DecodeJPEGFile
    // does; Options.Progress is not called. Report, when given, receives what
    // the load finds and does at once (DecodeFindings), and the library's
    // warnings when the reader goes (after a failure too).
    TJPEGBandReader(const QString& FileName, const TDirectJPEGOptions& Options, TJPEGLoadReport* Report);
    ~TJPEGBandReader();
    TJPEGBandReader(const TJPEGBandReader&) = delete;
    TJPEGBandReader& operator=(const TJPEGBandReader&) = delete;

    // The orientation the rows are turned by, 1..8 (DecodeOrientation).
    int Orientation() const;
    // True when upright row N is stored row N, mirrored or not (orientations
    // 1 and 2), so that Read can hand out rows in their upright order as they
    // are decoded. Other orientations cannot be read here (Read raises).
    bool RowsComeInOrder() const;
    // The decoded size (at the scale), upright.
    int Width() const;
    int Height() const;
    // True once every row has been read.
    bool Done() const;

    // Decodes up to Count rows from the next one into Band (rows Stride bytes
    // apart, each Width() pixels of blue, green, red, x), turned and with the
    // colours converted as the whole picture would be. Returns the rows
    // decoded (fewer only at the end).
    int Read(uint8_t* Band, std::ptrdiff_t Stride, int Count);
    // After the last row: ends decompression. Damage found there keeps the
    // rows (a warning, as in DecodeJPEGFile).
    void Finish();

private:
    struct TState;
    std::unique_ptr<TState> F;
};

}  // namespace pictora
