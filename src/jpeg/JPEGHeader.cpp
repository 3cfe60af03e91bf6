/*
 * Reads a JPEG file's header through libjpeg's stdio source, without decoding the scan, and copies
 * its size, colour space, coding and kept metadata into a TJPEGHeader.
 */
#include "jpeg/JPEGHeader.h"

#include "jpeg/InputFile.h"
#include "jpeg/JPEGBoundary.h"

namespace pictora {

namespace {

QString ColorSpaceName(J_COLOR_SPACE Space)
{
    switch (Space) {
    case JCS_GRAYSCALE: return QStringLiteral("grayscale");
    case JCS_YCbCr: return QStringLiteral("YCbCr");
    case JCS_RGB: return QStringLiteral("RGB");
    case JCS_CMYK: return QStringLiteral("CMYK");
    case JCS_YCCK: return QStringLiteral("YCCK");
    default: return QStringLiteral("unknown");
    }
}

}  // namespace

TJPEGHeader ReadJPEGHeader(const QString& FileName)
{
    // Declared before D, so the file closes only after D, which reads through Raw, is destroyed.
    TFilePtr File = OpenForReading(FileName);
    // Warnings (a damaged header that the library still reads) are kept by
    // the boundary and dropped here.
    TJPEGDecompress D;
    // Must be set before jpeg_read_header, which keeps the segments as it reads them.
    D.Segments().KeepComments = true;
    std::FILE* Raw = File.get();
    D.Guard([&D, Raw] {
        jpeg_stdio_src(D.Info(), Raw);
        jpeg_read_header(D.Info(), TRUE);
    });

    TJPEGHeader H;
    H.Width = int(D->image_width);
    H.Height = int(D->image_height);
    H.Components = D->num_components;
    H.ColorSpace = ColorSpaceName(D->jpeg_color_space);
    H.Progressive = D->progressive_mode;
    H.Arithmetic = D->arith_code;
    H.CommentCount = D.Segments().CommentsSeen;
    H.Metadata = MetadataFromSegments(D.Segments());
    return H;
}

}  // namespace pictora
