// Writing a picture as JPEG, with or without metadata: the encoder of
// TJPEGBitmap (baseline, YCbCr with a JFIF marker, 4:2:0, accurate integer
// DCT, optimised Huffman tables) at a chosen quality.
#pragma once

#include "jpeg/JPEGMetadata.h"
#include "platform/Classes.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace pictora {

// Encodes Image (Format_RGB32; other formats are converted) at the stream's
// position at Quality (1..100; clamped), followed by Meta's segments right
// after the JFIF marker: the Exif block (APP1), the ICC profile (APP2, split
// into chunks), the XMP packet (APP1), the comments (COM), each as given.
// With Quality 85 and empty metadata the bytes are exactly those of
// TJPEGBitmap::SaveToStream. Raises EJPEGError for an empty image or a
// stream that accepts fewer bytes than offered.
void WriteJPEG(TStream& Stream, const QImage& Image, int Quality = 85, const TJPEGMetadata& Meta = {});

// The layout of the rows an encoder is given: blue, green, red (3 bytes a
// pixel, the working buffer's rows) or blue, green, red, x (4 bytes, the
// bitmap's rows). The library's colour conversion gives the same YCbCr
// values from either, so the bytes written do not depend on it.
enum class TJPEGRowLayout { BGR, BGRX };

// The encoder of WriteJPEG taking its rows a few at a time, top row first,
// for a caller that has them one band after another: the same settings and
// the same bytes as WriteJPEG of the whole picture. The picture's
// coefficients are kept until Finish (optimised Huffman tables need them
// all), packed without their zeros (TCoefficientStore): for a photo, a
// fraction of a byte a pixel.
class TJPEGRowWriter {
public:
    // Writes the header and Meta's segments. Raises EJPEGError for an empty
    // size and for a picture whose coefficients exceed the library's memory
    // limit. With Planes, the rows come as TJPEGPlaneMaker's planes
    // (WritePlanes) instead of rows in Layout (Write).
    TJPEGRowWriter(TStream& Stream, int Width, int Height, TJPEGRowLayout Layout, int Quality,
                   const TJPEGMetadata& Meta, bool Planes = false);
    ~TJPEGRowWriter();
    TJPEGRowWriter(const TJPEGRowWriter&) = delete;
    TJPEGRowWriter& operator=(const TJPEGRowWriter&) = delete;

    // Encodes the next Count rows (any number; each Width pixels in the
    // layout given).
    void Write(const uint8_t* const* Rows, int Count);
    // Encodes the next Count rows from the planes TJPEGPlaneMaker made of
    // them (Planes: its block for bands of up to MaxRows rows). A band
    // starts on a multiple of 16 rows, and only the picture's last band may
    // hold a number of rows that is not. Raises EJPEGError otherwise.
    void WritePlanes(const uint8_t* Planes, int Count, int MaxRows);
    // The row the next Write starts with (0 = top).
    int NextRow() const;
    // Packs the coefficients of the rows written so far (see
    // TCoefficientStore), so that Write does not have to. For another
    // thread, while Write and WritePlanes run; it must stop calling before
    // Finish. Raises std::bad_alloc.
    void PackFinishedRows();
    // After the last row: the Huffman pass and the end of the file.
    void Finish();

private:
    struct TState;  // the library's compression object
    std::unique_ptr<TState> F;
};

}  // namespace pictora
