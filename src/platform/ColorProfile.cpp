#include "platform/ColorProfile.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QLoggingCategory>

#include <mutex>

namespace pictora {

namespace {

// Qt's profile reader logs every profile it refuses ("qt.gui.icc: Failed ICC
// signature test") to the program's message output. A profile we cannot use
// is a warning of the load that carries it, reported once in plain words, so
// the reader's own messages are switched off while it runs and the previous
// category filter is put back after it.
std::mutex IccFilterMutex;
QLoggingCategory::CategoryFilter PreviousIccFilter = nullptr;

void WithoutIccMessages(QLoggingCategory* Category)
{
    if (PreviousIccFilter)
        PreviousIccFilter(Category);
    if (qstrcmp(Category->categoryName(), "qt.gui.icc") == 0) {
        Category->setEnabled(QtDebugMsg, false);
        Category->setEnabled(QtInfoMsg, false);
        Category->setEnabled(QtWarningMsg, false);
    }
}

QColorSpace ReadIccQuietly(const QByteArray& Icc)
{
    const std::lock_guard<std::mutex> Lock(IccFilterMutex);
    PreviousIccFilter = QLoggingCategory::installFilter(WithoutIccMessages);
    struct TRestore {
        ~TRestore() { QLoggingCategory::installFilter(PreviousIccFilter); }
    } Restore;
    return QColorSpace::fromIccProfile(Icc);
}

}  // namespace

bool ConvertToSRGB(QImage& Image, const QByteArray& Icc)
{
    const QColorSpace Space = ReadIccQuietly(Icc);
    if (!Space.isValid())
        return false;
    if (Image.isNull() || Space == QColorSpace(QColorSpace::SRgb))
        return true;
    Image.applyColorTransform(Space.transformationToColorSpace(QColorSpace(QColorSpace::SRgb)));
    return true;
}

QString IccProfileName(const QByteArray& Icc)
{
    if (Icc.isEmpty())
        return {};
    const QColorSpace Space = ReadIccQuietly(Icc);
    if (!Space.isValid())
        return QStringLiteral("unusable profile");
    const QString Name = Space.description();
    return Name.isEmpty() ? QStringLiteral("unnamed profile") : Name;
}

}  // namespace pictora
