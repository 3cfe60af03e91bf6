// Photos as cameras, phones and editors write them, loaded by the control:
// every Exif orientation on both loading paths and at two scales, embedded
// colour profiles, files whose name says another format than their content,
// and the last load's warnings.
#include "ControlTestUtil.h"
#include "jpeg/JPEGTestUtil.h"

#include "platform/Orientation.h"

#include <QColorSpace>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace jpegtest;

namespace {

struct TFiles {
    QTemporaryDir Dir;
    QString Write(const QString& Name, const QByteArray& Data)
    {
        const QString Path = Dir.filePath(Name);
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Data);
        return Path;
    }
};

QImage Loaded(TPictora& C, const QString& Path)
{
    C.LoadImageFile(Path);
    auto* B = dynamic_cast<TBitmap*>(C.Picture()->Graphic());
    return B ? B->Image() : QImage();
}

}  // namespace

// The upright load is the stored load turned by the orientation, whatever
// the path (".jpg" direct, ".jpeg" through the picture object), scale and
// progress display.
TEST(PhotoLoad, EveryOrientationUprightOnBothPaths)
{
    TFiles Files;
    // The larger one has several bands of rows, a partial last one, and
    // progress displays in the middle of its bands.
    for (QSize StoredSize : {QSize(37, 21), QSize(83, 77)}) {
        const QByteArray Stored = MakeJPEG(PhotoPattern(StoredSize.width(), StoredSize.height(), 3));
        for (int O = 1; O <= 8; ++O)
            for (bool Big : {false, true})
                for (const char* Ext : {"jpg", "jpeg"})
                    for (int Ratio : {100, 25}) {
                        if (Ratio != 100 && QLatin1String(Ext) != QLatin1String("jpg"))
                            continue;  // the picture object decodes at full size
                        SCOPED_TRACE(testing::Message() << StoredSize.width() << " x " << StoredSize.height() << ", " << O
                                                        << (Big ? " MM " : " II ") << Ext << " " << Ratio);
                        const QString Path = Files.Write(QStringLiteral("o%1.%2").arg(O).arg(QLatin1String(Ext)),
                                                         WithExif(Stored, MakeExif(O, Big)));
                        TPictora C(nullptr);
                        C.SetScaleRatio(Interval100(Ratio));
                        C.SetShowProgress(O % 2 == 0);
                        QImage Expected = Loaded(C, Path);
                        EXPECT_EQ(C.LastLoadReport().StoredOrientation, O) << "found, not applied";
                        EXPECT_FALSE(C.LastLoadReport().Oriented);
                        OrientImage(Expected, O);
                        C.SetAutoOrient(true);
                        const QImage Upright = Loaded(C, Path);
                        EXPECT_EQ(Upright, Expected);
                        EXPECT_EQ(C.LastLoadReport().StoredOrientation, O);
                        EXPECT_EQ(C.LastLoadReport().Oriented, O > 1);
                        if (O == 6 && StoredSize == QSize(37, 21))
                            EXPECT_EQ(Upright.size(), QSize(Ratio == 100 ? 21 : 6, Ratio == 100 ? 37 : 10));
                    }
    }
    // A broken Exif block is no failure: the picture as stored.
    const QByteArray Stored = MakeJPEG(PhotoPattern(37, 21, 3));
    QByteArray Broken = MakeExif(6, false);
    Broken[10] = char(0x7F);
    const QString Path = Files.Write(QStringLiteral("broken.jpg"), WithExif(Stored, Broken));
    TPictora C(nullptr);
    C.SetAutoOrient(true);
    EXPECT_EQ(Loaded(C, Path).size(), QSize(37, 21));
    EXPECT_TRUE(C.LastLoadWarnings().isEmpty());
}

