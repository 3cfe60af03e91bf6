// The shared thumbnail cache (names, keys, text chunks, stale and fail
// entries), the makers (Exif thumbnail, 1/8 decode, reduced load) and the
// loader's worker pool.
#include "control/ThumbnailCache.h"
#include "control/ThumbnailLoader.h"
#include "control/ThumbnailMaker.h"
#include "jpeg/ExifThumbnail.h"
#include "jpeg/JPEGTestUtil.h"
#include "support/RunEvents.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pictora;
using namespace jpegtest;
using testsupport::RunEventsFor;
using testsupport::RunEventsUntil;

namespace {

// A temporary XDG cache for one test, restored afterwards.
class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCache.isValid() && FFiles.isValid());
        FOld = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache.path()));
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", FOld); }

    QString Write(const QString& Name, const QByteArray& Data)
    {
        const QString Path = FFiles.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Data);
        return Path;
    }

    QTemporaryDir FCache;
    QTemporaryDir FFiles;
    QByteArray FOld;
};

unsigned ModeOf(const QString& Path)
{
    struct stat St {};
    EXPECT_EQ(::stat(QFile::encodeName(Path).constData(), &St), 0) << Path.toStdString();
    return St.st_mode & 0777;
}

// The chunk types of a PNG in file order.
QList<QByteArray> ChunkTypes(const QByteArray& Png)
{
    QList<QByteArray> Types;
    for (qsizetype At = 8; At + 8 <= Png.size();) {
        const uint32_t Length = uint32_t(uint8_t(Png[At])) << 24 | uint32_t(uint8_t(Png[At + 1])) << 16 |
                                uint32_t(uint8_t(Png[At + 2])) << 8 | uint8_t(Png[At + 3]);
        Types << Png.mid(At + 4, 4);
        At += 12 + qsizetype(Length);
    }
    return Types;
}

QImage Decoded(const QByteArray& Png)
{
    QBuffer Buffer;
    Buffer.setData(Png);
    QImageReader Reader(&Buffer, "png");
    return Reader.read();
}

QByteArray PlainJPEG(int Width, int Height) { return MakeJPEG(PhotoPattern(Width, Height, 3)); }

}  // namespace

