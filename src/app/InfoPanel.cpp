#include "app/InfoPanel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>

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
    return Orientation >= 1 && Orientation <= 8
               ? QStringLiteral("%1 (Exif %2)").arg(QString::fromLatin1(Names[Orientation - 1])).arg(Orientation)
               : QString();
}

QString ProfileText(const pictora::TJPEGLoadReport& Load)
{
    if (Load.ProfileName.isEmpty())
        return {};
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
    const bool OnDisk = !Facts.FileName.isEmpty() && File.exists();
    const QString File_ = QStringLiteral("File"), Picture = QStringLiteral("Picture"), Camera = QStringLiteral("Camera");
    const TCameraFacts& C = Facts.Camera;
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
    for (const TInfoRow& Row : Candidates)
        if (!Row.Value.isEmpty())
            Rows << Row;
    return Rows;
}

// No reader of the camera's tags is in this build yet: the Exif block is read
// for the orientation only. A reader that knows the tags fills these fields.
TCameraFacts ReadCameraFacts(const QString&)
{
    return {};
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
    while (FLayout->rowCount() > 0)
        FLayout->removeRow(0);
    QString Group;
    for (const TInfoRow& Row : FRows) {
        if (Row.Group != Group) {
            Group = Row.Group;
            auto* Heading = new QLabel(QStringLiteral("<b>%1</b>").arg(Group.toHtmlEscaped()), this);
            FLayout->addRow(Heading);
        }
        auto* Value = new QLabel(Row.Value, this);
        Value->setWordWrap(true);
        Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        FLayout->addRow(Row.Label + u':', Value);
    }
}
