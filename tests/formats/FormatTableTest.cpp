// Every format the library reads, by content, through the control: one row
// per format x orientation x bit depth x alpha, with the pictures made here.
#include "FormatFiles.h"

#include "control/Pictora.h"
#include "heif/HEIFDecoder.h"
#include "platform/Orientation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictora;
using namespace formatstest;

namespace {

struct TFormatRow {
    const char* Extension;
    int Orientation;  // as the file stores it (1..8)
    int Bits;
    bool Alpha;
    int Tolerance;  // per sample, in the quadrants' middles: lossy coding, and
                    // TIFF's premultiplied alpha where the alpha is below 255
};

// libheif 1.15 mirrors only 8-bit images: the mirrored orientations
// (2, 4, 5, 7) are 8-bit rows here. The AV1 encoder (aom 3.6) aborts on deep
// input through libheif 1.15, so deep samples are HEIC rows.
const TFormatRow FormatRows[] = {
    {"png", 1, 8, false, 0},   {"png", 1, 8, true, 0},    {"png", 1, 16, false, 0},  {"png", 1, 16, true, 0},
    {"webp", 1, 8, false, 0},  {"webp", 1, 8, true, 0},   {"tiff", 1, 8, false, 0},  {"tiff", 1, 16, true, 1},
    {"tiff", 6, 8, false, 0},  {"tiff", 3, 16, false, 0}, {"tiff", 5, 8, true, 1},   {"heic", 1, 8, false, 12},
    {"heic", 6, 8, false, 12}, {"heic", 8, 10, false, 12}, {"heic", 2, 8, true, 12}, {"heic", 6, 12, false, 12},
    {"heic", 3, 10, true, 12}, {"avif", 1, 8, false, 12}, {"avif", 8, 8, false, 12}, {"avif", 3, 8, true, 12},
    {"avif", 7, 8, true, 12},  {"avif", 6, 8, true, 12},
};

QByteArray Encode(const TFormatRow& Row, const QImage& Stored)
{
    const QByteArray Ext(Row.Extension);
    if (Ext == "heic" || Ext == "avif")
        return EncodeHEIF(Stored, Row.Extension, Row.Bits, Row.Orientation);
    return EncodeQt(Stored, Row.Extension, Row.Bits, Row.Orientation);
}

// The middle of each quadrant of the upright picture.
QList<QPoint> Middles(QSize Size)
{
    const int W = Size.width(), H = Size.height();
    return {{W / 4, H / 4}, {3 * W / 4, H / 4}, {W / 4, 3 * H / 4}, {3 * W / 4, 3 * H / 4}};
}

}  // namespace

// The control shows every file upright, in its colours, whatever its name:
// each file is written under a wrong extension too (".jpg" and ".bmp"), and
// the codec's own decode keeps the alpha.
TEST(FormatTable, EveryFormatOrientationDepthAndAlpha)
{
    QTemporaryDir Dir;
    TPictora Control(nullptr);
    Control.SetAutoOrient(true);
    Control.SetColorManagement(true);
    for (const TFormatRow& Row : FormatRows) {
        SCOPED_TRACE(testing::Message() << Row.Extension << " orientation " << Row.Orientation << ", " << Row.Bits
                                        << " bits" << (Row.Alpha ? ", alpha" : ""));
        const QImage Stored = QuadrantPicture(Row.Alpha);
        QImage Upright = Stored.convertToFormat(QImage::Format_ARGB32);
        OrientImage(Upright, Row.Orientation);
        const QByteArray Data = Encode(Row, Stored);
        ASSERT_FALSE(Data.isEmpty());
        for (const QString& Name : {QStringLiteral("p.") + QLatin1String(Row.Extension), QStringLiteral("p.jpg"),
                                    QStringLiteral("p.bmp")}) {
            SCOPED_TRACE(Name.toStdString());
            const QString Path = Dir.filePath(Name);
            ASSERT_TRUE(WriteFile(Path, Data));
            ASSERT_NO_THROW(Control.LoadImageFileQuietly(Path));
            const QImage Shown = Control.Picture()->Bitmap()->Image();
            ASSERT_EQ(Shown.size(), Upright.size());
            for (const QPoint P : Middles(Upright.size())) {
                const QRgb A = Shown.pixel(P), E = Upright.pixel(P);
                EXPECT_NEAR(qRed(A), qRed(E), Row.Tolerance) << P.x() << "," << P.y();
                EXPECT_NEAR(qGreen(A), qGreen(E), Row.Tolerance) << P.x() << "," << P.y();
                EXPECT_NEAR(qBlue(A), qBlue(E), Row.Tolerance) << P.x() << "," << P.y();
            }
        }
        if (QByteArray(Row.Extension) == "heic" || QByteArray(Row.Extension) == "avif") {
            const THEIFPicture Decoded = DecodeHEIF(Data);
            EXPECT_EQ(Decoded.Image.hasAlphaChannel(), Row.Alpha);
            for (const QPoint P : Middles(Upright.size()))
                EXPECT_NEAR(qAlpha(Decoded.Image.pixel(P)), qAlpha(Upright.pixel(P)), 2);
        }
    }
}

// Deep samples become 8 bits with rounding, not by dropping the low bits:
// 16-bit PNG and TIFF (lossless) over a ramp that crosses every rounding
// boundary.
TEST(FormatTable, SixteenBitSamplesRoundToEightBits)
{
    QTemporaryDir Dir;
    TPictora Control(nullptr);
    QImage Ramp(256, 4, QImage::Format_RGBX64);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 256; ++X) {
            const uint16_t V = uint16_t(X * 256 + Y * 50 + 20);  // 16-bit values between the 8-bit ones
            reinterpret_cast<QRgba64*>(Ramp.scanLine(Y))[X] = QRgba64::fromRgba64(V, V, uint16_t(65535 - V), 65535);
        }
    for (const char* Format : {"png", "tiff"}) {
        SCOPED_TRACE(Format);
        QByteArray Data = EncodeQt(Ramp, Format, 16, 1);
        const QString Path = Dir.filePath(QStringLiteral("ramp.") + QLatin1String(Format));
        ASSERT_TRUE(WriteFile(Path, Data));
        Control.LoadImageFileQuietly(Path);
        const QImage Shown = Control.Picture()->Bitmap()->Image();
        for (int Y = 0; Y < 4; ++Y)
            for (int X = 0; X < 256; ++X) {
                const uint32_t V = uint32_t(X * 256 + Y * 50 + 20);
                const int Expected = int((V * 255 + 32767) / 65535);
                const int ExpectedBlue = int(((65535 - V) * 255 + 32767) / 65535);
                ASSERT_EQ(qRed(Shown.pixel(X, Y)), Expected) << X << "," << Y;
                ASSERT_EQ(qBlue(Shown.pixel(X, Y)), ExpectedBlue) << X << "," << Y;
            }
    }
}
