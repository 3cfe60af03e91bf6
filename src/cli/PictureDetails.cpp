/*
 * Collects the details pictora info lists for a picture, in the order they are appended. HEIF and
 * AVIF files are read whole and parsed by the library's header reader and Exif reader. Other
 * formats go through a Qt image reader for alpha and frame count, then through ReadPhotoFacts for
 * metadata. AddFacts turns the metadata into details on both paths.
 */
#include "cli/PictureDetails.h"

#include "heif/HEIFDecoder.h"
#include "metadata/PhotoFacts.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QImageReader>
#include <QJsonArray>

namespace pictora::cli {

namespace {

void AddFacts(const TPhotoFacts& F, QList<TPictureDetail>& Details)
{
    const auto Add = [&](const char* Label, const char* Key, const QString& Value, const QString& Text) {
        // Empty values give no detail, so a photo without a lens has no lens line.
        if (!Value.isEmpty())
            Details.append({QLatin1String(Label), QLatin1String(Key), Value, Text});
    };
    // Make "NIKON" and model "D750" give "NIKON D750". Model "Canon EOS R5" already starts with
    // make "Canon", so it is used alone, as is any model with an empty make.
    const QString Camera = (F.Model.startsWith(F.Make) ? F.Model : (F.Make + u' ' + F.Model)).trimmed();
    Add("camera", "camera", Camera, Camera);
    Add("lens", "lens", F.Lens, F.Lens);
    Add("taken", "date_taken", F.DateTaken, F.DateTaken);
    Add("exposure", "exposure_time", F.ExposureTime, F.ExposureTime + QStringLiteral(" s"));
    Add("f-number", "f_number", F.FNumber, QStringLiteral("f/") + F.FNumber);
    Add("ISO", "iso", F.ISO, F.ISO);
    Add("focal length", "focal_length", F.FocalLength, F.FocalLength + QStringLiteral(" mm"));
    // One text line shows both coordinates, e.g. "48.858400, 2.294500"; the longitude's empty
    // label keeps it to its JSON key.
    if (F.Latitude && F.Longitude) {
        Details.append({QStringLiteral("GPS"), QStringLiteral("latitude"), *F.Latitude,
                        QStringLiteral("%1, %2").arg(*F.Latitude, 0, 'f', 6).arg(*F.Longitude, 0, 'f', 6)});
        Details.append({QString(), QStringLiteral("longitude"), *F.Longitude, QString()});
    }
    Add("title", "title", F.Title, F.Title);
    if (!F.Keywords.isEmpty())
        Details.append({QStringLiteral("keywords"), QStringLiteral("keywords"), QJsonArray::fromStringList(F.Keywords),
                        F.Keywords.join(QStringLiteral(", "))});
    for (const QString& W : F.Warnings)
        Details.append({QStringLiteral("warning"), QString(), QJsonValue(), W});
}

void AddHEIFDetails(const QString& Input, QList<TPictureDetail>& Details)
{
    QFile File(Input);
    if (!File.open(QIODevice::ReadOnly))
        return;
    // A header that cannot be parsed ends the HEIF details; details appended before the fault
    // stay.
    try {
        const QByteArray Data = File.readAll();
        const THEIFHeader H = ReadHEIFHeader(Data);
        Details.append({QStringLiteral("bit depth"), QStringLiteral("bit_depth"), H.BitDepth, QString::number(H.BitDepth)});
        Details.append({QStringLiteral("alpha"), QStringLiteral("alpha"), H.HasAlpha,
                        H.HasAlpha ? QStringLiteral("yes") : QStringLiteral("no")});
        Details.append({QStringLiteral("thumbnails"), QStringLiteral("thumbnails"), H.ThumbnailCount,
                        QString::number(H.ThumbnailCount)});
        AddFacts(ReadExifFacts(HEIFExifBlock(Data)), Details);
    } catch (const Exception&) {
    }
}

// Whether the file's pixels carry alpha, as its header declares it, for the
// formats that may hold alpha. A palette's transparency shows only once the
// picture is decoded, so an indexed file says nothing here.
void AddAlpha(QImageReader& Reader, const QByteArray& Sniffed, QList<TPictureDetail>& Details)
{
    static const QList<QByteArray> MayHoldAlpha{"png", "webp", "tiff", "tga", "ico", "icns"};
    if (!MayHoldAlpha.contains(Sniffed))
        return;
    const QImage::Format Format = Reader.imageFormat();
    // An invalid format means the reader could not tell the pixel format from the file, so no
    // alpha line is given.
    if (Format == QImage::Format_Invalid || QImage::toPixelFormat(Format).colorModel() == QPixelFormat::Indexed)
        return;
    const bool Alpha = QImage::toPixelFormat(Format).alphaUsage() == QPixelFormat::UsesAlpha;
    Details.append({QStringLiteral("alpha"), QStringLiteral("alpha"), Alpha,
                    Alpha ? QStringLiteral("yes") : QStringLiteral("no")});
}

}  // namespace

QList<TPictureDetail> PictureDetails(const QString& Input, const QByteArray& Sniffed)
{
    QList<TPictureDetail> Details;
    // HEIF and AVIF never reach the Qt reader.
    if (Sniffed == "heic" || Sniffed == "avif") {
        AddHEIFDetails(Input, Details);
        return Details;
    }
    // Animations (GIF, WebP): the first frame is the picture; the count is
    // what the reader reports.
    QImageReader Reader(Input, Sniffed);
    // The format is taken from the bytes, not from the name's extension.
    Reader.setDecideFormatFromContent(true);
    AddAlpha(Reader, Sniffed, Details);
    if (Reader.supportsAnimation()) {
        const int Frames = Reader.imageCount();
        // A single frame, or a count the reader cannot give, adds no animation line.
        if (Frames > 1)
            Details.append({QStringLiteral("animation"), QStringLiteral("frames"), Frames, QStringLiteral("%1 frames").arg(Frames)});
    }
    AddFacts(ReadPhotoFacts(Input), Details);
    return Details;
}

}  // namespace pictora::cli