// A profile whose red and green primaries are swapped comes out swapped back;
// a wide-gamut profile gives Qt's own conversion of the same pixels; a
// profile Qt cannot use leaves the pixels, with a warning.
TEST(PhotoLoad, ColourProfilesConvertToSRGB)
{
    TFiles Files;
    const TPixels Pixels = Solid(24, 16, {200, 60, 30});
    const QByteArray Plain = MakeJPEG(Pixels, {JCS_RGB, JCS_UNKNOWN, 1, 1, false, 0, 100});
    const QColorSpace Srgb(QColorSpace::SRgb);
    const QColorSpace Swapped = RedGreenSwappedSpace();
    ASSERT_TRUE(Swapped.isValid());
    TPictora C(nullptr);
    const QImage Stored = Loaded(C, Files.Write("plain.jpg", Plain));
    C.SetColorManagement(true);
    for (const char* Ext : {"jpg", "jpeg"}) {
        SCOPED_TRACE(Ext);
        const QImage Back = Loaded(C, Files.Write(QStringLiteral("swapped.%1").arg(QLatin1String(Ext)),
                                                  WithIcc(Plain, Swapped.iccProfile())));
        EXPECT_TRUE(C.LastLoadReport().ConvertedToSRGB);
        const QRgb In = Stored.pixel(5, 5), Out = Back.pixel(5, 5);
        EXPECT_NEAR(qRed(Out), qGreen(In), 2);
        EXPECT_NEAR(qGreen(Out), qRed(In), 2);
        EXPECT_NEAR(qBlue(Out), qBlue(In), 2);

        // Several chunks out of order, as some writers leave them.
        const QByteArray P3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        const QImage Wide = Loaded(C, Files.Write(QStringLiteral("p3.%1").arg(QLatin1String(Ext)),
                                                  WithIcc(Plain, P3, 200, {3, 1, 2})));
        ASSERT_GT(P3.size(), 400);
        ASSERT_LE(P3.size(), 600);
        QImage Expected = Stored;
        Expected.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        Expected.convertToColorSpace(Srgb);
        EXPECT_EQ(Wide.pixel(3, 3), Expected.pixel(3, 3));
        EXPECT_EQ(C.LastLoadReport().ProfileName, QColorSpace(QColorSpace::DisplayP3).description());

        // Qt's profile reader says nothing of its own: the load's warning is
        // the one report.
        static QStringList Logged;
        Logged.clear();
        const QtMessageHandler Previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& Text) { Logged << Text; });
        const QImage Kept = Loaded(C, Files.Write(QStringLiteral("bad.%1").arg(QLatin1String(Ext)),
                                                  WithIcc(Plain, QByteArray(300, 'x'))));
        qInstallMessageHandler(Previous);
        EXPECT_TRUE(Logged.isEmpty()) << Logged.join(u'\n').toStdString();
        EXPECT_EQ(Kept, Stored);
        EXPECT_FALSE(C.LastLoadReport().ConvertedToSRGB);
        EXPECT_EQ(C.LastLoadWarnings(),
                  QStringList{"the colour profile cannot be used; the colours are shown as stored"});
    }
}

// Content before name: each mislabelled kind loads by its content; a file
// whose content matches its name keeps its path and its messages.
TEST(PhotoLoad, MislabelledFilesLoadByContent)
{
    TFiles Files;
    QImage Source(5, 3, QImage::Format_RGB32);
    Source.fill(qRgb(10, 200, 90));
    QByteArray Bmp, Png;
    {
        TBitmap B;
        B.FromQImage(Source);
        TMemoryStream S;
        B.SaveToStream(S);
        Bmp = QByteArray(reinterpret_cast<const char*>(S.Memory()), qsizetype(S.Size()));
        QBuffer Buf(&Png);
        Buf.open(QIODevice::WriteOnly);
        Source.save(&Buf, "png");
    }
    const QByteArray Jpeg = MakeJPEG(Solid(5, 3, {10, 200, 90}), {JCS_RGB, JCS_UNKNOWN, 1, 1, false, 0, 100});
    const struct {
        const char* Name;
        const QByteArray& Data;
    } Cases[] = {{"bmp.jpg", Bmp}, {"jpeg.bmp", Jpeg}, {"png.jpg", Png}, {"png.bmp", Png}, {"bmp.jpeg", Bmp}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPictora C(nullptr);
        const QImage Got = Loaded(C, Files.Write(Case.Name, Case.Data));
        ASSERT_EQ(Got.size(), QSize(5, 3));
        const QRgb P = Got.pixel(2, 1);
        EXPECT_NEAR(qRed(P), 10, 3);
        EXPECT_NEAR(qGreen(P), 200, 3);
        EXPECT_NEAR(qBlue(P), 90, 3);
    }
    // A damaged BMP named ".jpg": both formats named, the picture kept.
    TPictora C(nullptr);
    C.LoadImageFile(Files.Write("first.bmp", Bmp));
    try {
        C.LoadImageFile(Files.Write("damaged.jpg", Bmp.left(40)));
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().startsWith("Not a JPEG file; it looks like a BMP picture, but: Bitmap image is not valid"))
            << E.Message().toStdString();
    }
    EXPECT_EQ(C.Picture()->Width(), 5);
    // Text named ".jpg" keeps the decoder's own message.
    EXPECT_THROW(C.LoadImageFile(Files.Write("text.jpg", "just some words")), EJPEGError);
}

// Warnings of the last load, in plain words, each once, on both paths; the
// next load clears them.
TEST(PhotoLoad, LastLoadWarnings)
{
    TFiles Files;
    const QByteArray Good = MakeJPEG(PhotoPattern(64, 48, 3));
    TPictora C(nullptr);
    for (const char* Ext : {"jpg", "jpeg"}) {
        C.LoadImageFile(Files.Write(QStringLiteral("cut.%1").arg(QLatin1String(Ext)), Good.left(Good.size() / 2)));
        EXPECT_EQ(C.LastLoadWarnings(), QStringList{"the file ends early; the missing part is gray"});
        C.LoadImageFile(Files.Write(QStringLiteral("good.%1").arg(QLatin1String(Ext)), Good));
        EXPECT_TRUE(C.LastLoadWarnings().isEmpty());
    }
}
