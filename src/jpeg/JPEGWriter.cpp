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

void WriteJPEG(TStream& Stream, const QImage& Image, int Quality, const TJPEGMetadata& Meta)
{
    if (Image.isNull() || Image.width() == 0 || Image.height() == 0)
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    // Rows are handed to the library in the display format's byte order
    // (blue, green, red, x); its colour conversion gives the same YCbCr
    // values as from red-green-blue samples.
    QImage Source = Image;
    if (Source.format() != QImage::Format_RGB32)
        Source = Source.convertToFormat(QImage::Format_RGB32);
    const uchar* const Bits = Source.constBits();
    const qsizetype Stride = Source.bytesPerLine();

    TJPEGCompress C;
    C->in_color_space = JCS_EXT_BGRX;
    C.Guard([&] { jpeg_set_defaults(C.Info()); });
    C->input_components = 4;
    C->data_precision = 8;
    C->image_width = JDIMENSION(Source.width());
    C->image_height = JDIMENSION(Source.height());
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
    JSAMPROW Rows[MaxScanlinesPerRead];
    while (C->next_scanline < C->image_height) {
        const qsizetype Top = qsizetype(C->next_scanline);
        const int Count = int(std::min<qsizetype>(MaxScanlinesPerRead, qsizetype(C->image_height) - Top));
        for (int J = 0; J < Count; ++J)
            Rows[J] = const_cast<JSAMPROW>(Bits + (Top + J) * Stride);
        C.Guard([&] { jpeg_write_scanlines(C.Info(), Rows, JDIMENSION(Count)); });
    }
    C.Guard([&] { jpeg_finish_compress(C.Info()); });
}

}  // namespace pictora
