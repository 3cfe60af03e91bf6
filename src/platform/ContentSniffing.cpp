#include "platform/ContentSniffing.h"

#include <QFile>
#include <QImageReader>

namespace pictora {

namespace {

QString Normal(const QString& Format)
{
    const QString F = (Format.startsWith(u'.') ? Format.mid(1) : Format).toLower();
    if (F == QLatin1String("jpeg") || F == QLatin1String("jpe") || F == QLatin1String("jfif"))
        return QStringLiteral("jpg");
    if (F == QLatin1String("tif"))
        return QStringLiteral("tiff");
    return F;
}

}  // namespace

QByteArray SniffPictureSignature(const QByteArray& Head)
{
    if (Head.size() >= 3 && uchar(Head[0]) == 0xFF && uchar(Head[1]) == 0xD8 && uchar(Head[2]) == 0xFF)
        return "jpg";
    if (Head.size() >= 2 && Head[0] == 'B' && Head[1] == 'M')
        return "bmp";
    return {};
}

QByteArray SniffPictureFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Signed = SniffPictureSignature(File.peek(3));
    if (!Signed.isEmpty())
        return Signed;
    // Qt's readers look at the content only; the position is kept.
    return Normal(QString::fromLatin1(QImageReader::imageFormat(&File))).toLatin1();
}

bool SamePictureFormat(const QString& Format, const QString& Other) { return Normal(Format) == Normal(Other); }

QString PictureFormatName(const QString& Format)
{
    const QString F = Normal(Format);
    return F == QLatin1String("jpg") ? QStringLiteral("JPEG") : F.toUpper();
}

bool HoldsOtherThanJPEG(const QString& FileName)
{
    const QByteArray Format = SniffPictureFile(FileName);
    return !Format.isEmpty() && Format != "jpg";
}

}  // namespace pictora
