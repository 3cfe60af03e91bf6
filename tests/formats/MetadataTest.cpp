// Photo metadata through Exiv2: the facts "pictora info" shows, from JPEG
// files and from HEIC Exif blocks, and the Exif block and XMP packet written
// into outputs of every format that holds them (round trips through Exiv2
// itself); damaged blocks become warnings.
#include "CameraExif.h"
#include "FormatFiles.h"

#include "control/LosslessTurn.h"
#include "control/PictoraImage.h"
#include "heif/HEIFDecoder.h"
#include "jpeg/ExifOrientation.h"
#include "jpeg/ExifThumbnail.h"
#include "jpeg/JPEGTestUtil.h"
#include "metadata/ExifOutput.h"
#include "metadata/PhotoFacts.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTransform>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace pictora;
using formatstest::CameraTiff;
using formatstest::ExifPayload;

namespace {

void ExpectCameraFacts(const TPhotoFacts& F)
{
    EXPECT_TRUE(F.Warnings.isEmpty()) << F.Warnings.join(u';').toStdString();
    EXPECT_EQ(F.Make, QStringLiteral("Fictive"));
    EXPECT_EQ(F.Model, QStringLiteral("Fictive Z9"));
    EXPECT_EQ(F.Lens, QStringLiteral("24-70mm F2.8"));
    EXPECT_EQ(F.DateTaken, QStringLiteral("2024:05:01 14:03:22"));
    EXPECT_EQ(F.ExposureTime, QStringLiteral("1/125"));
    EXPECT_EQ(F.FNumber, QStringLiteral("2.8"));
    EXPECT_EQ(F.ISO, QStringLiteral("200"));
    EXPECT_EQ(F.FocalLength, QStringLiteral("4.2"));
    ASSERT_TRUE(F.Latitude && F.Longitude);
    EXPECT_NEAR(*F.Latitude, -(33 + 52 / 60.0 + 30 / 3600.0), 1e-9);
    EXPECT_NEAR(*F.Longitude, 151 + 12 / 60.0 + 36 / 3600.0, 1e-9);
}

Exiv2::ExifData Decode(const QByteArray& Payload)
{
    Exiv2::ExifData Exif;
    Exiv2::ExifParser::decode(Exif, reinterpret_cast<const Exiv2::byte*>(Payload.constData() + 6),
                              uint32_t(Payload.size() - 6));
    return Exif;
}

}  // namespace

// The same facts from a JPEG file's APP1 block and from a HEIC file's Exif
// item.
TEST(Metadata, FactsFromJPEGAndHEIC)
{
    QTemporaryDir Dir;
    const QString Jpeg = Dir.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(
        Jpeg, jpegtest::WithExif(jpegtest::MakeJPEG(jpegtest::PhotoPattern(40, 30, 3)), ExifPayload(CameraTiff()))));
    {
        SCOPED_TRACE("JPEG");
        ExpectCameraFacts(ReadPhotoFacts(Jpeg));
    }
    // IPTC's caption and keywords (a repeated tag), as photo agencies write them.
    {
        auto Image = Exiv2::ImageFactory::open(Jpeg.toStdString());
        Image->readMetadata();
        Exiv2::IptcData Iptc;
        Iptc["Iptc.Application2.Caption"] = "Harbour at dusk";
        for (const char* Word : {"harbour", "boats"}) {
            Exiv2::StringValue Value(Word);
            Iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &Value);
        }
        Image->setIptcData(Iptc);
        Image->writeMetadata();
        const TPhotoFacts F = ReadPhotoFacts(Jpeg);
        EXPECT_EQ(F.Title, QStringLiteral("Harbour at dusk"));
        EXPECT_EQ(F.Keywords, QStringList({"harbour", "boats"}));
    }
    const QByteArray Heic =
        formatstest::EncodeHEIF(formatstest::QuadrantPicture(false), "heic", 8, 1, 50, CameraTiff(), 16);
    ASSERT_FALSE(Heic.isEmpty());
    {
        SCOPED_TRACE("HEIC");
        ExpectCameraFacts(ReadExifFacts(HEIFExifBlock(Heic)));
    }
    // The file's own thumbnail item, for browsing.
    const QImage Thumb = DecodeHEIFThumbnail(Heic);
    EXPECT_EQ(std::max(Thumb.width(), Thumb.height()), 16);
    EXPECT_TRUE(DecodeHEIFThumbnail(formatstest::EncodeHEIF(formatstest::QuadrantPicture(false), "heic", 8, 1)).isNull());
}

