#include "platform/ColorProfile.h"

#include <QColorSpace>
#include <QColorTransform>

namespace pictora {

bool ConvertToSRGB(QImage& Image, const QByteArray& Icc)
{
    const QColorSpace Space = QColorSpace::fromIccProfile(Icc);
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
    const QColorSpace Space = QColorSpace::fromIccProfile(Icc);
    if (!Space.isValid())
        return QStringLiteral("unusable profile");
    const QString Name = Space.description();
    return Name.isEmpty() ? QStringLiteral("unnamed profile") : Name;
}

}  // namespace pictora
