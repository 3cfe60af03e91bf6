// Every format the library reads, by content, through the control: one row
// per format x orientation x bit depth x alpha, with the pictures made here.
#include "FormatFiles.h"

#include "control/Pictora.h"
#include "control/PictoraImage.h"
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
            const TBitmap* Loaded = Control.Picture()->Bitmap();
            const QImage Shown = Loaded->Image();
            ASSERT_EQ(Shown.size(), Upright.size());
            // The alpha plane turned with the pixels; an opaque file holds none.
            ASSERT_EQ(Loaded->HasAlpha(), Row.Alpha);
            const QImage Alpha = Loaded->ImageWithAlpha();
            for (const QPoint P : Middles(Upright.size())) {
                const QRgb A = Shown.pixel(P), E = Upright.pixel(P);
                EXPECT_NEAR(qRed(A), qRed(E), Row.Tolerance) << P.x() << "," << P.y();
                EXPECT_NEAR(qGreen(A), qGreen(E), Row.Tolerance) << P.x() << "," << P.y();
                EXPECT_NEAR(qBlue(A), qBlue(E), Row.Tolerance) << P.x() << "," << P.y();
                EXPECT_NEAR(qAlpha(Alpha.pixel(P)), qAlpha(E), Row.Tolerance > 1 ? 2 : 0) << P.x() << "," << P.y();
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

// A transparent picture saved by the picture object and read back: PNG,
// WebP (lossless at quality 100) and TIFF keep its alpha exactly, HEIC and
// AVIF within their coding; JPEG and BMP are composited over white or the
// background given, each channel round((c a + b (255 - a)) / 255).
TEST(FormatTable, SavedTransparencyIsKeptOrComposited)
{
    constexpr QRgb Teal = qRgb(32, 64, 128);
    struct TSaveRow {
        const char* Extension;
        QRgb Background;
        bool Kept;
        int Tolerance;  // per colour sample; alpha exact unless lossy
        QRgb TopRight, BottomRight;  // composited (right half: alpha 96)
    };
    const TSaveRow Rows[] = {
        {"png", Teal, true, 0, 0, 0},
        {"webp", Teal, true, 0, 0, 0},
        {"tiff", Teal, true, 1, 0, 0},
        {"heic", Teal, true, 12, 0, 0},
        {"avif", Teal, true, 12, 0, 0},
        // Decoded directly into the picture that held the alpha above: the
        // plane goes.
        {"jpg", qRgb(255, 255, 255), false, 2, qRgb(174, 234, 182), qRgb(170, 178, 238)},
        {"jpg", Teal, false, 2, qRgb(35, 115, 102), qRgb(31, 59, 159)},
        {"bmp", qRgb(255, 255, 255), false, 0, qRgb(174, 234, 182), qRgb(170, 178, 238)},
        {"bmp", Teal, false, 0, qRgb(35, 115, 102), qRgb(31, 59, 159)},
    };
    QTemporaryDir Dir;
    const QImage Source = QuadrantPicture(true);
    TPictoraImage Writer, Reader;
    Writer.Picture()->Bitmap()->FromQImage(Source);
    ASSERT_TRUE(Writer.Picture()->Bitmap()->HasAlpha());
    for (const TSaveRow& Row : Rows) {
        SCOPED_TRACE(testing::Message() << Row.Extension << " over " << std::hex << Row.Background);
        TSaveOptions Options;
        Options.Quality = 100;
        Options.Background = QColor(Row.Background);
        const QString Path = Dir.filePath(QStringLiteral("saved.") + QLatin1String(Row.Extension));
        ASSERT_NO_THROW(Writer.Save(Path, Options));
        ASSERT_NO_THROW(Reader.Load(Path, {}));
        const TBitmap* Read = Reader.Picture()->Bitmap();
        ASSERT_EQ(Read->HasAlpha(), Row.Kept);
        const QImage Got = Read->ImageWithAlpha();
        const QList<QPoint> At = Middles(Source.size());
        for (int I = 0; I < At.size(); ++I) {
            const QPoint P = At[I];
            QRgb Want = Source.pixel(P);
            if (!Row.Kept && qAlpha(Want) < 255)
                Want = P.y() < Source.height() / 2 ? Row.TopRight : Row.BottomRight;
            const QRgb G = Got.pixel(P);
            EXPECT_NEAR(qRed(G), qRed(Want), Row.Tolerance) << P.x() << "," << P.y();
            EXPECT_NEAR(qGreen(G), qGreen(Want), Row.Tolerance) << P.x() << "," << P.y();
            EXPECT_NEAR(qBlue(G), qBlue(Want), Row.Tolerance) << P.x() << "," << P.y();
            EXPECT_NEAR(qAlpha(G), Row.Kept ? qAlpha(Want) : 255, Row.Tolerance > 1 ? 2 : 0) << P.x() << "," << P.y();
        }
    }
    // The picture saved is the one shown: no save flattened it.
    EXPECT_EQ(Writer.Picture()->Bitmap()->ImageWithAlpha(), Source);
}

// A palette's transparent colour (GIF, which Qt does not write: two pixels
// made by hand, the first of the transparent index) becomes the alpha plane,
// and a BMP output shows white there.
TEST(FormatTable, GIFTransparentColourBecomesAlpha)
{
    const QByteArray GIF = QByteArray::fromHex("474946383961"  // GIF89a
                                               "0200010080" "0000"  // 2 x 1, a table of two colours
                                               "ff0000" "0000ff"  // red, blue
                                               "21f90401" "0000" "00" "00"  // index 0 transparent
                                               "2c" "00000000" "0200" "0100" "00"  // the image, 2 x 1
                                               "02" "02" "440a" "00" "3b");  // codes: clear, 0, 1, end
    QTemporaryDir Dir;
    ASSERT_TRUE(WriteFile(Dir.filePath("t.gif"), GIF));
    TPictoraImage Picture;
    ASSERT_NO_THROW(Picture.Load(Dir.filePath("t.gif"), {}));
    const TBitmap* Loaded = Picture.Picture()->Bitmap();
    ASSERT_TRUE(Loaded->HasAlpha());
    EXPECT_EQ(qAlpha(Loaded->ImageWithAlpha().pixel(0, 0)), 0);
    EXPECT_EQ(Loaded->ImageWithAlpha().pixel(1, 0), qRgb(0, 0, 255));
    ASSERT_NO_THROW(Picture.Save(Dir.filePath("t.bmp"), {}));
    EXPECT_EQ(QImage(Dir.filePath("t.bmp")).pixel(0, 0), qRgb(255, 255, 255));
}
