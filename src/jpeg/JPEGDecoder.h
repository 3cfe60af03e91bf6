// The decoding steps that the stream decoder (TJPEGBitmap) and the direct file
// loader share: choice of output colour space, size check, and delivery of
// decoded rows as 32-bit blue-green-red-x pixels, the bitmap's own format, so
// that rows land straight in the bitmap.
#pragma once

#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGLoadReport.h"

#include <QByteArray>

#include <cstdint>

namespace pictora {

// At most this many rows are asked of the library at once.
constexpr int MaxScanlinesPerRead = 8;

// Files with more scans are refused. The library reads every scan of a
// multi-scan (progressive) file over the whole picture's coefficients, and a
// scan can take a dozen bytes, so a small file could otherwise keep the
// decoder busy for minutes. Encoders write about ten; 500 leaves room for any
// real progression.
constexpr int MaxJPEGScans = 500;

// The denominator (8, 4, 2 or 1) of the reduced size for a scale in percent:
// the smallest of 1/8, 1/4, 1/2, 1/1 that is not below ScaleRatio / 100
// (0..12 -> 8, 13..25 -> 4, 26..50 -> 2, above 50 -> 1).
int ScaleDenominator(int ScaleRatio);

// A * B / 255 rounded to the nearest integer, for A and B in 0..255.
inline uint8_t MulDiv255(unsigned A, unsigned B)
{
    const unsigned T = A * B + 128;
    return uint8_t((T + (T >> 8)) >> 8);
}

// Converts Width CMYK pixels into blue-green-red-x pixels. Inverted: the Adobe
// convention, where a stored 0 means full ink.
void CMYKToBGRX(const uint8_t* Src, uint8_t* Dst, uint32_t Width, bool Inverted);

// The embedded CMYK profile a CMYK or YCCK file's rows go through: when
// Options ask for colour management and LittleCMS can use the profile; empty
// otherwise (the rows keep CMYKToBGRX).
QByteArray CMYKProfileToApply(const TJPEGDecompress& D, const TJPEGLoadOptions& Options);

// Reads a decompression object whose header has been read. The caller sets
// the scale and block smoothing, then calls Start.
class TJPEGRowReader {
public:
    explicit TJPEGRowReader(TJPEGDecompress& Decompress) : D(Decompress) {}
    ~TJPEGRowReader();
    TJPEGRowReader(const TJPEGRowReader&) = delete;
    TJPEGRowReader& operator=(const TJPEGRowReader&) = delete;

    // Chooses the output colour space (raises EJPEGError for files with
    // neither 1, 3 nor 4 components), computes the output size and refuses a
    // picture whose 32-bit bitmap would exceed MaxBitmapBytes, before the
    // library allocates its image buffers; then starts decompression, which
    // reads all scans of a multi-scan file and raises EJPEGError after
    // MaxJPEGScans of them; from then on EStopped once Options.Deadline
    // passes (checked with each scan and each Read). A CMYK file's rows go through its embedded
    // profile when Options ask for colour management (CMYKProfileToApply).
    void Start(const TJPEGLoadOptions& Options);
    uint32_t Width() { return D->output_width; }
    uint32_t Height() { return D->output_height; }
    bool Done() { return D->output_scanline >= D->output_height; }
    // The row (0 = top) the next Read starts with.
    uint32_t NextRow() { return D->output_scanline; }
    // Decodes the next rows, top row first, into Rows (up to Count, at most
    // MaxScanlinesPerRead, each Width() * 4 bytes). Returns the rows decoded.
    int Read(uint8_t* const* Rows, int Count);
    void Finish();

private:
    TJPEGDecompress& D;
    bool FCMYK = false;
    bool FInverted = false;
    // A CMYK file's embedded CMYK profile, when the load options ask for
    // colour management and LittleCMS can use it: the rows go through it
    // instead of CMYKToBGRX.
    QByteArray FCMYKProfile;
    JSAMPARRAY FSamples = nullptr;  // CMYK rows, in the library's image pool
    // The library's progress callback and what it checks: the scan count
    // and the load's deadline. Installed in D while this reader lives.
    struct TWatch {
        jpeg_progress_mgr Manager;  // first: the callback gets its address
        TDeadline Deadline;
    } FWatch{};
    static void WatchProgress(j_common_ptr Info) noexcept;
};

}  // namespace pictora