// The standard's own example, then the escapes a file manager's URI has:
// spaces, non-ASCII bytes in UTF-8 and "%" itself; sub-delimiters stay.
TEST_F(Thumbnails, NamesAreTheMD5OfTheEscapedURI)
{
    const struct {
        const char* Path;
        const char* Uri;
        const char* Name;
    } Cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png", "c6ee772d9e49320e97ec29a7eb5b1697.png"},
        {"/tmp/a b/\xc3\xa9.jpg", "file:///tmp/a%20b/%C3%A9.jpg", "1fcac21d31454d3d9dddf7e1b5ad339f.png"},
        {"/tmp/100%.jpg", "file:///tmp/100%25.jpg", "2ba70347a30cce2a84756396bb7c6be1.png"},
        {"/tmp/photo (1).jpg", "file:///tmp/photo%20(1).jpg", "6fb16edd543c21de7136dccf169bb330.png"},
    };
    for (const auto& C : Cases) {
        const QString Uri = ThumbnailUri(QString::fromUtf8(C.Path));
        EXPECT_EQ(Uri, QString::fromLatin1(C.Uri)) << C.Path;
        EXPECT_EQ(ThumbnailFileName(Uri), QString::fromLatin1(C.Name)) << C.Path;
    }
    const TThumbnailKey Key{QStringLiteral("file:///home/jens/photos/me.png"), 1, 2};
    EXPECT_EQ(ThumbnailPath(Key, TThumbnailSize::Normal),
              FCache.path() + QStringLiteral("/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(ThumbnailPath(Key, TThumbnailSize::Large),
              FCache.path() + QStringLiteral("/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_TRUE(FailEntryPath(Key).startsWith(FCache.path() + QStringLiteral("/thumbnails/fail/pictora-")));
}

// The text chunks are plain tEXt before the pixels, other readers' way of
// writing them (zTXt, iTXt, after the pixels) is read too, and an entry
// matches by URI and modification time.
TEST_F(Thumbnails, TextChunksAndEntryStates)
{
    const TThumbnailKey Key{QStringLiteral("file:///tmp/a%20b/p.jpg"), 1700000000, 12345};
    QImage Pixels(40, 30, QImage::Format_RGB32);
    Pixels.fill(Qt::red);
    const QByteArray Png = EncodeThumbnailPng(Pixels, Key, QSize(4000, 3000));
    const QList<QByteArray> Types = ChunkTypes(Png);
    ASSERT_GE(Types.size(), 4);
    EXPECT_EQ(Types[0], "IHDR");
    EXPECT_EQ(Types.count("tEXt"), 6);
    EXPECT_LT(Types.indexOf("tEXt"), Types.indexOf("IDAT"));
    const QImage Back = Decoded(Png);
    ASSERT_FALSE(Back.isNull()) << "the CRCs must hold";
    EXPECT_EQ(Back.size(), QSize(40, 30));
    EXPECT_EQ(Back.text("Thumb::URI"), Key.Uri);
    EXPECT_EQ(Back.text("Thumb::MTime"), "1700000000");
    EXPECT_EQ(Back.text("Thumb::Size"), "12345");
    EXPECT_EQ(Back.text("Thumb::Image::Width"), "4000");
    EXPECT_EQ(Back.text("Software"), "Pictora");

    QImage OtherWriter(8, 8, QImage::Format_RGB32);
    OtherWriter.setText("Thumb::URI", Key.Uri);  // Qt writes iTXt
    OtherWriter.setText("Thumb::MTime", "1700000000");
    QByteArray Theirs;
    QBuffer Out(&Theirs);
    Out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(OtherWriter.save(&Out, "png"));

    const struct {
        const char* Name;
        QByteArray Png;
        TThumbnailKey Key;
        TThumbnailEntry Expected;
    } Cases[] = {
        {"ours", Png, Key, TThumbnailEntry::Fresh},
        {"another program's", Theirs, Key, TThumbnailEntry::Fresh},
        {"picture changed since", Png, {Key.Uri, Key.MTime + 1, Key.Size}, TThumbnailEntry::Stale},
        {"size differs, same time", Png, {Key.Uri, Key.MTime, 1}, TThumbnailEntry::Fresh},
        {"another URI", Png, {QStringLiteral("file:///tmp/other.jpg"), Key.MTime, -1}, TThumbnailEntry::Foreign},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ClassifyThumbnail(Decoded(C.Png), C.Key), C.Expected) << C.Name;
    EXPECT_EQ(ClassifyThumbnail(QImage(8, 8, QImage::Format_RGB32), Key), TThumbnailEntry::Foreign) << "no text";
}

// Stored entries are 0600 in folders 0700, written whole (no temporary left),
// read back while fresh and not once the picture changes; the fail entry
// follows the same rule.
TEST_F(Thumbnails, StoreReadStaleAndFailEntries)
{
    const QString File = Write(QStringLiteral("p q.jpg"), PlainJPEG(64, 48));
    std::optional<TThumbnailKey> Key = ThumbnailKeyOfFile(File);
    ASSERT_TRUE(Key);
    QImage Thumb(128, 96, QImage::Format_RGB32);
    Thumb.fill(Qt::blue);
    ASSERT_TRUE(StoreThumbnail(Thumb, *Key, TThumbnailSize::Normal));
    const QString Path = ThumbnailPath(*Key, TThumbnailSize::Normal);
    EXPECT_EQ(ModeOf(Path), 0600u);
    EXPECT_EQ(ModeOf(FCache.path() + QStringLiteral("/thumbnails")), 0700u);
    EXPECT_EQ(ModeOf(QFileInfo(Path).absolutePath()), 0700u);
    EXPECT_EQ(QDir(QFileInfo(Path).absolutePath()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(ReadCachedThumbnail(*Key, TThumbnailSize::Normal).size(), QSize(128, 96));

    // A large entry alone serves the normal size, scaled down.
    const TThumbnailKey LargeOnly{Key->Uri + QStringLiteral("x"), Key->MTime, -1};
    QImage Large(256, 128, QImage::Format_RGB32);
    Large.fill(Qt::green);
    ASSERT_TRUE(StoreThumbnail(Large, LargeOnly, TThumbnailSize::Large));
    EXPECT_EQ(ReadCachedThumbnail(LargeOnly, TThumbnailSize::Normal).size(), QSize(128, 64));

    const TThumbnailKey Later{Key->Uri, Key->MTime + 60, Key->Size};
    EXPECT_TRUE(ReadCachedThumbnail(Later, TThumbnailSize::Normal).isNull()) << "stale";

    EXPECT_FALSE(HasFailEntry(*Key));
    ASSERT_TRUE(StoreFailEntry(*Key));
    EXPECT_TRUE(HasFailEntry(*Key));
    EXPECT_FALSE(HasFailEntry(Later)) << "a changed file is tried again";
    EXPECT_EQ(ModeOf(FailEntryPath(*Key)), 0600u);
    EXPECT_EQ(QFileInfo(FailEntryPath(*Key)).dir().dirName(), FailFolderName());
}

// An Exif thumbnail is used when it has the size asked for, turned upright;
// a small one gives way to the 1/8 decode; other formats load reduced; a
// damaged file raises.
TEST_F(Thumbnails, MakersPickTheCheapestSource)
{
    EXPECT_TRUE(ExifThumbnailJPEG(MakeExif(1, false)).isEmpty());
    const QByteArray Big = PlainJPEG(160, 120);
    const QByteArray Small = PlainJPEG(80, 60);
    for (const bool BigEndian : {false, true})
        EXPECT_EQ(ExifThumbnailJPEG(MakeExif(6, BigEndian, Big)), Big);
    QByteArray Cut = MakeExif(1, false, Big);
    Cut.chop(10);
    EXPECT_TRUE(ExifThumbnailJPEG(Cut).isEmpty()) << "a length past the block";

    const QByteArray Photo = PlainJPEG(1600, 1200);
    const struct {
        const char* Name;
        QByteArray Data;
        TThumbnailSource Source;
        QSize Size;
    } Cases[] = {
        {"exif.jpg", WithExif(Photo, MakeExif(6, false, Big)), TThumbnailSource::ExifThumbnail, {96, 128}},
        {"small-exif.jpg", WithExif(Photo, MakeExif(6, true, Small)), TThumbnailSource::ScaledDecode, {96, 128}},
        {"plain.jpeg", Photo, TThumbnailSource::ScaledDecode, {128, 96}},
        {"tiny.jpg", PlainJPEG(40, 16), TThumbnailSource::ScaledDecode, {5, 2}},
    };
    for (const auto& C : Cases) {
        const TMadeThumbnail Made = MakeThumbnail(Write(QString::fromLatin1(C.Name), C.Data), 128);
        EXPECT_EQ(Made.Source, C.Source) << C.Name;
        EXPECT_EQ(Made.Image.size(), C.Size) << C.Name;
    }

    // A format with a thumbnail item of its own goes to the reader registered
    // for it (a decoder's hook); without an item, to a reduced load.
    QImage Item(320, 200, QImage::Format_RGB32);
    Item.fill(Qt::cyan);
    SetEmbeddedThumbnailReader(QStringLiteral("heic"), [&](const QString&) { return Item; });
    const TMadeThumbnail FromItem = MakeThumbnail(Write(QStringLiteral("phone.HEIC"), "ftypheic, as far as we know"), 128);
    EXPECT_EQ(FromItem.Source, TThumbnailSource::EmbeddedItem);
    EXPECT_EQ(FromItem.Image.size(), QSize(128, 80));
    SetEmbeddedThumbnailReader(QStringLiteral("heic"), {});
    EXPECT_THROW(MakeThumbnail(FFiles.filePath(QStringLiteral("phone.HEIC")), 128), std::exception);

    QImage Wide(1000, 250, QImage::Format_RGB32);
    Wide.fill(Qt::yellow);
    const QString Png = FFiles.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(Wide.save(Png));
    const TMadeThumbnail Reduced = MakeThumbnail(Png, 128);
    EXPECT_EQ(Reduced.Source, TThumbnailSource::ReducedLoad);
    EXPECT_EQ(Reduced.Image.size(), QSize(128, 32));
    EXPECT_EQ(Reduced.Original, QSize(1000, 250));

    EXPECT_THROW(MakeThumbnail(Write(QStringLiteral("broken.jpg"), Photo.left(200) + QByteArray(50, 'x')), 128),
                 std::exception);
    EXPECT_THROW(MakeThumbnail(Write(QStringLiteral("broken.png"), "not a picture"), 128), std::exception);
}

// The loader delivers every file on the GUI thread, marks the broken one and
// leaves its fail entry, fills the cache, and a new list drops the old work.
TEST_F(Thumbnails, LoaderDeliversAndCancels)
{
    QStringList Files;
    for (int I = 0; I < 6; ++I)
        Files << Write(QStringLiteral("p%1.jpg").arg(I), PlainJPEG(320, 240));
    Files << Write(QStringLiteral("bad.jpg"), "no picture here");
    TThumbnailLoader Loader;
    Loader.SetShownSide(20);  // delivered to fit 20 pixels, cached as made (40 x 30 by a 1/8 decode)
    std::vector<int> Ready, Failed;
    std::vector<QSize> Sizes;
    QObject::connect(&Loader, &TThumbnailLoader::ThumbnailReady, [&](int I, const QImage& Image) {
        Ready.push_back(I);
        Sizes.push_back(Image.size());
    });
    QObject::connect(&Loader, &TThumbnailLoader::ThumbnailFailed, [&](int I, const QString&) { Failed.push_back(I); });
    Loader.SetFiles(Files);
    Loader.RequestUrgent(5, 9);
    Loader.RequestAll();
    Loader.RequestAll();  // asked twice, made once
    ASSERT_TRUE(RunEventsUntil([&] { return Ready.size() + Failed.size() == size_t(Files.size()); }, 10000));
    RunEventsFor(50);
    EXPECT_EQ(Ready.size(), 6u);
    EXPECT_EQ(Sizes, std::vector<QSize>(6, QSize(20, 15)));
    EXPECT_EQ(Failed, std::vector<int>{6});
    EXPECT_TRUE(HasFailEntry(*ThumbnailKeyOfFile(Files[6])));
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(ReadCachedThumbnail(*ThumbnailKeyOfFile(Files[I]), TThumbnailSize::Normal).size(), QSize(40, 30)) << I;

    // A picture changed since: its stale entry is made again, with the new
    // modification time.
    const QDateTime Later = QFileInfo(Files[0]).lastModified().addSecs(120);
    {
        QFile Changed(Files[0]);
        ASSERT_TRUE(Changed.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Changed.setFileTime(Later, QFileDevice::FileModificationTime));
    }
    Ready.clear();
    Loader.SetFiles({Files[0]});
    Loader.RequestAll();
    ASSERT_TRUE(RunEventsUntil([&] { return !Ready.empty(); }, 10000));
    const QImage Remade(ThumbnailPath(*ThumbnailKeyOfFile(Files[0]), TThumbnailSize::Normal));
    EXPECT_EQ(Remade.text("Thumb::MTime"), QString::number(Later.toSecsSinceEpoch()));

    Ready.clear();
    Loader.SetFiles(Files);
    Loader.RequestAll();
    Loader.SetFiles({Files[0]});
    Loader.Pool().waitForDone();
    RunEventsFor(50);
    EXPECT_TRUE(Ready.empty()) << "work of a list left behind is never delivered";
}
