#include "jpeg/JPEGBitmap.h"

#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/StreamManagers.h"

#include <algorithm>

namespace pictora {

using namespace pictora;

void TJPEGBitmap::LoadFromStream(TStream& Stream)
{
    TJPEGDecompress D;
    D.Guard([&] {
        jpeg_set_marker_processor(D.Info(), JPEG_COM, CommentHandler);
        SetStreamSource(D.Info(), Stream);
        jpeg_read_header(D.Info(), TRUE);
    });
    D->scale_num = 1;
    D->scale_denom = 1;
    D->do_block_smoothing = TRUE;

    TJPEGRowReader Reader(D);
    Reader.Start();

    // The new picture is decoded into an image of its own; this bitmap keeps
    // its old one until decoding has succeeded.
    QImage Image(int(Reader.Width()), int(Reader.Height()), QImage::Format_RGB32);
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a %1 x %2 picture").arg(Reader.Width()).arg(Reader.Height()));
    uchar* const Bits = Image.bits();
    const qsizetype Stride = Image.bytesPerLine();
    uint8_t* Rows[MaxScanlinesPerRead];
    while (!Reader.Done()) {
        const qsizetype Top = qsizetype(D->output_scanline);
        const int Count = int(std::min<qsizetype>(MaxScanlinesPerRead, qsizetype(Reader.Height()) - Top));
        for (int J = 0; J < Count; ++J)
            Rows[J] = Bits + (Top + J) * Stride;
        Reader.Read(Rows, Count);
    }
    try {
        Reader.Finish();
    } catch (const EJPEGError&) {
        // Every row has been decoded; damage after the image data does not
        // take the picture away.
    }
    SetImage(std::move(Image));
}

void TJPEGBitmap::SaveToStream(TStream& Stream)
{
    SaveJPEG(*this, Stream, JPEGSaveQuality);
}

void SaveJPEG(const TBitmap& Bitmap, TStream& Stream, int Quality)
{
    if (Quality < 1 || Quality > 100)
        throw EJPEGError(QStringLiteral("JPEG quality %1 is outside 1 to 100").arg(Quality));
    if (Bitmap.Empty() || Bitmap.Image().isNull())
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    // Rows are handed to the library in the bitmap's own byte order (blue,
    // green, red, x); the library's colour conversion gives the same YCbCr
    // values as from red-green-blue samples.
    QImage Source = Bitmap.Image();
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
        jpeg_set_quality(C.Info(), Quality, TRUE);
        C->smoothing_factor = 0;
        C->dct_method = JDCT_ISLOW;
        C->optimize_coding = TRUE;
        SetStreamDest(C.Info(), Stream);
        jpeg_start_compress(C.Info(), TRUE);
    });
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

std::unique_ptr<TGraphic> TJPEGBitmap::Clone() const
{
    auto Copy = std::make_unique<TJPEGBitmap>();
    Copy->Assign(this);
    return Copy;
}

}  // namespace pictora
