/*
 * Turns a picture's facts into the panel's rows and shows them grouped under File, Picture and
 * Camera headings. InfoRows builds every candidate row in a fixed order and keeps only those with
 * a value. ReadCameraFacts reads the Exif through Exiv2, or through the HEIF Exif item for HEIC
 * and AVIF content, and puts each value into words with its unit. ShowFacts rebuilds the whole
 * form each time, and resizeEvent lays it out again so wrapped values fit the new width.
 */
#include "app/InfoPanel.h"

#include "heif/HEIFDecoder.h"
#include "metadata/PhotoFacts.h"
#include "platform/ContentSniffing.h"
#include "platform/SysUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>

#include <cmath>

namespace {

// The Exif orientations in words, 1..8.
QString OrientationText(int Orientation)
{
    // What the stored pixels need to stand upright.
    static const char* const Names[] = {
        "upright",
        "mirrored",
        "upside down",
        "mirrored upside down",
        "transposed (mirrored and a quarter turn)",
        "needs a quarter turn right",
        "transverse (mirrored and a quarter turn)",
        "needs a quarter turn left",
    };
    // Values outside 1..8, including 0 for a file without the tag, give an empty string and so no
    // row; 6 gives "needs a quarter turn right (Exif 6)".
    return Orientation >= 1 && Orientation <= 8
               ? QStringLiteral("%1 (Exif %2)").arg(QString::fromLatin1(Names[Orientation - 1])).arg(Orientation)
               : QString();
}

QString ProfileText(const pictora::TJPEGLoadReport& Load)
{
    if (Load.ProfileName.isEmpty())
        return {};
    // A picture with no profile name has no row, whether or not it was converted.
    return Load.ConvertedToSRGB ? QStringLiteral("%1 (shown converted to sRGB)").arg(Load.ProfileName)
                                : Load.ProfileName;
}

QString OrientationRow(const pictora::TJPEGLoadReport& Load)
{
    const QString Stored = OrientationText(Load.StoredOrientation);
    if (Stored.isEmpty())
        return {};
    return Load.Oriented ? QStringLiteral("%1 (shown upright)").arg(Stored) : Stored;
}

}  // namespace

QList<TInfoRow> InfoRows(const TPictureFacts& Facts)
{
    const QLocale Locale;
    const QFileInfo File(Facts.FileName);
    // The file rows come from the disk at the time of the call, so a file that no longer exists
    // shows no File group at all.
    const bool OnDisk = !Facts.FileName.isEmpty() && File.exists();
    const QString File_ = QStringLiteral("File"), Picture = QStringLiteral("Picture"), Camera = QStringLiteral("Camera");
    const TCameraFacts& C = Facts.Camera;
    // The candidates are listed group by group, which ShowFacts relies on to write one heading per
    // group.
    const TInfoRow Candidates[] = {
        {File_, QStringLiteral("Name"), OnDisk ? File.fileName() : QString()},
        {File_, QStringLiteral("Folder"), OnDisk ? QDir::toNativeSeparators(File.absolutePath()) : QString()},
        {File_, QStringLiteral("Size"),
         OnDisk ? QStringLiteral("%1 (%2 bytes)").arg(Locale.formattedDataSize(File.size()), Locale.toString(File.size()))
                : QString()},
        {File_, QStringLiteral("Modified"),
         OnDisk ? Locale.toString(File.lastModified(), QLocale::ShortFormat) : QString()},
        {Picture, QStringLiteral("Pixels"),
         Facts.PixelSize.isEmpty()
             ? QString()
             : QStringLiteral("%1 x %2 (%3 MP)")
                   .arg(Facts.PixelSize.width())
                   .arg(Facts.PixelSize.height())
                   .arg(double(Facts.PixelSize.width()) * Facts.PixelSize.height() / 1e6, 0, 'f', 1)},
        {Picture, QStringLiteral("Format"), Facts.Format},
        {Picture, QStringLiteral("Colour profile"), ProfileText(Facts.Load)},
        {Picture, QStringLiteral("Orientation"), OrientationRow(Facts.Load)},
        {Camera, QStringLiteral("Make"), C.Make},
        {Camera, QStringLiteral("Model"), C.Model},
        {Camera, QStringLiteral("Lens"), C.Lens},
        {Camera, QStringLiteral("Taken"), C.DateTaken},
        {Camera, QStringLiteral("Exposure"), C.Exposure},
        {Camera, QStringLiteral("Aperture"), C.FNumber},
        {Camera, QStringLiteral("ISO"), C.Iso},
        {Camera, QStringLiteral("Focal length"), C.FocalLength},
        {Camera, QStringLiteral("GPS"), C.Gps},
    };
    QList<TInfoRow> Rows;
    // Rows with an empty value are dropped, so an all-empty group gets no heading.
    for (const TInfoRow& Row : Candidates)
        if (!Row.Value.isEmpty())
            Rows << Row;
    return Rows;
}

