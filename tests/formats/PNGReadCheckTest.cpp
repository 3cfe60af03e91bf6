// The read of PNG data that stands in front of Qt's PNG reader: the error
// libpng stops at, in libpng's words, and nothing for data that reads whole
// or is no PNG at all (Qt's reader refuses that itself).
#include "png/PNGReadCheck.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace pictora;

namespace {

QByteArray PNGOf(const QImage& Image)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Bytes;
}

TEST(PNGReadCheck, GivesTheErrorLibpngStopsAt)
{
    QImage Picture(64, 48, QImage::Format_RGB32);
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width(); ++X)
            Picture.setPixel(X, Y, qRgb(X * 4, Y * 5, (X ^ Y) * 3));
    const QByteArray Whole = PNGOf(Picture);
    QByteArray BadData = Whole;
    BadData[BadData.indexOf("IDAT") + 10] ^= char(0xFF);
    QByteArray BadHeader = Whole;
    BadHeader[20] ^= char(0x01);  // a bit of IHDR's height: its checksum no longer holds
    const struct {
        const char* Name;
        QByteArray Data;
        const char* Error;  // the start of the error, or "" for none
    } Cases[] = {
        {"whole", Whole, ""},
        {"with alpha", PNGOf(Picture.convertToFormat(QImage::Format_ARGB32)), ""},
        {"damaged image data", BadData, "libpng error: IDAT: "},
        {"cut in its image data", Whole.left(Whole.indexOf("IDAT") + 40), "libpng error: Read Error"},
        {"damaged header", BadHeader, "libpng error: IHDR: CRC error"},
        {"no PNG", QByteArray("GIF89a and more"), ""},
        {"empty", QByteArray(), ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Error = PNGReadError(C.Data);
        if (*C.Error)
            EXPECT_TRUE(Error.startsWith(QLatin1String(C.Error))) << Error.toStdString();
        else
            EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    }
}

}  // namespace
