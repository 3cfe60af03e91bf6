/*
 * Identifies a picture's format from its content. SniffPictureSignature checks the first bytes for
 * an ISO media brand, then the JPEG and BMP signatures; SniffPictureFile asks Qt's readers only
 * when none matches. OpenPictureHead opens the file once and peeks, so a caller can pass the same
 * QFile and head on. Normal folds extension spellings so formats compare and print alike.
 */
#include "platform/ContentSniffing.h"

#include <QFile>
#include <QImageReader>

namespace pictora {

namespace {

// Drops one leading dot and lowercases, then folds aliases: ".JPEG" gives "jpg", "TIF" gives
// "tiff", "hif" gives "heic"; other names come back lowercased.
QString Normal(const QString& Format)
{
    const QString F = (Format.startsWith(u'.') ? Format.mid(1) : Format).toLower();
    if (F == QLatin1String("jpeg") || F == QLatin1String("jpe") || F == QLatin1String("jfif"))
        return QStringLiteral("jpg");
    if (F == QLatin1String("tif"))
        return QStringLiteral("tiff");
    if (F == QLatin1String("heif") || F == QLatin1String("hif"))
        return QStringLiteral("heic");
    return F;
}

// The format an ISO media file's brands name: the major brand, else the
// first compatible brand we know ("mif1" files say what they hold among
// their compatible brands).
QByteArray HEIFBrandFormat(const QByteArray& Head)
{
    if (Head.size() < 12 || Head.mid(4, 4) != "ftyp")
        return {};
    static const struct {
        const char* Brand;
        const char* Format;
    } Brands[] = {{"avif", "avif"}, {"avis", "avif"}, {"heic", "heic"}, {"heix", "heic"}, {"heim", "heic"},
                  {"heis", "heic"}, {"hevc", "heic"}, {"hevx", "heic"}};
    // The box size is big-endian in the first four bytes.
    const uint32_t BoxSize = (uint32_t(uchar(Head[0])) << 24) | (uint32_t(uchar(Head[1])) << 16) |
                             (uint32_t(uchar(Head[2])) << 8) | uint32_t(uchar(Head[3]));
    // The scan stays inside Head and the declared box, capped at 4096; a size under 12, e.g. 8,
    // gives End 8 and no brand is read.
    const qsizetype End = std::min<qsizetype>(Head.size(), qsizetype(std::min<uint32_t>(BoxSize, 4096)));
    bool Generic = false;
    // From 8 (major brand) the step of 8 skips the minor version at 12; later steps of 4 walk the
    // compatible brands.
    for (qsizetype At = 8; At + 4 <= End; At += At == 8 ? 8 : 4) {  // major brand, minor version, compatible brands
        const QByteArray Brand = Head.mid(At, 4);
        for (const auto& B : Brands)
            if (Brand == B.Brand)
                return B.Format;
        // A generic brand only counts when no known brand appears anywhere in the box.
        Generic |= Brand == "mif1" || Brand == "msf1";
    }
    return Generic ? QByteArray("heic") : QByteArray();
}

}  // namespace

QByteArray SniffPictureSignature(const QByteArray& Head)
{
    const QByteArray Brand = HEIFBrandFormat(Head);
    if (!Brand.isEmpty())
        return Brand;
    if (Head.size() >= 3 && uchar(Head[0]) == 0xFF && uchar(Head[1]) == 0xD8 && uchar(Head[2]) == 0xFF)
        return "jpg";
    if (Head.size() >= 2 && Head[0] == 'B' && Head[1] == 'M')
        return "bmp";
    return {};
}

QByteArray OpenPictureHead(QFile& File)
{
    // peek does not move the position, so the file stays open at its start.
    return File.open(QIODevice::ReadOnly) ? File.peek(PictureHeadSize) : QByteArray();
}

QByteArray ReadPictureHead(const QString& FileName)
{
    QFile File(FileName);
    return OpenPictureHead(File);
}

QByteArray SniffPictureFile(const QString& FileName)
{
    QFile File(FileName);
    return SniffPictureFile(File, OpenPictureHead(File));
}

QByteArray SniffPictureFile(QFile& File, const QByteArray& Head)
{
    const QByteArray Signed = SniffPictureSignature(Head);
    // An empty head (unreadable or empty file) is never handed to Qt's readers.
    if (!Signed.isEmpty() || Head.isEmpty())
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