namespace {

// Exiv2 reads the metadata of most formats from the file; HEIC and AVIF
// keep their Exif block in an item that libheif finds.
pictora::TPhotoFacts PhotoFactsOf(const QString& FileName)
{
    const QByteArray Format = pictora::SniffPictureFile(FileName);
    // The content decides, not the name: a HEIC file named ".jpg" still goes through its HEIF Exif
    // item.
    if (Format != "heic" && Format != "avif")
        return pictora::ReadPhotoFacts(FileName);
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    try {
        // The whole file is read into memory to find the Exif item; a damaged container raises,
        // and the camera rows are left out.
        return pictora::ReadExifFacts(pictora::HEIFExifBlock(File.readAll()));
    } catch (const pictora::Exception&) {
        return {};  // the load reports a damaged file; the panel just shows less
    }
}

// "2024:05:01 14:03:22" in the user's words; as stored when it is no date.
QString DateText(const QString& Stored)
{
    const QDateTime Taken = QDateTime::fromString(Stored, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    // A value that does not match the Exif pattern, such as "2024-05-01", is shown as stored.
    return Taken.isValid() ? QLocale().toString(Taken, QLocale::ShortFormat) : Stored;
}

QString Suffixed(const QString& Value, const QString& Before, const QString& After)
{
    // An unknown value stays empty rather than becoming a bare unit: an empty focal length gives
    // "" instead of " mm".
    return Value.isEmpty() ? QString() : Before + Value + After;
}

// "33.856900° S, 151.215300° E"; empty unless both are known.
QString PositionText(const pictora::TPhotoFacts& F)
{
    // Latitude and Longitude are tested for presence, so a position known on one axis only gives
    // no GPS row.
    if (!F.Latitude || !F.Longitude)
        return {};
    const auto Part = [](double Degrees, QChar Positive, QChar Negative) {
        // The hemisphere letter comes from the sign and the number is shown without it: -33.8569
        // gives "33.856900° S".
        return QStringLiteral("%1° %2").arg(std::abs(Degrees), 0, 'f', 6).arg(Degrees < 0 ? Negative : Positive);
    };
    return Part(*F.Latitude, u'N', u'S') + QStringLiteral(", ") + Part(*F.Longitude, u'E', u'W');
}

}  // namespace

TCameraFacts ReadCameraFacts(const QString& FileName)
{
    const pictora::TPhotoFacts F = PhotoFactsOf(FileName);
    TCameraFacts C;
    C.Make = F.Make;
    C.Model = F.Model;
    C.Lens = F.Lens;
    C.DateTaken = DateText(F.DateTaken);
    C.Exposure = Suffixed(F.ExposureTime, {}, QStringLiteral(" s"));
    C.FNumber = Suffixed(F.FNumber, QStringLiteral("f/"), {});
    C.Iso = F.ISO;
    C.FocalLength = Suffixed(F.FocalLength, {}, QStringLiteral(" mm"));
    C.Gps = PositionText(F);
    return C;
}

TInfoPanel::TInfoPanel(QWidget* Parent) : QWidget(Parent), FLayout(new QFormLayout(this))
{
    setObjectName(QStringLiteral("InfoPanel"));
    FLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FLayout->setLabelAlignment(Qt::AlignRight);
    setMinimumWidth(220);
}

void TInfoPanel::ShowFacts(const TPictureFacts& Facts)
{
    FRows = InfoRows(Facts);
    // removeRow also deletes the row's labels, so the old widgets do not pile up across pictures.
    while (FLayout->rowCount() > 0)
        FLayout->removeRow(0);
    QString Group;
    for (const TInfoRow& Row : FRows) {
        // A heading is written each time the group changes; rows arrive grouped, so each group
        // gets one heading.
        if (Row.Group != Group) {
            Group = Row.Group;
            auto* Heading = new QLabel(QStringLiteral("<b>%1</b>").arg(Group.toHtmlEscaped()), this);
            FLayout->addRow(Heading);
        }
        auto* Value = new QLabel(Row.Value, this);
        Value->setWordWrap(true);
        // The values can be selected with the mouse for copying, but not edited.
        Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        FLayout->addRow(Row.Label + u':', Value);
    }
}

void TInfoPanel::resizeEvent(QResizeEvent* Event)
{
    // The form layout keeps the row heights its wrapped values had at the
    // last width; laid out again, each value takes the lines it needs now.
    FLayout->invalidate();
    QWidget::resizeEvent(Event);
}
