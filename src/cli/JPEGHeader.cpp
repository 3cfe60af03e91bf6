/*
 * Reads a JPEG file's header with libjpeg without decoding the scan. The file is opened through
 * stdio, and the decompressor is set to keep comment, APP1 and APP2 markers. After
 * jpeg_read_header, the size, component count, colour space and coding are copied out, along with
 * the COM texts and the metadata built from the saved markers. Library warnings are silenced, and
 * fatal errors come back through the guard as exceptions.
 */
#include "cli/JPEGHeader.h"

#include "jpeg/JPEGBoundary.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace pictora::cli {

namespace {

// Warnings (a damaged header that the library still reads) are not shown.
extern "C" void IgnoreMessage(j_common_ptr, int) {}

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

struct TFileCloser {
    void operator()(std::FILE* F) const { std::fclose(F); }
};

}  // namespace

bool LooksLikeJPEG(const QByteArray& Data)
{
    return Data.size() >= 3 && uint8_t(Data[0]) == 0xFF && uint8_t(Data[1]) == 0xD8 && uint8_t(Data[2]) == 0xFF;
}

TJPEGHeader ReadJPEGHeader(const QString& FileName)
{
    // The unique_ptr closes the file on every way out, including when the guarded read raises.
    std::unique_ptr<std::FILE, TFileCloser> File(std::fopen(QFile::encodeName(FileName).constData(), "rb"));
    if (!File)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    // The library's fatal errors arrive as EJPEGError through the boundary
    // that every other libjpeg call in the project uses.
    TJPEGDecompress D;
    D->err->emit_message = IgnoreMessage;
    std::FILE* Raw = File.get();
    D.Guard([&D, Raw] {
        jpeg_stdio_src(D.Info(), Raw);
        // A length of 0xFFFF keeps each marker's whole payload, since a marker holds at most 65533
        // bytes, so comments and metadata are not cut short.
        jpeg_save_markers(D.Info(), JPEG_COM, 0xFFFF);
        jpeg_save_markers(D.Info(), JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(D.Info(), JPEG_APP0 + 2, 0xFFFF);
        jpeg_read_header(D.Info(), TRUE);
    });

    TJPEGHeader H;
    H.Width = int(D->image_width);
    H.Height = int(D->image_height);
    H.Components = D->num_components;
    H.ColorSpace = ColorSpaceName(D->jpeg_color_space);
    H.Progressive = D->progressive_mode;
    H.Arithmetic = D->arith_code;
    // COM texts are kept as raw bytes in file order; the same marker list also feeds
    // MetadataFromMarkers below.
    for (jpeg_saved_marker_ptr M = D->marker_list; M; M = M->next)
        if (M->marker == JPEG_COM)
            H.Comments << QByteArray(reinterpret_cast<const char*>(M->data), qsizetype(M->data_length));
    H.Metadata = MetadataFromMarkers(D->marker_list);
    return H;
}

}  // namespace pictora::cli
