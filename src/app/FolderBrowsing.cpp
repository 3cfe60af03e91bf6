#include "app/FolderBrowsing.h"

#include "control/PictureFile.h"
#include "platform/Graphics.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

using namespace pictora;

QStringList ReadablePictureExtensions()
{
    QStringList Result{QStringLiteral("jpg")};
    // Only formats read into a bitmap: the window fits and adjusts pixels, so
    // a graphic of another kind (an icon) cannot be shown.
    for (const TFileFormat& Format : TPicture::FileFormats())
        if (dynamic_cast<TBitmap*>(Format.Class().get()))
            Result << Format.Extension.toLower();
    std::sort(Result.begin(), Result.end());
    Result.erase(std::unique(Result.begin(), Result.end()), Result.end());
    return Result;
}

bool IsPictureFileName(const QString& FileName)
{
    const QString Ext = LowerExtension(FileName);
    return !Ext.isEmpty() && ReadablePictureExtensions().contains(Ext);
}

namespace {

QCollator NaturalOrder()
{
    // The "C" locale's collation compares code points and ignores the numeric
    // mode; a person's order is wanted there too.
    QLocale Locale;
    if (Locale.language() == QLocale::C)
        Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator Order(Locale);
    Order.setNumericMode(true);
    Order.setCaseSensitivity(Qt::CaseInsensitive);
    return Order;
}

// Natural order, then plain code-point order, so that names equal to the
// collator ("a.jpg", "A.jpg") still have one fixed place each.
bool NaturallyBefore(const QCollator& Order, const QString& A, const QString& B)
{
    const int C = Order.compare(A, B);
    return C != 0 ? C < 0 : A < B;
}

}  // namespace

QStringList PictureFilesInOrder(const QString& Folder)
{
    const QStringList Extensions = ReadablePictureExtensions();
    QStringList Names;
    for (const QFileInfo& Entry : QDir(Folder).entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden))
        if (Extensions.contains(LowerExtension(Entry.fileName())))
            Names << Entry.fileName();
    const QCollator Order = NaturalOrder();
    std::sort(Names.begin(), Names.end(),
              [&](const QString& A, const QString& B) { return NaturallyBefore(Order, A, B); });
    return Names;
}

QString NeighbourPicture(const QString& Current, int Step)
{
    if (Step == 0 || Current.isEmpty())
        return {};
    const QFileInfo Info(Current);
    const QString Name = Info.fileName();
    const QStringList Names = PictureFilesInOrder(Info.absolutePath());
    const QCollator Order = NaturalOrder();
    // Where Current stands, or would stand.
    const auto Less = [&](const QString& A, const QString& B) { return NaturallyBefore(Order, A, B); };
    const auto Lower = std::lower_bound(Names.begin(), Names.end(), Name, Less);
    const bool Present = Lower != Names.end() && *Lower == Name;
    qsizetype Index = Lower - Names.begin();
    if (Step > 0)
        Index += Present ? Step : Step - 1;
    else
        Index += Step;
    if (Index < 0 || Index >= Names.size())
        return {};
    return QDir(Info.absolutePath()).filePath(Names[Index]);
}