// The output's block, read back by Exiv2: of the written size, the input's
// thumbnail replaced by the output's (asked for only when there was one, left
// out when the block would outgrow a JPEG segment), every other tag (the
// orientation too: OutputMetadata decides it) and the byte order kept.
TEST(Metadata, OutputExifRoundTrip)
{
    const QByteArray Thumb = jpegtest::MakeJPEG(jpegtest::PhotoPattern(30, 20, 3));
    const QByteArray Out = OutputExif(ExifPayload(CameraTiff()), {300, 200, [&] { return Thumb; }});
    ASSERT_TRUE(Out.startsWith(QByteArray("Exif\0\0MM", 8)));
    Exiv2::ExifData Exif = Decode(Out);
    EXPECT_EQ(Exif["Exif.Image.Orientation"].toLong(), 6);
    EXPECT_EQ(Exif["Exif.Photo.PixelXDimension"].toLong(), 300);
    EXPECT_EQ(Exif["Exif.Photo.PixelYDimension"].toLong(), 200);
    const Exiv2::DataBuf Written = Exiv2::ExifThumbC(Exif).copy();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Written.pData_), Written.size_), Thumb);
    EXPECT_EQ(Exif["Exif.Image.Model"].toString(), "Fictive Z9");
    EXPECT_EQ(Exif["Exif.Photo.FNumber"].toRational(), Exiv2::Rational(28, 10));

    // A block too large for a thumbnail beside it keeps its tags without one.
    // (Filled to just under the limit with the camera's small thumbnail.)
    const auto Encoded = [](const Exiv2::ExifData& Tags) {
        Exiv2::Blob Blob;
        Exiv2::ExifParser::encode(Blob, Exiv2::littleEndian, Tags);
        return ExifPayload(QByteArray(reinterpret_cast<const char*>(Blob.data()), qsizetype(Blob.size())));
    };
    Exiv2::ExifData Big = Decode(ExifPayload(CameraTiff()));
    Big["Exif.Photo.UserComment"] = "charset=Ascii " + std::string(size_t(MaxExifPayload - Encoded(Big).size() - 64), 'x');
    const QByteArray LargerThumb = jpegtest::MakeJPEG(jpegtest::PhotoPattern(120, 90, 3));
    const QByteArray BigOut = OutputExif(Encoded(Big), {300, 200, [&] { return LargerThumb; }});
    ASSERT_GT(BigOut.size(), MaxExifPayload - 1000);
    EXPECT_LE(BigOut.size(), MaxExifPayload);
    Exif = Decode(BigOut);
    EXPECT_EQ(Exiv2::ExifThumbC(Exif).copy().size_, 0);
    EXPECT_EQ(Exif["Exif.Photo.PixelXDimension"].toLong(), 300);

    // No thumbnail in, none made.
    Exiv2::ExifData Bare = Decode(ExifPayload(CameraTiff()));
    Exiv2::ExifThumb(Bare).erase();
    const QByteArray BareOut =
        OutputExif(Encoded(Bare), {300, 200, [] { ADD_FAILURE() << "thumbnail made"; return QByteArray(); }});
    EXPECT_EQ(Exiv2::ExifThumbC(Decode(BareOut)).copy().size_, 0);
}

namespace {

// An XMP packet as photo tools write it: the size and orientation fields of
// the camera's picture, and a creator that must survive.
const char CameraXmp[] =
    R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">)"
    R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="")"
    R"( xmlns:tiff="http://ns.adobe.com/tiff/1.0/" xmlns:exif="http://ns.adobe.com/exif/1.0/")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/" tiff:ImageWidth="6000" tiff:ImageLength="4000")"
    R"( tiff:Orientation="6" exif:PixelXDimension="6000" exif:PixelYDimension="4000">)"
    R"(<dc:creator><rdf:Seq><rdf:li>Ann Fictive</rdf:li></rdf:Seq></dc:creator>)"
    R"(<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>dusk</rdf:li></rdf:Bag></dc:subject>)"
    R"(</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";

