/*
 * Reads and writes the shared thumbnail cache. A key made from a file's URI, modification time and
 * size picks a path by the MD5 of the URI; reading decodes the PNG there and accepts it only when
 * its text chunks match the key. Storing fits the image to the size's pixels, has Qt encode it as
 * PNG, splices our own tEXt chunks in after the header chunk and writes the result through a
 * temporary file renamed into place. Fail entries reuse the same encoding and writing with a 1 x 1
 * image in a folder of their own.
 */
#include "control/ThumbnailCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QUrl>

#include <zlib.h>

#include <array>
#include <cstdio>

namespace pictora {

namespace {

const char SoftwareName[] = "Pictora";

// A PNG starts with an 8-byte signature, then the header chunk: length (4),
// type (4), 13 data bytes and the CRC (4).
constexpr qsizetype PngSignatureBytes = 8;
// 8 + 4 + 4 + 13 + 4 = 33: the offset just past the header chunk, where EncodeThumbnailPng inserts
// the text chunks.
constexpr qsizetype HeaderChunkEnd = PngSignatureBytes + 4 + 4 + 13 + 4;

// Most significant byte first, as PNG stores lengths and CRCs: 13 becomes 00 00 00 0D.
void AppendBigEndian32(QByteArray& Out, uint32_t V)
{
    const std::array<char, 4> Bytes{char(V >> 24), char(V >> 16), char(V >> 8), char(V)};
    Out.append(Bytes.data(), 4);
}

// One tEXt chunk: keyword, NUL, Latin-1 text, with the chunk's CRC over type
// and data.
QByteArray TextChunk(const QByteArray& Keyword, const QByteArray& Text)
{
    QByteArray Body = "tEXt" + Keyword + '\0' + Text;
    QByteArray Chunk;
    // The length counts data only, hence minus the four type bytes: "Software", NUL and "Pictora"
    // make 16 data bytes in a 20-byte body, so the chunk is 4 + 20 + 4 = 28 bytes.
    AppendBigEndian32(Chunk, uint32_t(Body.size() - 4));
    Chunk += Body;
    const uLong Crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(Body.constData()), uInt(Body.size()));
    AppendBigEndian32(Chunk, uint32_t(Crc));
    return Chunk;
}

// Makes Path's folder and the missing ones above it, each new one 0700 as the
// standard asks; folders that exist keep their modes.
bool MakePrivateFolders(const QString& Folder)
{
    const QFileInfo Info(Folder);
    if (Info.isDir())
        return true;
    // Something that exists but is not a folder blocks the path.
    if (Info.exists())
        return false;
    const QString Parent = Info.absolutePath();
    // Parents are made first; the recursion stops at the root, whose absolute path is itself.
    if (Parent != Info.absoluteFilePath() && !MakePrivateFolders(Parent))
        return false;
    return QDir().mkdir(Info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(Folder).isDir();  // another thread or program made it meanwhile
}

QImage ReadPng(const QString& Path)
{
    QImageReader Reader(Path, "png");
    return Reader.read();
}

QImage FittedTo(const QImage& Image, int Pixels)
{
    // Only shrinks: a 100 x 60 picture stays as it is, and 1000 x 500 fitted to 128 becomes 128 x
    // 64.
    if (Image.width() <= Pixels && Image.height() <= Pixels)
        return Image;
    return Image.scaled(Pixels, Pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int ThumbnailPixels(TThumbnailSize Size)
{
    return Size == TThumbnailSize::Large ? 256 : 128;
}

QString ThumbnailFolderName(TThumbnailSize Size)
{
    return Size == TThumbnailSize::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

QString ThumbnailUri(const QString& AbsolutePath)
{
    // cleanPath runs first, so "/a/./b.jpg" and "/a//b.jpg" give the same URI and so the same
    // cache file.
    return QString::fromLatin1(QUrl::fromLocalFile(QDir::cleanPath(AbsolutePath)).toEncoded(QUrl::FullyEncoded));
}

std::optional<TThumbnailKey> ThumbnailKeyOfFile(const QString& FileName)
{
    const QFileInfo Info(FileName);
    if (!Info.isFile())
        return std::nullopt;
    return TThumbnailKey{ThumbnailUri(Info.absoluteFilePath()),
                         Info.lastModified().toSecsSinceEpoch(), Info.size()};
}

QString ThumbnailFileName(const QString& Uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(Uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString ThumbnailCacheRoot()
{
    QString Base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (Base.isEmpty())
        Base = QDir::homePath() + QStringLiteral("/.cache");
    return Base + QStringLiteral("/thumbnails");
}

QString ThumbnailPath(const TThumbnailKey& Key, TThumbnailSize Size)
{
    return ThumbnailCacheRoot() + u'/' + ThumbnailFolderName(Size) + u'/' + ThumbnailFileName(Key.Uri);
}

QString FailFolderName()
{
    return QStringLiteral("pictora-" PICTORA_VERSION_TEXT);
}

QString FailEntryPath(const TThumbnailKey& Key)
{
    return ThumbnailCacheRoot() + QStringLiteral("/fail/") + FailFolderName() + u'/' + ThumbnailFileName(Key.Uri);
}

TThumbnailEntry ClassifyThumbnail(const QImage& Image, const TThumbnailKey& Key)
{
    // An empty key URI counts as foreign, since an entry without Thumb::URI reads back as empty
    // text and would otherwise match.
    if (Image.text(QStringLiteral("Thumb::URI")) != Key.Uri || Key.Uri.isEmpty())
        return TThumbnailEntry::Foreign;
    bool Ok = false;
    // An MTime that does not parse makes the entry stale, not foreign: the URI has already
    // matched.
    const qlonglong MTime = Image.text(QStringLiteral("Thumb::MTime")).trimmed().toLongLong(&Ok);
    return Ok && MTime == Key.MTime ? TThumbnailEntry::Fresh : TThumbnailEntry::Stale;
}

QByteArray EncodeThumbnailPng(const QImage& Image, const TThumbnailKey& Key, QSize Original)
{
    QByteArray Png;
    {
        // Buffer and Writer live in this block and are gone before Png is measured and edited
        // below.
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        // Only our own chunks: text an image brought along (read from another
        // entry) is left behind.
        const QImage Pixels = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
        // A new image over the same bits carries none of the source's text keys, so the writer
        // puts no text from the source into the PNG.
        const QImage Plain(Pixels.constBits(), Pixels.width(), Pixels.height(), Pixels.bytesPerLine(),
                           Pixels.format());
        QImageWriter Writer(&Buffer, "png");
        // Qt maps quality 80 to zlib's level 1: a third of the default
        // level's time for files a few percent larger, which matters for
        // a folder of new pictures, each written once.
        Writer.setQuality(80);
        if (!Writer.write(Plain))
            return {};
    }
    // Output shorter than the header chunk leaves no place to insert at, and is treated as a
    // failure.
    if (Png.size() < HeaderChunkEnd)
        return {};
    QByteArray Chunks = TextChunk("Thumb::URI", Key.Uri.toLatin1()) +
                        TextChunk("Thumb::MTime", QByteArray::number(qlonglong(Key.MTime)));
    // A Size of -1 means unknown and writes no Thumb::Size chunk.
    if (Key.Size >= 0)
        Chunks += TextChunk("Thumb::Size", QByteArray::number(qlonglong(Key.Size)));
    if (Original.isValid()) {
        Chunks += TextChunk("Thumb::Image::Width", QByteArray::number(Original.width()));
        Chunks += TextChunk("Thumb::Image::Height", QByteArray::number(Original.height()));
    }
    Chunks += TextChunk("Software", SoftwareName);
    Png.insert(HeaderChunkEnd, Chunks);
    return Png;
}

bool WriteCacheFile(const QString& Path, const QByteArray& Data)
{
    // Empty Data, as a failed EncodeThumbnailPng returns, writes nothing.
    if (Data.isEmpty() || !MakePrivateFolders(QFileInfo(Path).absolutePath()))
        return false;
    // Unique among threads and processes: readers never see a half-written
    // file, and two writers of one entry each rename a whole one.
    const QString Temporary = QStringLiteral("%1.%2.%3.part")
                                  .arg(Path)
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile File(Temporary);
    // NewOnly refuses an existing temporary, so a clash of names fails the write instead of
    // sharing a file.
    if (!File.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const bool Written = File.write(Data) == Data.size() && File.flush();
    File.close();
    // On a failed write, flush or rename, the temporary is removed and Path is left as it was.
    if (Written && std::rename(QFile::encodeName(Temporary).constData(), QFile::encodeName(Path).constData()) == 0)
        return true;
    QFile::remove(Temporary);
    return false;
}

QImage ReadCachedThumbnail(const TThumbnailKey& Key, TThumbnailSize Size)
{
    const QImage Own = ReadPng(ThumbnailPath(Key, Size));
    if (!Own.isNull() && ClassifyThumbnail(Own, Key) == TThumbnailEntry::Fresh)
        return Own;
    // A Normal request falls back to a fresh large entry scaled down: 256 x 192 becomes 128 x 96.
    if (Size == TThumbnailSize::Normal) {
        const QImage Large = ReadPng(ThumbnailPath(Key, TThumbnailSize::Large));
        if (!Large.isNull() && ClassifyThumbnail(Large, Key) == TThumbnailEntry::Fresh)
            return FittedTo(Large, ThumbnailPixels(Size));
    }
    return {};
}

bool StoreThumbnail(const QImage& Image, const TThumbnailKey& Key, TThumbnailSize Size, QSize Original)
{
    // An encoding failure gives empty bytes, which WriteCacheFile turns into false.
    return WriteCacheFile(ThumbnailPath(Key, Size),
                          EncodeThumbnailPng(FittedTo(Image, ThumbnailPixels(Size)), Key, Original));
}

bool HasFailEntry(const TThumbnailKey& Key)
{
    const QImage Entry = ReadPng(FailEntryPath(Key));
    // A stale entry, written before the picture's last change, does not count, so the changed
    // picture is tried again.
    return !Entry.isNull() && ClassifyThumbnail(Entry, Key) == TThumbnailEntry::Fresh;
}

bool StoreFailEntry(const TThumbnailKey& Key)
{
    // Original is left invalid, so the entry carries no Thumb::Image::Width or ::Height.
    QImage Empty(1, 1, QImage::Format_ARGB32);
    Empty.fill(Qt::transparent);
    return WriteCacheFile(FailEntryPath(Key), EncodeThumbnailPng(Empty, Key));
}

}  // namespace pictora
