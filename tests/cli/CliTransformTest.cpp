// pictora transform and the turning effects through the real program: the
// blocks moved as the lossless transform moves them, in single files and in
// mirrored -d batches; sizes that need --trim, other formats and options that
// do not apply are refused with the file and the reason.
#include "CliTestUtil.h"

#include "control/LosslessTurn.h"

#include <QDir>

using namespace pictora;
using namespace clitest;

namespace {

class CliTransform : public TCliTest {
protected:
    TRun Run(const QStringList& Args) { return RunPictora(Args, Dir.path()); }
    QSize DecodedSize(const QString& Name)
    {
        QImage Image;
        Image.load(Path(Name));
        return Image.size();
    }
};

}  // namespace

TEST_F(CliTransform, MovesTheBlocksOfEachInput)
{
    const QString In = MakeInput(QStringLiteral("a.jpg"), 64, 48);
    const QByteArray Data = ReadFile(In);
    const struct {
        const char* Name;
        int Transform;
    } Cases[] = {{"rotate-left", 8}, {"rotate-right", 6}, {"rotate-180", 3}, {"flip-horizontal", 2}, {"flip-vertical", 4}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun R = Run({"transform", C.Name, "a.jpg", "-o", "out.jpg"});
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        EXPECT_EQ(ReadFile(Path("out.jpg")), TransformJPEGWithMetadata(Data, C.Transform, TEdgeBlocks::Refuse));
    }
    // Damaged data is copied as it is, with a warning.
    WriteFile(Path(QStringLiteral("cut.jpg")), Data.left(Data.size() * 2 / 3));
    const TRun Cut = Run({"transform", "rotate-right", "cut.jpg", "-o", "cut-out.jpg"});
    EXPECT_EQ(Cut.Status, 0);
    EXPECT_TRUE(Cut.Err.contains(QLatin1String("cut.jpg: warning: the data is damaged"))) << Cut.Err.toStdString();
    // The turning effects decode and encode again, for every format.
    ASSERT_EQ(Run({"effect", "rotate-left", "a.jpg", "-o", "turned.bmp"}).Status, 0);
    EXPECT_EQ(DecodedSize(QStringLiteral("turned.bmp")), QSize(48, 64));
}

TEST_F(CliTransform, BatchMirrorsFoldersAndReports)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("in/sub")));
    MakeInput(QStringLiteral("in/a.jpg"), 32, 16);
    MakeInput(QStringLiteral("in/sub/b.jpg"), 48, 32);
    MakeInput(QStringLiteral("in/odd.jpg"), 40, 20);
    const TRun R = Run({"transform", "rotate-right", "-r", "in", "-d", "out", "--report", "r.jsonl", "-j", "2"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Err.contains(QStringLiteral("in/odd.jpg: the size 40 x 20 is not a multiple of 16"))) << R.Err.toStdString();
    EXPECT_EQ(DecodedSize(QStringLiteral("out/a.jpg")), QSize(16, 32));
    EXPECT_EQ(DecodedSize(QStringLiteral("out/sub/b.jpg")), QSize(32, 48));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out/odd.jpg"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("r.jsonl"))).count('\n'), 3);
    // --trim drops the partial blocks instead: 40 x 20 has one whole row.
    ASSERT_EQ(Run({"transform", "rotate-right", "--trim", "in/odd.jpg", "-o", "trimmed.jpg"}).Status, 0);
    EXPECT_EQ(DecodedSize(QStringLiteral("trimmed.jpg")), QSize(16, 40));
}

TEST_F(CliTransform, RefusesWhatItCannotDoLosslessly)
{
    MakeInput(QStringLiteral("a.jpg"), 64, 48);
    MakeInput(QStringLiteral("odd.jpg"), 70, 48);
    MakeInput(QStringLiteral("b.bmp"), 64, 48);
    const struct {
        QStringList Args;
        int Status;
        const char* Message;
    } Cases[] = {
        {{"transform", "rotate-left", "odd.jpg", "-o", "o.jpg"}, 1, "odd.jpg: the size 70 x 48 is not a multiple of 16; --trim"},
        {{"transform", "rotate-left", "b.bmp", "-o", "o.jpg"}, 1, "b.bmp: Not a JPEG file"},
        {{"transform", "rotate-left", "a.jpg", "-o", "o.png"}, 1, "a.jpg: transform writes JPEG files only"},
        {{"transform", "rotate-left", "missing.jpg", "-o", "o.jpg"}, 1, "missing.jpg: Can't open missing.jpg"},
        {{"transform", "rotate-left", "--quality", "90", "a.jpg", "-o", "o.jpg"}, 2, "option '--quality' does not apply to 'transform'"},
        {{"transform", "invert", "a.jpg", "-o", "o.jpg"}, 2, "unknown transform 'invert'"},
        {{"transform"}, 2, "missing transform: rotate-left"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Args.join(u' ').toStdString());
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Status, C.Status);
        EXPECT_TRUE(R.Err.contains(QLatin1String(C.Message))) << R.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("o.jpg"))));
    }
}