// A camera photo: 320 x 240 stored sideways (orientation 6) with the
// camera's Exif block (a thumbnail, a stale 6000 x 4000) and Xmp.
QByteArray CameraJPEG(const QByteArray& Exif, const QByteArray& Xmp)
{
    const QByteArray Plain = jpegtest::MakeJPEG(jpegtest::PhotoPattern(320, 240, 3));
    return jpegtest::WithExif(jpegtest::WithSegmentAfterSOI(Plain, 0xE1, XmpPayloadOf(Xmp)), Exif);
}

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The metadata of a written file as Exiv2 reads it; a HEIF file's Exif item
// through the HEIF loader.
struct TWritten {
    Exiv2::ExifData Exif;
    Exiv2::XmpData Xmp;
};

TWritten ReadBack(const QString& Path, bool Heif)
{
    Exiv2::enableBMFF(true);
    const QByteArray Data = ReadAll(Path);
    TWritten W;
    auto Image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(Data.constData()), long(Data.size()));
    Image->readMetadata();
    W.Xmp = Image->xmpData();
    if (!Heif) {
        W.Exif = Image->exifData();
        return W;
    }
    const QByteArray Tiff = HEIFExifBlock(Data);
    if (!Tiff.isEmpty())
        W.Exif = Decode(ExifPayload(Tiff));
    return W;
}

QString XmpText(const Exiv2::XmpData& Xmp, const char* Key)
{
    const auto It = Xmp.findKey(Exiv2::XmpKey(Key));
    return It == Xmp.end() ? QString() : QString::fromStdString(It->toString());
}

}  // namespace

// A camera photo turned upright and saved in every format that holds
// metadata: orientation 1, the output's pixel size in Exif and in XMP's size
// fields, a thumbnail of the output (not in TIFF, whose IFD1 is a page), the
// other tags kept; --strip (KeepMetadata off) writes none of it.
TEST(Metadata, OutputsCarryMetadataMadeTrue)
{
    QTemporaryDir Dir;
    const QString Input = Dir.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(Input, CameraJPEG(ExifPayload(CameraTiff()), CameraXmp)));
    TPictoraImage Image;
    TLoadOptions Options;
    Options.AutoOrient = true;
    Image.Load(Input, Options);
    ASSERT_EQ(Image.Picture()->Width(), 240);

    const struct {
        const char* Ext;
        bool Thumbnail;
        bool Heif;
    } Cases[] = {
        {"jpg", true, false}, {"png", true, false},  {"webp", true, false},
        {"tiff", false, false}, {"heic", true, true}, {"avif", true, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Ext);
        const QString Kept = Dir.filePath(QStringLiteral("kept.") + QLatin1String(C.Ext));
        const QString Stripped = Dir.filePath(QStringLiteral("stripped.") + QLatin1String(C.Ext));
        EXPECT_TRUE(Image.Save(Kept, {85, true}).isEmpty());
        Image.Save(Stripped, {85, false});

        TWritten W = ReadBack(Kept, C.Heif);
        EXPECT_EQ(W.Exif["Exif.Image.Orientation"].toLong(), 1);
        EXPECT_EQ(W.Exif["Exif.Photo.PixelXDimension"].toLong(), 240);
        EXPECT_EQ(W.Exif["Exif.Photo.PixelYDimension"].toLong(), 320);
        EXPECT_EQ(W.Exif["Exif.Image.Model"].toString(), "Fictive Z9");
        const Exiv2::DataBuf Thumb = Exiv2::ExifThumbC(W.Exif).copy();
        const QImage Small = QImage::fromData(Thumb.pData_, int(Thumb.size_), "JPEG");
        EXPECT_EQ(Small.size(), C.Thumbnail ? QSize(120, 160) : QSize(0, 0));
        EXPECT_EQ(XmpText(W.Xmp, "Xmp.tiff.ImageWidth"), "240");
        EXPECT_EQ(XmpText(W.Xmp, "Xmp.tiff.ImageLength"), "320");
        EXPECT_EQ(XmpText(W.Xmp, "Xmp.exif.PixelXDimension"), "240");
        EXPECT_EQ(XmpText(W.Xmp, "Xmp.exif.PixelYDimension"), "320");
        EXPECT_EQ(XmpText(W.Xmp, "Xmp.tiff.Orientation"), "1");
        EXPECT_EQ(XmpText(W.Xmp, "Xmp.dc.creator"), "Ann Fictive");
        if (!C.Heif)
            EXPECT_EQ(ReadPhotoFacts(Kept).Keywords, QStringList({"harbour", "dusk"}));

        // (A TIFF's own tags read as Exif.Image ones.)
        const TWritten None = ReadBack(Stripped, C.Heif);
        EXPECT_EQ(None.Exif.findKey(Exiv2::ExifKey("Exif.Image.Model")), None.Exif.end());
        EXPECT_EQ(None.Exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")), None.Exif.end());
        EXPECT_TRUE(None.Xmp.empty());

        // The pixels are the picture's, whatever went in beside them.
        TPictoraImage Back;
        Back.Load(Kept, {});
        EXPECT_EQ(QSize(Back.Picture()->Width(), Back.Picture()->Height()), QSize(240, 320));
    }

    // A phone's HEIC: turned by its irot box, its Exif saying the same turn.
    // Its outputs keep the camera's tags, upright and of their own size.
    const QString Phone = Dir.filePath(QStringLiteral("phone.heic"));
    ASSERT_TRUE(formatstest::WriteFile(
        Phone, formatstest::EncodeHEIF(formatstest::QuadrantPicture(false), "heic", 8, 6, 50, CameraTiff())));
    Image.Load(Phone, {});
    ASSERT_EQ(Image.Picture()->Width(), 48);
    const QString FromPhone = Dir.filePath(QStringLiteral("phone.jpg"));
    Image.Save(FromPhone, {});
    TWritten W = ReadBack(FromPhone, false);
    EXPECT_EQ(W.Exif["Exif.Image.Orientation"].toLong(), 1);
    EXPECT_EQ(W.Exif["Exif.Photo.PixelXDimension"].toLong(), 48);
    EXPECT_EQ(W.Exif["Exif.Image.Model"].toString(), "Fictive Z9");
}

