/*
 * Encodes pictures as JPEG through libjpeg, with every library call run inside the compression
 * object's Guard. TJPEGRowWriter's constructor configures the encoder, starts compression and
 * writes the metadata segments. The rows then arrive by Write, or as precomputed planes by
 * WritePlanes, and Finish runs the Huffman pass over the coefficients kept in TCoefficientStore.
 * WriteJPEG drives one writer over a whole QImage.
 */
#include "jpeg/JPEGWriter.h"

#include "jpeg/CoefficientStore.h"
#include "jpeg/IccProfile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGPlanes.h"
#include "jpeg/StreamManagers.h"

#include <algorithm>

namespace pictora {

namespace {

void WriteSegment(TJPEGCompress& C, int Marker, const QByteArray& Payload)
{
    // A marker's 16-bit length counts its own two bytes, so 65535 − 2 = 65533 is the largest
    // payload; empty and larger payloads are dropped without error.
    if (Payload.isEmpty() || Payload.size() > 65533)
        return;
    C.Guard([&] {
        jpeg_write_marker(C.Info(), Marker, reinterpret_cast<const JOCTET*>(Payload.constData()),
                          unsigned(Payload.size()));
    });
}

// Called after jpeg_start_compress, so these segments follow the JFIF marker in the order Exif,
// ICC chunks, XMP, comments.
void WriteMetadata(TJPEGCompress& C, const TJPEGMetadata& Meta)
{
    WriteSegment(C, JPEG_APP0 + 1, Meta.Exif);
    for (const QByteArray& Chunk : SplitIccProfile(Meta.IccProfile))
        WriteSegment(C, JPEG_APP0 + 2, Chunk);
    WriteSegment(C, JPEG_APP0 + 1, Meta.Xmp);
    for (const QByteArray& Comment : Meta.Comments)
        WriteSegment(C, JPEG_COM, Comment);
}

}  // namespace

struct TJPEGRowWriter::TState {
    TJPEGCompress C;
    TCoefficientStore Coefficients;  // after C: freed before the object
};

TJPEGRowWriter::TJPEGRowWriter(TStream& Stream, int Width, int Height, TJPEGRowLayout Layout, int Quality,
                               const TJPEGMetadata& Meta, bool Planes)
    : F(std::make_unique<TState>())
{
    TJPEGCompress& C = F->C;
    if (Width <= 0 || Height <= 0)
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    const bool Four = Layout == TJPEGRowLayout::BGRX;
    // The input colour space must be set before jpeg_set_defaults, which derives the output colour
    // space from it.
    C->in_color_space = Four ? JCS_EXT_BGRX : JCS_EXT_BGR;
    C.Guard([&] { jpeg_set_defaults(C.Info()); });
    C->input_components = Four ? 4 : 3;
    C->data_precision = 8;
    C->image_width = JDIMENSION(Width);
    C->image_height = JDIMENSION(Height);
    C.Guard([&] {
        jpeg_default_colorspace(C.Info());
        // The quality is clamped first (0 becomes 1, 150 becomes 100), and TRUE forces baseline
        // quantisation tables.
        jpeg_set_quality(C.Info(), std::clamp(Quality, 1, 100), TRUE);
        C->smoothing_factor = 0;
        C->dct_method = JDCT_ISLOW;
        // Optimised tables need every coefficient before any is written, which is why the whole
        // picture's coefficients are kept until Finish.
        C->optimize_coding = TRUE;
        // The colour space and sampling stay those set for Layout's rows
        // (YCbCr, 4:2:0): the planes are what the library would make.
        C->raw_data_in = Planes ? TRUE : FALSE;
        F->Coefficients.Install(C.Info());
        SetStreamDest(C.Info(), Stream);
        jpeg_start_compress(C.Info(), TRUE);
    });
    // Metadata is written only after compression has started, placing it behind the header
    // markers.
    WriteMetadata(C, Meta);
}

TJPEGRowWriter::~TJPEGRowWriter() = default;

// next_scanline also advances with raw-data writes, so it gives the position for both Write and
// WritePlanes.
int TJPEGRowWriter::NextRow() const { return int(F->C->next_scanline); }

void TJPEGRowWriter::PackFinishedRows() { F->Coefficients.PackFinishedRows(); }


void TJPEGRowWriter::Write(const uint8_t* const* Rows, int Count)
{
    TJPEGCompress& C = F->C;
    // The library takes at most MaxScanlinesPerRead rows per call here, as
    // WriteJPEG always gave them.
    while (Count > 0 && C->next_scanline < C->image_height) {
        const int N = std::min(Count, MaxScanlinesPerRead);
        JDIMENSION Done = 0;
        C.Guard([&] { Done = jpeg_write_scanlines(C.Info(), const_cast<JSAMPARRAY>(Rows), JDIMENSION(N)); });
        // A call that takes no rows ends the loop, so it cannot spin forever.
        if (Done == 0)
            break;
        Rows += Done;
        Count -= int(Done);
    }
}

void TJPEGRowWriter::WritePlanes(const uint8_t* Planes, int Count, int MaxRows)
{
    TJPEGCompress& C = F->C;
    const int Top = int(C->next_scanline);
    const int Height = int(C->image_height);
    // With 4:2:0 the luma is sampled twice vertically, so jpeg_write_raw_data takes 16 Y rows and
    // 8 rows of each chroma plane per call.
    constexpr int Group = 2 * DCTSIZE;  // the rows of one call: Y's two block rows
    // For example, with Height 100 a band at Top 96 with Count 4 is accepted because 96 + 4
    // reaches the end; the same Count at Top 80 is rejected.
    if (!C->raw_data_in || Count <= 0 || Count > MaxRows || Top % Group != 0 ||
        (Count % Group != 0 && Top + Count < Height))
        throw EJPEGError(QStringLiteral("A band of %1 rows from row %2 is not one the encoder can take")
                             .arg(Count)
                             .arg(Top));
    // Built from the same width as TJPEGPlaneMaker's layout, so strides and offsets match the
    // block it filled.
    const TJPEGPlaneLayout L(int(C->image_width));
    const uint8_t* Y = Planes;
    const uint8_t* Cb = Planes + L.CbOffset(MaxRows);
    const uint8_t* Cr = Planes + L.CrOffset(MaxRows);
    // Below the picture's last row the encoder repeats the last row of
    // each plane, as it does with rows it converts itself.
    const int LastY = Count - 1, LastC = (Count + 1) / 2 - 1;
    for (int Done = 0; Done < Count && C->next_scanline < C->image_height; Done += Group) {
        JSAMPROW YRows[Group], CbRows[DCTSIZE], CrRows[DCTSIZE];
        for (int J = 0; J < Group; ++J)
            YRows[J] = const_cast<JSAMPROW>(Y + std::min(Done + J, LastY) * L.YStride);
        for (int J = 0; J < DCTSIZE; ++J) {
            // Chroma rows are half as many, hence Done / 2.
            const int Row = std::min(Done / 2 + J, LastC);
            CbRows[J] = const_cast<JSAMPROW>(Cb + Row * L.CStride);
            CrRows[J] = const_cast<JSAMPROW>(Cr + Row * L.CStride);
        }
        JSAMPARRAY Components[3] = {YRows, CbRows, CrRows};
        JDIMENSION Taken = 0;
        C.Guard([&] { Taken = jpeg_write_raw_data(C.Info(), Components, Group); });
        // Unlike Write, a call that takes nothing is an error here, since the rows of a raw band
        // cannot be offered again piecemeal.
        if (Taken == 0)
            throw EJPEGError(QStringLiteral("The encoder took no rows"));
    }
}

void TJPEGRowWriter::Finish()
{
    // The Huffman pass reads every row of coefficients back: the packed ones
    // are unpacked ahead of it on another thread.
    const TCoefficientStore::TReadAhead Ahead(F->Coefficients);
    F->C.Guard([this] { jpeg_finish_compress(F->C.Info()); });
}

void WriteJPEG(TStream& Stream, const QImage& Image, int Quality, const TJPEGMetadata& Meta)
{
    if (Image.isNull() || Image.width() == 0 || Image.height() == 0)
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    // Rows are handed to the library in the display format's byte order
    // (blue, green, red, x).
    QImage Source = Image;
    // Converting to RGB32 gives every row the four-byte BGRX layout the writer is told to expect.
    if (Source.format() != QImage::Format_RGB32)
        Source = Source.convertToFormat(QImage::Format_RGB32);
    const uchar* const Bits = Source.constBits();
    // bytesPerLine may exceed width × 4, so row pointers step by it rather than by the pixel
    // width.
    const qsizetype Stride = Source.bytesPerLine();

    TJPEGRowWriter Writer(Stream, Source.width(), Source.height(), TJPEGRowLayout::BGRX, Quality, Meta);
    const uint8_t* Rows[MaxScanlinesPerRead];
    for (int Top = 0; Top < Source.height(); Top += MaxScanlinesPerRead) {
        // The last band is shorter when the height is not a multiple of MaxScanlinesPerRead.
        const int Count = std::min(MaxScanlinesPerRead, Source.height() - Top);
        for (int J = 0; J < Count; ++J)
            Rows[J] = Bits + (Top + J) * Stride;
        Writer.Write(Rows, Count);
    }
    Writer.Finish();
}

}  // namespace pictora
