/*
 * Moves picture bytes between library streams and Qt's image reader and writer. ReadQtImage runs
 * the format's optional check, forces Qt to the given format, and rejects oversized declared sizes
 * before decoding and mismatched sizes after. WriteQtImage encodes into memory before copying to
 * the stream. Read checks live in a mutex-guarded map keyed by lower-case format name.
 */
#include "platform/QtImageIO.h"

#include "platform/LibraryMessages.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include <map>
#include <mutex>

namespace pictora {

QByteArray ReadStreamRest(TStream& Stream)
{
    const int64_t Left = Stream.Size() - Stream.Position();
    if (Left <= 0)
        return {};
    // Refuses more than twice MaxBitmapBytes (2 GiB) before allocating, the same factor of two
    // that ReadQtImage allows decoders.
    if (Left > int64_t(MaxBitmapBytes) * 2)
        throw EOutOfMemory(QStringLiteral("Picture data of %1 bytes is too large").arg(Left));
    QByteArray Data(qsizetype(Left), Qt::Uninitialized);
    qsizetype Done = 0;
    while (Done < Data.size()) {
        // Read takes an int32_t count, so chunks are at most 2^30 bytes.
        const int32_t Got = Stream.Read(Data.data() + Done, int32_t(std::min<qsizetype>(Data.size() - Done, 1 << 30)));
        if (Got <= 0)
            break;
        Done += Got;
    }
    // A read returning 0 or less ends the loop; the array is cut to what arrived, with no error.
    Data.truncate(Done);
    return Data;
}

namespace {

std::mutex ChecksLock;
std::map<QByteArray, TQtReadCheck>& Checks()
{
    static std::map<QByteArray, TQtReadCheck> Map;
    return Map;
}

// Copies the pointer out under the lock, so the check itself runs unlocked.
TQtReadCheck CheckOf(const QByteArray& Format)
{
    std::lock_guard Lock(ChecksLock);
    const auto It = Checks().find(Format.toLower());
    return It == Checks().end() ? nullptr : It->second;
}

}  // namespace

void SetQtReadCheck(const QByteArray& Format, TQtReadCheck Check)
{
    std::lock_guard Lock(ChecksLock);
    Checks()[Format.toLower()] = Check;
}

QImage ReadQtImage(const QByteArray& Data, const QByteArray& Format, const QString& Kind)
{
    if (const TQtReadCheck Check = CheckOf(Format)) {
        if (const QString Message = Check(Data); !Message.isEmpty()) {
            KeepLibraryMessage(Message);
            // The words of Qt's reader for data it cannot decode.
            throw EInvalidGraphic(QStringLiteral("%1 image is not valid: Unable to read image data").arg(Kind));
        }
    }
    // Qt's own cap is 256 MB by default; the library's is a 1 GiB 32-bit
    // image, checked below on the declared size. Decoders working in wider
    // formats (16 bits per channel) may need up to twice that.
    QImageReader::setAllocationLimit(int(2 * (MaxBitmapBytes >> 20)));
    // QBuffer takes a pointer to a non-const array, hence the local copy.
    QByteArray Bytes = Data;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, Format);
    Reader.setAutoDetectImageFormat(false);
    Reader.setDecideFormatFromContent(false);
    // A file's own orientation (TIFF's tag, a WebP's Exif) is applied, as
    // HEIF's transformations are: the file says how it is shown.
    Reader.setAutoTransform(true);
    if (!Reader.canRead())
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid").arg(Kind));
    // Declared is invalid when the handler cannot tell the size before decoding, and both size
    // checks are then skipped. A 20000 x 20000 image is refused, because its 400 million pixels
    // exceed 2^28.
    const QSize Declared = Reader.size();
    if (Declared.isValid() && !BitmapSizeAllowed(Declared.width(), Declared.height()))
        throw EOutOfMemory(QStringLiteral("%1 image is too large: %2 x %3 pixels exceed the 1 GiB limit")
                               .arg(Kind)
                               .arg(Declared.width())
                               .arg(Declared.height()));
    QImage Image;
    if (!Reader.read(&Image) || Image.isNull())
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid: %2").arg(Kind, Reader.errorString()));
    const bool Turned = Reader.transformation() & QImageIOHandler::TransformationRotate90;
    // A 90-degree turn swaps the sides, so a 100 x 50 header must give a 50 x 100 image. Any other
    // size means the decode was partial or inconsistent.
    if (Declared.isValid() && Image.size() != (Turned ? Declared.transposed() : Declared))
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid: its size does not match its header").arg(Kind));
    return Image;
}

void WriteQtImage(TStream& Stream, const QImage& Image, const QByteArray& Format, const QString& Kind, int Quality)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, Format);
    // Values above 100 become 100; any negative Quality leaves the writer's default.
    if (Quality >= 0)
        Writer.setQuality(std::min(Quality, 100));
    if (!Writer.write(Image))
        throw EInvalidGraphic(QStringLiteral("Cannot write the %1 image: %2").arg(Kind, Writer.errorString()));
    qsizetype Done = 0;
    // Encoding into memory first means a failed write leaves the stream untouched. The bytes then
    // go out in chunks of at most 2^30, each fitting an int32_t.
    while (Done < Bytes.size()) {
        const int32_t N = int32_t(std::min<qsizetype>(Bytes.size() - Done, 1 << 30));
        Stream.WriteBuffer(Bytes.constData() + Done, N);
        Done += N;
    }
}

}  // namespace pictora