// A transparent output's thumbnail is a plain JPEG of it: its transparent
// part over white, the rest the picture's own (within the rounding of
// scaling straight rather than opaque colour, and of JPEG).
TEST(Metadata, TransparentOutputsThumbnailIsOverWhite)
{
    QTemporaryDir Dir;
    const QString Input = Dir.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(Input, CameraJPEG(ExifPayload(CameraTiff()), CameraXmp)));
    TPictoraImage Image;
    Image.Load(Input, {});
    const auto Thumbnail = [&](const QString& Name) {
        const QString Output = Dir.filePath(Name);
        EXPECT_TRUE(Image.Save(Output, {}).isEmpty());
        const Exiv2::DataBuf Thumb = Exiv2::ExifThumbC(ReadBack(Output, false).Exif).copy();
        return QImage::fromData(Thumb.pData_, int(Thumb.size_), "JPEG");
    };
    const QImage Opaque = Thumbnail(QStringLiteral("opaque.png"));
    TBitmap& Bitmap = *Image.Bitmap();
    QImage Plane(Bitmap.Width(), Bitmap.Height(), QImage::Format_Alpha8);
    Plane.fill(255);
    for (int Y = 0; Y < Plane.height(); ++Y)
        std::fill_n(Plane.scanLine(Y) + Plane.width() / 2, Plane.width() - Plane.width() / 2, uchar(0));
    Bitmap.SetAlphaPlane(Plane);
    const QImage Small = Thumbnail(QStringLiteral("transparent.png"));
    ASSERT_EQ(Small.size(), QSize(160, 120));
    for (int Y = 0; Y < 120; Y += 7) {
        SCOPED_TRACE(Y);
        const QRgb Left = Small.pixel(4, Y), Kept = Opaque.pixel(4, Y);
        EXPECT_LE(std::max({std::abs(qRed(Left) - qRed(Kept)), std::abs(qGreen(Left) - qGreen(Kept)),
                            std::abs(qBlue(Left) - qBlue(Kept))}),
                  8);
        const QRgb Right = Small.pixel(150, Y);
        EXPECT_GE(std::min({qRed(Right), qGreen(Right), qBlue(Right)}), 250);
    }
}

