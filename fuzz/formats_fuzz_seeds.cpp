// Writes the starting corpora of heif_fuzz, icc_fuzz and exif_fuzz into
// CORPUS_DIR/heif_fuzz, .../icc_fuzz and .../exif_fuzz: HEIC and AVIF files
// from libheif's own encoders (8 and 10 bits, alpha, rotated, with Exif and
// a thumbnail), ICC profiles LittleCMS builds (matrix/curve, gray, Lab, and
// the profiles made from nclx code points), and Exif blocks Exiv2 writes.
//
//   formats_fuzz_seeds CORPUS_DIR

#include "FormatFiles.h"

#include "platform/ColorProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <cstdio>

namespace {

void Write(const QString& Dir, const QString& Name, const QByteArray& Data)
{
    QDir().mkpath(Dir);
    QFile F(Dir + u'/' + Name);
    if (!F.open(QIODevice::WriteOnly) || F.write(Data) != Data.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(F.fileName()));
}

QByteArray ExifTiff(int Orientation, Exiv2::ByteOrder Order)
{
    Exiv2::ExifData Exif;
    Exif["Exif.Image.Make"] = "Fictive";
    Exif["Exif.Image.Model"] = "Z9";
    Exif["Exif.Image.Orientation"] = uint16_t(Orientation);
    Exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60);
    Exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
    Exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    Exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue Lat;
    Lat.read("48/1 51/1 30/1");
    Exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &Lat);
    Exiv2::Blob Blob;
    Exiv2::ExifParser::encode(Blob, Order, Exif);
    return QByteArray(reinterpret_cast<const char*>(Blob.data()), qsizetype(Blob.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: formats_fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    const QString Root = QString::fromLocal8Bit(argv[1]);
    using namespace formatstest;
    const QString Heif = Root + QStringLiteral("/heif_fuzz");
    const QByteArray Exif = ExifTiff(6, Exiv2::bigEndian);
    Write(Heif, QStringLiteral("plain.heic"), EncodeHEIF(QuadrantPicture(false), "heic", 8, 1, 30));
    Write(Heif, QStringLiteral("alpha-rot.heic"), EncodeHEIF(QuadrantPicture(true), "heic", 8, 6, 30, Exif, 16));
    Write(Heif, QStringLiteral("deep.heic"), EncodeHEIF(QuadrantPicture(false), "heic", 10, 3, 30));
    Write(Heif, QStringLiteral("mirror.heic"), EncodeHEIF(QuadrantPicture(false), "heic", 8, 5, 30));
    Write(Heif, QStringLiteral("plain.avif"), EncodeHEIF(QuadrantPicture(false), "avif", 8, 1, 30));
    Write(Heif, QStringLiteral("alpha.avif"), EncodeHEIF(QuadrantPicture(true), "avif", 8, 8, 30, Exif, 16));

    const QString Icc = Root + QStringLiteral("/icc_fuzz");
    Write(Icc, QStringLiteral("srgb.icc"), SaveProfile(TProfile(cmsCreate_sRGBProfile()).get()));
    Write(Icc, QStringLiteral("lab4.icc"), SaveProfile(TProfile(cmsCreateLab4Profile(nullptr)).get()));
    Write(Icc, QStringLiteral("lab2.icc"), SaveProfile(TProfile(cmsCreateLab2Profile(nullptr)).get()));
    cmsToneCurve* Gamma = cmsBuildGamma(nullptr, 2.2);
    Write(Icc, QStringLiteral("gray.icc"), SaveProfile(TProfile(cmsCreateGrayProfile(cmsD50_xyY(), Gamma)).get()));
    cmsFreeToneCurve(Gamma);
    // A description that declares 16 million records in a few bytes: the
    // library would zero 200 MB for it but for our cap on one block.
    QByteArray Huge = SaveProfile(TProfile(cmsCreate_sRGBProfile()).get());
    if (const qsizetype At = Huge.indexOf("mluc"); At >= 0 && At + 12 <= Huge.size())
        Huge.replace(At + 8, 4, QByteArray::fromHex("01000001"));
    Write(Icc, QStringLiteral("huge-description.icc"), Huge);
    Write(Icc, QStringLiteral("p3.icc"), pictora::IccProfileForCodePoints(12, 13));
    Write(Icc, QStringLiteral("bt2020.icc"), pictora::IccProfileForCodePoints(9, 14));

    const QString ExifDir = Root + QStringLiteral("/exif_fuzz");
    Write(ExifDir, QStringLiteral("mm.tiff"), Exif);
    Write(ExifDir, QStringLiteral("ii.tiff"), ExifTiff(1, Exiv2::littleEndian));
    return 0;
}
