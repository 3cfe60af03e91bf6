#include "control/DeclaredSize.h"

#include "heif/HEIFDecoder.h"
#include "jpeg/JPEGHeader.h"
#include "platform/ContentSniffing.h"
#include "platform/SysUtils.h"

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

}  // namespace

std::optional<QSize> DeclaredSize(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray Head = File.read(32);
    File.close();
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
    if (LooksLikeHEIF(Head)) {
        // The boxes only: libheif parses them without decoding.
        try {
            File.open(QIODevice::ReadOnly);
            const THEIFHeader H = ReadHEIFHeader(File.readAll());
            return QSize(H.Width, H.Height);
        } catch (const Exception&) {
            return std::nullopt;
        }
    }
    // By content, as the loaders read it, not by a name that may be wrong.
    QImageReader Reader(FileName);
    Reader.setDecideFormatFromContent(true);
    const QSize Size = Reader.size();
    if (Size.isValid())
        return Size;
    return std::nullopt;
}

void CheckMegapixels(const QString& FileName, int MaxMegapixels, const QString& Advice)
{
    if (MaxMegapixels <= 0)
        return;
    const std::optional<QSize> Size = DeclaredSize(FileName);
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

}  // namespace pictora