// Writing the blocks into a file leaves its picture alone: the same pixels
// and alpha decode from it, and the blocks read back.
TEST(Metadata, WrittenBlocksLeaveThePixels)
{
    const QByteArray Exif = OutputExif(ExifPayload(CameraTiff()), {64, 48, {}});
    const QImage Picture = formatstest::QuadrantPicture(true);
    QByteArray LossyWebP;  // VP8 with an ALPH chunk, as outputs are written
    QBuffer Buffer(&LossyWebP);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "webp");
    Writer.setQuality(80);
    ASSERT_TRUE(Writer.write(Picture));
    const std::pair<const char*, QByteArray> Files[] = {{"png", formatstest::EncodeQt(Picture, "png", 8, 1)},
                                                        {"lossless webp", formatstest::EncodeQt(Picture, "webp", 8, 1)},
                                                        {"lossy webp", LossyWebP},
                                                        {"tiff", formatstest::EncodeQt(Picture, "tiff", 8, 1)}};
    for (const auto& [Name, Plain] : Files) {
        SCOPED_TRACE(Name);
        QString Warning;
        const QByteArray With = WithFileMetadata(Plain, Exif, CameraXmp, &Warning);
        EXPECT_TRUE(Warning.isEmpty()) << Warning.toStdString();
        const QImage Before = QImage::fromData(Plain), After = QImage::fromData(With);
        ASSERT_FALSE(After.isNull());
        EXPECT_TRUE(After.hasAlphaChannel());
        EXPECT_EQ(After.convertToFormat(QImage::Format_ARGB32), Before.convertToFormat(QImage::Format_ARGB32));
        auto Image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(With.constData()), long(With.size()));
        Image->readMetadata();
        EXPECT_EQ(Image->exifData()["Exif.Image.Model"].toString(), "Fictive Z9");
        EXPECT_EQ(XmpText(Image->xmpData(), "Xmp.dc.creator"), "Ann Fictive");
    }
    // Formats without metadata come back as they were.
    const QByteArray Bmp = formatstest::EncodeQt(formatstest::QuadrantPicture(false), "bmp", 8, 1);
    EXPECT_EQ(WithFileMetadata(Bmp, Exif, CameraXmp), Bmp);
}

