#include "control/DeclaredSize.h"

#include "heif/HEIFDecoder.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGHeader.h"
#include "jpeg/JPEGMarkerWalk.h"
#include "platform/ContentSniffing.h"
#include "platform/SysUtils.h"
#include "tiff/TIFFMessages.h"

#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace pictora {

namespace {

int32_t LittleEndian(const QByteArray& Data, int At, int Bytes)
{
    uint32_t V = 0;
    for (int i = Bytes - 1; i >= 0; --i)
        V = V << 8 | uint8_t(Data[At + i]);
    return Bytes == 2 ? int32_t(int16_t(uint16_t(V))) : int32_t(V);
}

// The two bitmap headers in use: the 12-byte core header with 16-bit sides,
// and the 40-byte (and longer) info header with 32-bit ones. A negative
// height means top-down rows; its size is the same.
std::optional<QSize> BMPSize(const QByteArray& Head)
{
    if (Head.size() < 26)
        return std::nullopt;
    const int32_t HeaderSize = LittleEndian(Head, 14, 4);
    int64_t W, H;
    if (HeaderSize == 12) {
        W = LittleEndian(Head, 18, 2);
        H = LittleEndian(Head, 20, 2);
    } else {
        W = LittleEndian(Head, 18, 4);
        H = LittleEndian(Head, 22, 4);
    }
    W = std::llabs(W);
    H = std::llabs(H);
    if (W > INT32_MAX || H > INT32_MAX)
        return QSize(INT32_MAX, INT32_MAX);
    return QSize(int(W), int(H));
}

// A PNG file's size, from its first chunk (which must be IHDR). Read here
// rather than by Qt's reader: libpng behind it prints what it finds wrong
// with a header to standard error.
std::optional<QSize> PNGSize(const QByteArray& Head)
{
    if (Head.size() < 24 || !Head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)) || Head.mid(12, 4) != "IHDR")
        return std::nullopt;
    auto BigEndian = [&](int At) {
        return uint32_t(uint8_t(Head[At])) << 24 | uint32_t(uint8_t(Head[At + 1])) << 16 |
               uint32_t(uint8_t(Head[At + 2])) << 8 | uint8_t(Head[At + 3]);
    };
    const uint32_t Width = BigEndian(16), Height = BigEndian(20);
    if (Width == 0 || Height == 0 || Width > 0x7fffffff || Height > 0x7fffffff)
        return std::nullopt;
    return QSize(int(Width), int(Height));
}

}  // namespace

std::optional<QSize> DeclaredSize(const QString& FileName) { return DeclaredSize(FileName, ReadPictureHead(FileName)); }

std::optional<QSize> DeclaredSize(const QString& FileName, const QByteArray& Head)
{
    if (Head.isEmpty())
        return std::nullopt;
    // The one content check (ContentSniffing), as the loaders make it.
    const QByteArray Signature = SniffPictureSignature(Head);
    if (Signature == "jpg") {
        try {
            const TJPEGHeader H = ReadJPEGHeader(FileName);
            return QSize(H.Width, H.Height);
        } catch (const Exception&) {
            return std::nullopt;
        }
    }
    if (Signature == "bmp")
        return BMPSize(Head);
    if (const std::optional<QSize> Size = PNGSize(Head))
        return Size;
    if (LooksLikeHEIF(Head)) {
        // The boxes only: libheif parses them without decoding.
        try {
            QFile File(FileName);
            File.open(QIODevice::ReadOnly);
            const THEIFHeader H = ReadHEIFHeader(File.readAll());
            return QSize(H.Width, H.Height);
        } catch (const Exception&) {
            return std::nullopt;
        }
    }
    // By content, as the loaders read it, not by a name that may be wrong.
    // libtiff behind Qt's reader speaks to the file's messages.
    RouteTIFFMessages();
    QImageReader Reader(FileName);
    Reader.setDecideFormatFromContent(true);
    const QSize Size = Reader.size();
    if (Size.isValid())
        return Size;
    return std::nullopt;
}

void CheckMegapixels(const QString& FileName, int MaxMegapixels, const QString& Advice)
{
    if (MaxMegapixels > 0)
        CheckMegapixels(FileName, ReadPictureHead(FileName), MaxMegapixels, Advice);
}

void CheckMegapixels(const QString& FileName, const QByteArray& Head, int MaxMegapixels, const QString& Advice)
{
    if (MaxMegapixels <= 0)
        return;
    const std::optional<QSize> Size = DeclaredSize(FileName, Head);
    if (!Size)
        return;
    const int64_t Pixels = int64_t(Size->width()) * Size->height();
    if (Pixels > int64_t(MaxMegapixels) * 1000000)
        throw EInvalidGraphic(
            QStringLiteral("the picture declares %1 x %2 pixels (%3 megapixels), more than the limit of %4 megapixels")
                .arg(Size->width())
                .arg(Size->height())
                .arg(double(Pixels) / 1e6, 0, 'f', 1)
                .arg(MaxMegapixels) +
            Advice);
}

void CheckScans(const QString& FileName)
{
    QFile File(FileName);
    CheckScans(File, OpenPictureHead(File));
}

void CheckScans(QFile& File, const QByteArray& Head)
{
    // JPEG data starts with its start-of-image marker; nothing else has scans
    // to count.
    if (Head.size() < 2 || uchar(Head[0]) != 0xFF || uchar(Head[1]) != 0xD8 || File.size() < 4)
        return;
    const uchar* Data = File.map(0, File.size());
    if (Data && CountJPEGScans(Data, size_t(File.size()), MaxJPEGScans) > MaxJPEGScans)
        throw EJPEGError(QStringLiteral("JPEG image has too many scans (more than %1)").arg(MaxJPEGScans));
}

}  // namespace pictora
