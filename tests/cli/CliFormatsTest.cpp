// The new formats through the real program: a mixed folder is read whole
// (WebP, TIFF, HEIC, AVIF by content, whatever their names), every lossy
// output format is written at --quality and reads back, and info names the
// HEIF details.
#include "CliTestUtil.h"

#include "heif/HEIFBitmap.h"
#include "platform/Classes.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace pictora;
using namespace clitest;

namespace {

class CliFormats : public TCliTest {
protected:
    QString MakeHEIF(const QString& Name, THEIFCodec Codec)
    {
        TMemoryStream S;
        WriteHEIF(S, PatternImage(40, 30), Codec, 60);
        WriteFile(Path(Name), StreamBytes(S));
        return Path(Name);
    }
};

}  // namespace

TEST_F(CliFormats, MixedFolderIsReadWhole)
{
    QDir(Dir.path()).mkpath(QStringLiteral("in"));
    const auto B = BitmapOf(PatternImage(40, 30));
    WriteFile(Path("in/a.webp"), EncodeQt(*B, "webp"));
    WriteFile(Path("in/b.tiff"), EncodeQt(*B, "tiff"));
    MakeHEIF(QStringLiteral("in/c.heic"), THEIFCodec::HEVC);
    MakeHEIF(QStringLiteral("in/d.avif"), THEIFCodec::AV1);
    MakeHEIF(QStringLiteral("in/e.heic"), THEIFCodec::AV1);  // AVIF content under a HEIC name
    const TRun R = RunPictora({"convert", "in", "-d", "out", "--format", "png", "-j", "1"}, Dir.path());
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(QStringLiteral("5 done, 0 failed"))) << R.Err.toStdString();
    EXPECT_EQ(FilesIn(Path("out")), (QStringList{"a.png", "b.png", "c.png", "d.png", "e.png"}));
    EXPECT_FALSE(R.Err.contains(QStringLiteral("x265"))) << "the encoder libraries print nothing";

    const TRun Info = RunPictora({"info", "--json", "in/e.heic"}, Dir.path());
    ASSERT_EQ(Info.Status, 0) << Info.Err.toStdString();
    const QJsonObject J = QJsonDocument::fromJson(Info.Out.toUtf8()).object();
    EXPECT_EQ(J.value("format").toString(), QStringLiteral("AVIF"));
    EXPECT_EQ(J.value("width").toInt(), 40);
    EXPECT_EQ(J.value("bit_depth").toInt(), 8);
    EXPECT_EQ(J.value("alpha").toBool(), false);
}

// Every lossy format at two qualities: the lower one is smaller, and each
// output reads back at the input's size.
TEST_F(CliFormats, LossyOutputsFollowQuality)
{
    MakeInput(QStringLiteral("p.jpg"), 64, 48);
    for (const char* Ext : {"webp", "heic", "avif"}) {
        SCOPED_TRACE(Ext);
        qint64 Sizes[2] = {};
        for (int Q : {10, 95}) {
            const QString Out = QStringLiteral("q%1.%2").arg(Q).arg(QLatin1String(Ext));
            const TRun R = RunPictora({"convert", "p.jpg", "-o", Out, "--quality", QString::number(Q)}, Dir.path());
            ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
            Sizes[Q == 95] = QFileInfo(Path(Out)).size();
            const TRun Info = RunPictora({"info", "--json", Out}, Dir.path());
            ASSERT_EQ(Info.Status, 0) << Info.Err.toStdString();
            EXPECT_EQ(QJsonDocument::fromJson(Info.Out.toUtf8()).object().value("width").toInt(), 64);
        }
        EXPECT_LT(Sizes[0], Sizes[1]);
    }
}

// A transparent PNG: info says it has alpha; a PNG output keeps it; a BMP
// output is composited over white, or over --background (a colour name or
// #rrggbb), exactly; a colour the tool cannot read is a usage error that
// names the option.
TEST_F(CliFormats, TransparencyIsKeptOrCompositedOverTheBackground)
{
    QImage Source(4, 1, QImage::Format_ARGB32);
    for (int X = 0; X < 4; ++X)
        Source.setPixel(X, 0, qRgba(40, 200, 60, X * 85));  // alpha 0, 85, 170, 255
    ASSERT_TRUE(Source.save(Path("t.png")));

    const TRun Info = RunPictora({"info", "--json", "t.png"}, Dir.path());
    ASSERT_EQ(Info.Status, 0) << Info.Err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(Info.Out.toUtf8()).object().value("alpha").toBool(), true);

    struct TRow {
        QStringList Args;
        const char* Output;
        QRgb Want[4];  // each channel round((c a + b (255 - a)) / 255)
    };
    const TRow Rows[] = {
        {{}, "white.bmp", {qRgb(255, 255, 255), qRgb(183, 237, 190), qRgb(112, 218, 125), qRgb(40, 200, 60)}},
        {{"--background", "#204080"}, "teal.bmp", {qRgb(32, 64, 128), qRgb(35, 109, 105), qRgb(37, 155, 83), qRgb(40, 200, 60)}},
        {{"--background", "black"}, "black.bmp", {qRgb(0, 0, 0), qRgb(13, 67, 20), qRgb(27, 133, 40), qRgb(40, 200, 60)}},
        {{"--background", "black"}, "kept.png", {qRgba(40, 200, 60, 0), qRgba(40, 200, 60, 85), qRgba(40, 200, 60, 170), qRgb(40, 200, 60)}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Output);
        const TRun R = RunPictora(QStringList{"convert", "t.png", "-o", Row.Output} + Row.Args, Dir.path());
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        const QImage Out = QImage(Path(Row.Output)).convertToFormat(QImage::Format_ARGB32);
        for (int X = 0; X < 4; ++X)
            EXPECT_EQ(Out.pixel(X, 0), Row.Want[X]) << X;
    }
    for (const char* Bad : {"nocolour", "#12345", "#11223344"}) {
        const TRun R = RunPictora({"convert", "t.png", "-o", "bad.jpg", "--background", Bad}, Dir.path());
        EXPECT_EQ(R.Status, 2) << Bad;
        EXPECT_TRUE(R.Err.contains(QStringLiteral("--background"))) << R.Err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("bad.jpg")));
    }
}
