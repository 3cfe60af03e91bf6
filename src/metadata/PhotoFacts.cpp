/*
 * Extracts camera, exposure, location, caption and keyword facts from a picture file, or from a
 * bare TIFF-headed Exif block, into a TPhotoFacts. FromExif sets its fields from Exif first.
 * FromXmpAndIptc then fills only the lens, date, make and model that Exif left empty, and sets the
 * title and keywords from IPTC, falling back to XMP. Every Exiv2 call runs in RunExiv2, so an
 * exception becomes an entry in Warnings and fields set before it are kept. ReadPhotoFacts opens
 * the file and reads its metadata in one step and extracts the facts in a second.
 */
#include "metadata/PhotoFacts.h"

#include "metadata/MetadataBoundary.h"

#include <QFile>
#include <exiv2/exiv2.hpp>

namespace pictora {

bool TPhotoFacts::Empty() const
{
    // Warnings are not checked, so facts that hold only warnings still count as empty.
    return Make.isEmpty() && Model.isEmpty() && Lens.isEmpty() && DateTaken.isEmpty() && ExposureTime.isEmpty() &&
           FNumber.isEmpty() && ISO.isEmpty() && FocalLength.isEmpty() && !Latitude && !Longitude && Title.isEmpty() &&
           Keywords.isEmpty();
}

namespace {

// fromUtf8 on c_str stops at the first NUL inside the value.
QString Trimmed(const std::string& S) { return QString::fromUtf8(S.c_str()).trimmed(); }

// The value of the first key found, as text ("" when none).
QString ExifText(const Exiv2::ExifData& Exif, std::initializer_list<const char*> Keys)
{
    // Keys are tried in the given order; a key present with no components is skipped like an
    // absent one.
    for (const char* Key : Keys) {
        const auto It = Exif.findKey(Exiv2::ExifKey(Key));
        if (It != Exif.end() && It->count() > 0)
            return Trimmed(It->toString());
    }
    return {};
}

// A rational as a short decimal ("2.8", "4.25").
QString Decimal(const Exiv2::ExifData& Exif, const char* Key)
{
    const auto It = Exif.findKey(Exiv2::ExifKey(Key));
    if (It == Exif.end() || It->count() == 0)
        return {};
    const Exiv2::Rational R = It->toRational(0);
    // A zero denominator gives no text rather than an infinity.
    if (R.second == 0)
        return {};
    // Four significant digits: 28/10 gives "2.8" and 17/4 gives "4.25".
    return QString::number(double(R.first) / R.second, 'g', 4);
}

// "1/125" for short exposures, "2" or "0.5" otherwise.
QString Exposure(const Exiv2::ExifData& Exif)
{
    const auto It = Exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
    if (It == Exif.end() || It->count() == 0)
        return {};
    const Exiv2::Rational R = It->toRational(0);
    if (R.first <= 0 || R.second <= 0)
        return {};
    // Example: 10/1250 divides evenly, so it gives "1/125". For 3/1000, 1000 % 3 is 1, so it falls
    // through to "0.003".
    if (R.first < R.second && R.second % R.first == 0)
        return QStringLiteral("1/%1").arg(R.second / R.first);
    return QString::number(double(R.first) / R.second, 'g', 4);
}

// Degrees from the three rationals and the hemisphere letter.
std::optional<double> Coordinate(const Exiv2::ExifData& Exif, const char* Key, const char* RefKey, char Negative)
{
    const auto It = Exif.findKey(Exiv2::ExifKey(Key));
    // Fewer than three rationals (degrees, minutes, seconds) gives no coordinate.
    if (It == Exif.end() || It->count() < 3)
        return std::nullopt;
    double Degrees = 0, Scale = 1;
    // Scale runs 1, 60, 3600: 48/1, 51/1 and 30/1 give 48 + 0.85 + 0.008333 = 48.858333.
    for (long I = 0; I < 3; ++I, Scale *= 60) {
        const Exiv2::Rational R = It->toRational(I);
        if (R.second == 0)
            return std::nullopt;
        Degrees += double(R.first) / R.second / Scale;
    }
    const QString Ref = ExifText(Exif, {RefKey});
    // A missing or other reference letter leaves the value positive.
    return Ref.startsWith(QLatin1Char(Negative)) ? -Degrees : Degrees;
}

void FromExif(const Exiv2::ExifData& Exif, TPhotoFacts& F)
{
    F.Make = ExifText(Exif, {"Exif.Image.Make"});
    F.Model = ExifText(Exif, {"Exif.Image.Model"});
    F.Lens = ExifText(Exif, {"Exif.Photo.LensModel"});
    // The first of these date keys that is present wins.
    F.DateTaken = ExifText(Exif, {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTimeOriginal", "Exif.Image.DateTime"});
    F.ExposureTime = Exposure(Exif);
    F.FNumber = Decimal(Exif, "Exif.Photo.FNumber");
    F.ISO = ExifText(Exif, {"Exif.Photo.ISOSpeedRatings"});
    F.FocalLength = Decimal(Exif, "Exif.Photo.FocalLength");
    F.Latitude = Coordinate(Exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S');
    F.Longitude = Coordinate(Exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W');
}

// XMP and IPTC fill what Exif left empty.
void FromXmpAndIptc(const Exiv2::XmpData& Xmp, const Exiv2::IptcData& Iptc, TPhotoFacts& F)
{
    // Takes a key's whole value as text, or empty when the key is absent.
    const auto Xmp1 = [&](const char* Key) -> QString {
        const auto It = Xmp.findKey(Exiv2::XmpKey(Key));
        return It != Xmp.end() ? Trimmed(It->toString()) : QString();
    };
    if (F.Lens.isEmpty())
        F.Lens = Xmp1("Xmp.aux.Lens");
    if (F.DateTaken.isEmpty())
        F.DateTaken = Xmp1("Xmp.exif.DateTimeOriginal");
    if (F.Make.isEmpty())
        F.Make = Xmp1("Xmp.tiff.Make");
    if (F.Model.isEmpty())
        F.Model = Xmp1("Xmp.tiff.Model");
    const auto Caption = Iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
    // The title is always replaced here, so a value set before this call does not survive.
    F.Title = Caption != Iptc.end() ? Trimmed(Caption->toString()) : QString();
    if (F.Title.isEmpty()) {
        F.Title = Xmp1("Xmp.dc.description");
        // A language-alternative value prints with its qualifier first. Example: 'lang="x-default"
        // Sunset' becomes "Sunset".
        if (F.Title.startsWith(QLatin1String("lang=")))
            F.Title = F.Title.section(u' ', 1);
    }
    // IPTC repeats the keywords tag, one word each; XMP holds them in a bag.
    for (const Exiv2::Iptcdatum& D : Iptc)
        if (D.key() == "Iptc.Application2.Keywords")
            F.Keywords << Trimmed(D.toString());
    // dc:subject is read only when IPTC gave no keywords; each bag item is taken by index.
    if (const auto Subject = Xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject")); F.Keywords.isEmpty() && Subject != Xmp.end())
        for (long I = 0; I < Subject->count(); ++I)
            F.Keywords << Trimmed(Subject->toString(I));
    // Empty entries from either source are dropped only after both have been read.
    F.Keywords.removeAll(QString());
}

}  // namespace

TPhotoFacts ReadPhotoFacts(const QString& FileName)
{
    TPhotoFacts F;
    QFile File(FileName);
    // A file that cannot be opened gives empty facts and no warning.
    if (!File.open(QIODevice::ReadOnly))
        return F;
    const QByteArray Data = File.readAll();
    std::unique_ptr<Exiv2::Image> Image;
    const QString Opened = RunExiv2("the metadata cannot be read", [&] {
        if (Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(Data.constData()), long(Data.size())) ==
            Exiv2::ImageType::none)
            return;
        Image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(Data.constData()), long(Data.size()));
        Image->readMetadata();
    });
    if (!Opened.isEmpty())
        F.Warnings << Opened;
    // Image stays null when open threw or the type was unknown. A readMetadata failure leaves it
    // set, so extraction still runs on whatever was read.
    if (!Image)
        return F;
    const QString Read = RunExiv2("the metadata is damaged", [&] {
        FromExif(Image->exifData(), F);
        FromXmpAndIptc(Image->xmpData(), Image->iptcData(), F);
    });
    if (!Read.isEmpty())
        F.Warnings << Read;
    return F;
}

TPhotoFacts ReadExifFacts(const QByteArray& Tiff)
{
    TPhotoFacts F;
    // Empty bytes skip Exiv2 entirely and give no warning.
    if (Tiff.isEmpty())
        return F;
    const QString Read = RunExiv2("the Exif data is damaged", [&] {
        Exiv2::ExifData Exif;
        // The bytes must start at the TIFF header, without the six-byte APP1 header that
        // OutputExif's payloads carry.
        Exiv2::ExifParser::decode(Exif, reinterpret_cast<const Exiv2::byte*>(Tiff.constData()), uint32_t(Tiff.size()));
        FromExif(Exif, F);
    });
    if (!Read.isEmpty())
        F.Warnings << Read;
    return F;
}

}  // namespace pictora
