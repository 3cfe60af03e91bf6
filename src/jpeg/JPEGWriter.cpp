#include "jpeg/JPEGWriter.h"

#include "jpeg/IccProfile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/StreamManagers.h"

#include <algorithm>

namespace pictora {

namespace {

void WriteSegment(TJPEGCompress& C, int Marker, const QByteArray& Payload)
{
    if (Payload.isEmpty() || Payload.size() > 65533)
        return;
    C.Guard([&] {
        jpeg_write_marker(C.Info(), Marker, reinterpret_cast<const JOCTET*>(Payload.constData()),
                          unsigned(Payload.size()));
    });
}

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
};

TJPEGRowWriter::TJPEGRowWriter(TStream& Stream, int Width, int Height, TJPEGRowLayout Layout, int Quality,
                               const TJPEGMetadata& Meta)
    : F(std::make_unique<TState>())
{
    TJPEGCompress& C = F->C;
    if (Width <= 0 || Height <= 0)
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    const bool Four = Layout == TJPEGRowLayout::BGRX;
    C->in_color_space = Four ? JCS_EXT_BGRX : JCS_EXT_BGR;
    C.Guard([&] { jpeg_set_defaults(C.Info()); });
    C->input_components = Four ? 4 : 3;
    C->data_precision = 8;
    C->image_width = JDIMENSION(Width);
    C->image_height = JDIMENSION(Height);
    C.Guard([&] {
        jpeg_default_colorspace(C.Info());
        jpeg_set_quality(C.Info(), std::clamp(Quality, 1, 100), TRUE);
        C->smoothing_factor = 0;
        C->dct_method = JDCT_ISLOW;
        C->optimize_coding = TRUE;
        SetStreamDest(C.Info(), Stream);
        jpeg_start_compress(C.Info(), TRUE);
    });
    WriteMetadata(C, Meta);
}

TJPEGRowWriter::~TJPEGRowWriter() = default;

int TJPEGRowWriter::NextRow() const { return int(F->C->next_scanline); }

void TJPEGRowWriter::Write(const uint8_t* const* Rows, int Count)
{
    TJPEGCompress& C = F->C;
    // The library takes at most MaxScanlinesPerRead rows per call here, as
    // WriteJPEG always gave them.
    while (Count > 0 && C->next_scanline < C->image_height) {
        const int N = std::min(Count, MaxScanlinesPerRead);
        JDIMENSION Done = 0;
        C.Guard([&] { Done = jpeg_write_scanlines(C.Info(), const_cast<JSAMPARRAY>(Rows), JDIMENSION(N)); });
        if (Done == 0)
            break;
        Rows += Done;
        Count -= int(Done);
    }
}

void TJPEGRowWriter::Finish()
{
    F->C.Guard([this] { jpeg_finish_compress(F->C.Info()); });
}

void WriteJPEG(TStream& Stream, const QImage& Image, int Quality, const TJPEGMetadata& Meta)
{
    if (Image.isNull() || Image.width() == 0 || Image.height() == 0)
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    // Rows are handed to the library in the display format's byte order
    // (blue, green, red, x).
    QImage Source = Image;
    if (Source.format() != QImage::Format_RGB32)
        Source = Source.convertToFormat(QImage::Format_RGB32);
    const uchar* const Bits = Source.constBits();
    const qsizetype Stride = Source.bytesPerLine();

    TJPEGRowWriter Writer(Stream, Source.width(), Source.height(), TJPEGRowLayout::BGRX, Quality, Meta);
    const uint8_t* Rows[MaxScanlinesPerRead];
    for (int Top = 0; Top < Source.height(); Top += MaxScanlinesPerRead) {
        const int Count = std::min(MaxScanlinesPerRead, Source.height() - Top);
        for (int J = 0; J < Count; ++J)
            Rows[J] = Bits + (Top + J) * Stride;
        Writer.Write(Rows, Count);
    }
    Writer.Finish();
}

}  // namespace pictora
