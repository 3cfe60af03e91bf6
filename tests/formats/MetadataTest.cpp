// Photo metadata through Exiv2: the facts "pictora info" shows, from JPEG
// files and from HEIC Exif blocks, and the Exif block written into outputs
// (round trips through Exiv2 itself); damaged blocks become warnings.
#include "CameraExif.h"
#include "FormatFiles.h"

#include "heif/HEIFDecoder.h"
#include "jpeg/JPEGTestUtil.h"
#include "metadata/ExifOutput.h"
#include "metadata/PhotoFacts.h"

#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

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

// The output's block, read back by Exiv2: of the written size, without the
// input's thumbnail, every other tag (the orientation too: OutputMetadata
// decides it) and the byte order kept.
TEST(Metadata, OutputExifRoundTrip)
{
    const QByteArray Out = OutputExif(ExifPayload(CameraTiff()), 300, 200);
    ASSERT_TRUE(Out.startsWith(QByteArray("Exif\0\0MM", 8)));
    Exiv2::ExifData Exif = Decode(Out);
    EXPECT_EQ(Exif["Exif.Image.Orientation"].toLong(), 6);
    EXPECT_EQ(Exif["Exif.Photo.PixelXDimension"].toLong(), 300);
    EXPECT_EQ(Exif["Exif.Photo.PixelYDimension"].toLong(), 200);
    EXPECT_EQ(Exiv2::ExifThumbC(Exif).copy().size_, 0);
    EXPECT_EQ(Exif["Exif.Image.Model"].toString(), "Fictive Z9");
    EXPECT_EQ(Exif["Exif.Photo.FNumber"].toRational(), Exiv2::Rational(28, 10));
    // The input did have one.
    Exiv2::ExifData In = Decode(ExifPayload(CameraTiff()));
    EXPECT_GT(Exiv2::ExifThumbC(In).copy().size_, 0);
}

// Damaged blocks: a warning, never an exception, and the picture's file
// still reads; a block that cannot be rewritten is left out.
TEST(Metadata, DamagedBlocksBecomeWarnings)
{
    QByteArray Tiff = CameraTiff();
    QByteArray Broken = Tiff.left(40);
    Broken.append(QByteArray(64, '\xFF'));
    QString Warning;
    EXPECT_TRUE(OutputExif(ExifPayload(Broken.left(5)), 10, 10, &Warning).isEmpty());
    EXPECT_FALSE(Warning.isEmpty());
    EXPECT_NO_THROW(ReadExifFacts(Broken));
    EXPECT_NO_THROW(ReadExifFacts(QByteArray("II*\0\xFF\xFF\xFF\x7F", 8)));
    QTemporaryDir Dir;
    const QString Jpeg = Dir.filePath(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(
        Jpeg, jpegtest::WithExif(jpegtest::MakeJPEG(jpegtest::PhotoPattern(40, 30, 3)), ExifPayload(Broken))));
    EXPECT_NO_THROW(ReadPhotoFacts(Jpeg));
    EXPECT_TRUE(ReadPhotoFacts(Dir.filePath(QStringLiteral("missing.jpg"))).Empty());
}
