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
