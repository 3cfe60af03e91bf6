#include "cli/JPEGHeader.h"

#include "platform/SysUtils.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace pictora::cli {

namespace {

struct TErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Return;
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void ExitToCaller(j_common_ptr Info)
{
    auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
    (*Info->err->format_message)(Info, Err->Message);
    std::longjmp(Err->Return, 1);
}

// Warnings (a damaged header that the library still reads) are not shown.
extern "C" void IgnoreMessage(j_common_ptr, int) {}

// Only plain objects live in this frame, so the long jump out of libjpeg skips
// no destructor. Returns false with Err->Message on a fatal library error.
bool ReadHeaderGuarded(std::FILE* File, jpeg_decompress_struct* Info, TErrorManager* Err)
{
    if (setjmp(Err->Return))
        return false;
    jpeg_stdio_src(Info, File);
    jpeg_save_markers(Info, JPEG_COM, 0xFFFF);
    jpeg_read_header(Info, TRUE);
    return true;
}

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

// Owns the decompression object; destroying it is safe after a fatal error.
struct TDecompressor {
    jpeg_decompress_struct Info{};
    TErrorManager Err{};
    TDecompressor()
    {
        Info.err = jpeg_std_error(&Err.Public);
        Err.Public.error_exit = ExitToCaller;
        Err.Public.emit_message = IgnoreMessage;
        jpeg_create_decompress(&Info);
    }
    ~TDecompressor() { jpeg_destroy_decompress(&Info); }
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;
};

}  // namespace

bool LooksLikeJPEG(const QByteArray& Data)
{
    return Data.size() >= 3 && uint8_t(Data[0]) == 0xFF && uint8_t(Data[1]) == 0xD8 && uint8_t(Data[2]) == 0xFF;
}

TJPEGHeader ReadJPEGHeader(const QString& FileName)
{
    std::unique_ptr<std::FILE, TFileCloser> File(std::fopen(QFile::encodeName(FileName).constData(), "rb"));
    if (!File)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    auto D = std::make_unique<TDecompressor>();
    if (!ReadHeaderGuarded(File.get(), &D->Info, &D->Err))
        throw EInvalidGraphic(QString::fromLocal8Bit(D->Err.Message));

    TJPEGHeader H;
    H.Width = int(D->Info.image_width);
    H.Height = int(D->Info.image_height);
    H.Components = D->Info.num_components;
    H.ColorSpace = ColorSpaceName(D->Info.jpeg_color_space);
    H.Progressive = D->Info.progressive_mode;
    H.Arithmetic = D->Info.arith_code;
    for (jpeg_saved_marker_ptr M = D->Info.marker_list; M; M = M->next)
        if (M->marker == JPEG_COM)
            H.Comments << QByteArray(reinterpret_cast<const char*>(M->data), qsizetype(M->data_length));
    return H;
}

}  // namespace pictora::cli