// Damaged blocks: a warning, never an exception, and the picture's file
// still reads; a block that cannot be rewritten is left out.
TEST(Metadata, DamagedBlocksBecomeWarnings)
{
    QByteArray Tiff = CameraTiff();
    QByteArray Broken = Tiff.left(40);
    Broken.append(QByteArray(64, '\xFF'));
    QString Warning;
    EXPECT_TRUE(OutputExif(ExifPayload(Broken.left(5)), {10, 10, {}}, &Warning).isEmpty());
    EXPECT_FALSE(Warning.isEmpty());
    EXPECT_NO_THROW(ReadExifFacts(Broken));
    EXPECT_NO_THROW(ReadExifFacts(QByteArray("II*\0\xFF\xFF\xFF\x7F", 8)));
    QTemporaryDir Dir;
    const QString Jpeg = Dir.filePath(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(
        Jpeg, jpegtest::WithExif(jpegtest::MakeJPEG(jpegtest::PhotoPattern(40, 30, 3)), ExifPayload(Broken))));
    EXPECT_NO_THROW(ReadPhotoFacts(Jpeg));
    EXPECT_TRUE(ReadPhotoFacts(Dir.filePath(QStringLiteral("missing.jpg"))).Empty());

    // The save path: damaged blocks are left out with a warning each, and
    // the picture is written.
    const QString Input = Dir.filePath(QStringLiteral("damaged.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(Input, CameraJPEG(ExifPayload(Broken.left(5)), "<x:xmpmeta>broken")));
    TPictoraImage Image;
    Image.Load(Input, {});
    for (const char* Ext : {"jpg", "png"}) {
        SCOPED_TRACE(Ext);
        const QString Output = Dir.filePath(QStringLiteral("saved.") + QLatin1String(Ext));
        QStringList Warnings;
        ASSERT_NO_THROW(Warnings = Image.Save(Output, {}));
        EXPECT_EQ(Warnings.size(), 2) << Warnings.join(u';').toStdString();
        TPictoraImage Back;
        Back.Load(Output, {});
        EXPECT_EQ(Back.Picture()->Width(), 320);
        EXPECT_TRUE(ReadPhotoFacts(Output).Empty());
    }
}

namespace {

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const QImage& A, const QImage& B)
{
    const QImage P = A.convertToFormat(QImage::Format_RGB32), Q = B.convertToFormat(QImage::Format_RGB32);
    int Largest = 0;
    for (int Y = 0; Y < P.height(); ++Y)
        for (int X = 0; X < P.width(); ++X) {
            const QRgb U = P.pixel(X, Y), V = Q.pixel(X, Y);
            Largest = std::max({Largest, std::abs(qRed(U) - qRed(V)), std::abs(qGreen(U) - qGreen(V)),
                                std::abs(qBlue(U) - qBlue(V))});
        }
    return Largest;
}

}  // namespace

// A lossless turn's output describes itself: orientation 1, the turned pixel
// size in Exif and XMP, the other tags kept, and the Exif thumbnail turned
// with the picture (its pixels the input thumbnail's turned) - or none when
// the input had none.
TEST(Metadata, LosslessTurnsMakeTheMetadataTrue)
{
    const QSize ThumbSize(32, 16);  // whole blocks of 4:2:0, so it turns exactly
    const struct {
        const char* Name;
        int Transform;
        QTransform Oracle;
    } Cases[] = {{"rotate-left", 8, QTransform().rotate(-90)},
                 {"rotate-right", 6, QTransform().rotate(90)},
                 {"rotate-180", 3, QTransform().rotate(180)},
                 {"flip-horizontal", 2, QTransform::fromScale(-1, 1)},
                 {"flip-vertical", 4, QTransform::fromScale(1, -1)}};
    for (const bool WithThumbnail : {true, false}) {
        const QByteArray Exif = WithExifOrientation(ExifPayload(CameraTiff(WithThumbnail ? ThumbSize : QSize())), 1);
        const QByteArray Input = CameraJPEG(Exif, CameraXmp);
        const QImage InputThumb = QImage::fromData(ExifThumbnailJPEG(Exif));
        ASSERT_EQ(InputThumb.isNull(), !WithThumbnail);
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << C.Name << (WithThumbnail ? " with" : " without") << " a thumbnail");
            const TExifAndXmp Out = ExifAndXmpOf(TransformJPEGWithMetadata(Input, C.Transform, TEdgeBlocks::Refuse));
            const QSize Size = C.Transform >= 5 ? QSize(240, 320) : QSize(320, 240);
            Exiv2::ExifData Tags = Decode(Out.Exif);
            EXPECT_EQ(Tags["Exif.Image.Orientation"].toLong(), 1);
            EXPECT_EQ(Tags["Exif.Photo.PixelXDimension"].toLong(), Size.width());
            EXPECT_EQ(Tags["Exif.Photo.PixelYDimension"].toLong(), Size.height());
            EXPECT_EQ(Tags["Exif.Image.Model"].toString(), "Fictive Z9");
            Exiv2::XmpData Xmp;
            ASSERT_TRUE(IsXmpPayload(Out.Xmp));
            ASSERT_EQ(Exiv2::XmpParser::decode(Xmp, XmpPacketOf(Out.Xmp).toStdString()), 0);
            EXPECT_EQ(XmpText(Xmp, "Xmp.tiff.ImageWidth"), QString::number(Size.width()));
            EXPECT_EQ(XmpText(Xmp, "Xmp.exif.PixelYDimension"), QString::number(Size.height()));
            EXPECT_EQ(XmpText(Xmp, "Xmp.tiff.Orientation"), QStringLiteral("1"));
            EXPECT_EQ(XmpText(Xmp, "Xmp.dc.creator"), QStringLiteral("Ann Fictive"));
            const QImage Thumb = QImage::fromData(ExifThumbnailJPEG(Out.Exif));
            if (!WithThumbnail) {
                EXPECT_TRUE(Thumb.isNull());
                continue;
            }
            const QImage Expected = InputThumb.transformed(C.Oracle);
            if (Expected.size() == InputThumb.size())
                ASSERT_GT(LargestDifference(InputThumb, Expected), 16) << "an unturned thumbnail would pass";
            ASSERT_EQ(Thumb.size(), Expected.size());
            // Moved blocks decode as the input's moved, but for the rounding
            // of the decoder's chroma interpolation.
            EXPECT_LE(LargestDifference(Thumb, Expected), 4);
        }
    }
}
