// Photos in the demonstration window, driven through the real TForm1 on the
// offscreen platform: portraits stand upright, colour profiles are applied,
// the decoder's warnings reach the status line, a JPEG too large for the
// bitmap limit opens reduced, and a saved JPEG keeps the input's metadata.
#include "CameraExif.h"

#include "app/PhotoLoading.h"
#include "jpeg/JPEGFit.h"
#include "jpeg/JPEGMetadata.h"
#include "jpeg/JPEGTestUtil.h"
#include "platform/Orientation.h"
#include "support/PicturePatterns.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QColorSpace>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pictora;
using namespace jpegtest;

namespace {

class PhotoWindow : public testsupport::TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        StartWindow();
    }

    // Loads Path into the window; fails the test when a box was shown.
    void Load(const QString& Path)
    {
        Form->LoadPicture(Path);
        ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    }
    // The picture as stored, loaded by a plain control.
    static QImage Stored(const QString& Path)
    {
        TPictora Plain(nullptr);
        Plain.LoadImageFile(Path);
        return Plain.Picture()->Bitmap()->Image();
    }
    // The JPEG Path decoded at 1/8 of its size.
    static QImage Stored8(const QString& Path)
    {
        TPictora Plain(nullptr);
        Plain.SetScaleRatio(Interval100(ScaleRatioForDenominator(8)));
        Plain.LoadJPEGFile(Path);
        return Plain.Picture()->Bitmap()->Image();
    }
};

}  // namespace

// A phone portrait (6) and a mirrored one (7) stand upright in both pictures
// and in what a save writes, on either loading path.
TEST_F(PhotoWindow, PortraitsStandUpright)
{
    const QByteArray Landscape = MakeJPEG(PhotoPattern(48, 30, 3));
    for (int Orientation : {6, 7})
        for (const char* Ext : {"jpg", "jpeg"}) {
            SCOPED_TRACE(testing::Message() << Orientation << " " << Ext);
            const QString Path = Write(QStringLiteral("portrait%1.%2").arg(Orientation).arg(QLatin1String(Ext)),
                                       WithExif(Landscape, MakeExif(Orientation, Orientation == 7)));
            Load(Path);
            QImage Upright = Stored(Path);
            OrientImage(Upright, Orientation);
            EXPECT_EQ(Form->FullSizePicture(), Upright);
            EXPECT_EQ(Upright.size(), QSize(30, 48));
            for (TPictora* Shown : {Form->img, Form->original}) {
                const QImage Fitted = Shown->Picture()->Bitmap()->Image();
                EXPECT_GT(Fitted.height(), Fitted.width()) << "the fitted pictures are upright too";
            }
        }
}

// An embedded profile is applied: a profile that swaps red and green comes
// out swapped back.
TEST_F(PhotoWindow, ColourProfilesAreApplied)
{
    const QByteArray Plain = MakeJPEG(Solid(24, 16, {200, 60, 30}), {JCS_RGB, JCS_UNKNOWN, 1, 1, false, 0, 100});
    const QRgb In = Stored(Write("plain.jpg", Plain)).pixel(3, 3);
    Load(Write("swapped.jpg", WithIcc(Plain, RedGreenSwappedSpace().iccProfile())));
    const QRgb Out = Form->FullSizePicture().pixel(3, 3);
    EXPECT_NEAR(qRed(Out), qGreen(In), 2);
    EXPECT_NEAR(qGreen(Out), qRed(In), 2);
    EXPECT_NEAR(qBlue(Out), qBlue(In), 2);
}

// The decoder's warnings appear in plain words and go with the next load.
TEST_F(PhotoWindow, TheStatusLineShowsTheLoadsWarnings)
{
    const QByteArray Good = MakeJPEG(PhotoPattern(64, 48, 3));
    Load(Write("cut.jpg", Good.left(Good.size() / 2)));
    EXPECT_EQ(Form->WarningText(), "the file ends early; the missing part is gray");
    // A failed load changes nothing shown, the warnings included.
    Form->LoadPicture(Write("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 nothing more")));
    EXPECT_EQ(Messages.size(), 1u);
    Messages.clear();
    EXPECT_EQ(Form->WarningText(), "the file ends early; the missing part is gray");
    Load(Write("good.jpg", Good));
    EXPECT_TRUE(Form->WarningText().isEmpty());
}

// The notice for a picture shown reduced (the reduction itself is the
// picture object's FitMemoryReduction).
TEST_F(PhotoWindow, ReducedScaleNoticeNamesTheScale)
{
    EXPECT_TRUE(ReducedScaleNotice(1).isEmpty());
    EXPECT_EQ(ReducedScaleNotice(4),
              "shown at 1/4 size: the full picture would exceed the 1 GiB limit; saving writes this size");
}

// The window opens one: at half size, with the notice before the decoder's
// own warning (the declared picture is far larger than its data). A plain
// control still refuses it, and too large at every scale is an error.
TEST_F(PhotoWindow, AGiantJPEGOpensReducedWithANotice)
{
    const QByteArray Small = MakeJPEG(Solid(16, 16, {90}), {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1});
    const QString Giant = Write("giant.jpg", WithDeclaredSize(Small, 16400, 16400));
    Load(Giant);
    EXPECT_EQ(Form->LoadedScaleDenominator(), 2);
    EXPECT_TRUE(Form->StatusText().contains("8200 \u00D7 8200 pixels")) << Form->StatusText().toStdString();
    EXPECT_TRUE(Form->WarningText().startsWith(ReducedScaleNotice(2) + "; ")) << Form->WarningText().toStdString();
    EXPECT_EQ(Form->temp->ScaleRatio(), 100) << "the next load is at full size again";

    TPictora Plain(nullptr);
    EXPECT_THROW(Plain.LoadImageFile(Giant), Exception);

    const QByteArray Progressive = MakeJPEG(Solid(16, 16, {90}), {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, true});
    Form->LoadPicture(Write("too large.jpg", WithDeclaredSize(Progressive, 65500, 65500, 0xC2)));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages.front().startsWith("Error reading ")) << Messages.front().toStdString();
    EXPECT_EQ(Form->LoadedScaleDenominator(), 2) << "the giant stays shown";
}

// A saved JPEG keeps the Exif block (its orientation set to 1 when the
// pixels were turned, its pixel size the saved picture's), the XMP packet and the comments; the profile only
// when the pixels were not converted from it and it is an RGB profile.
TEST_F(PhotoWindow, ASavedJPEGKeepsTheInputsMetadata)
{
    const QByteArray Plain = MakeJPEG(PhotoPattern(40, 24, 3));
    const QByteArray Xmp = XmpPayloadOf("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    auto Dressed = [&](int Orientation, const QByteArray& Profile) {
        QByteArray Jpeg = WithSegmentAfterSOI(Plain, 0xFE, "a comment");
        Jpeg = WithSegmentAfterSOI(Jpeg, 0xE1, Xmp);
        if (!Profile.isEmpty())
            Jpeg = WithIcc(Jpeg, Profile);
        return WithExif(Jpeg, MakeExif(Orientation, false));
    };
    // An RGB profile Qt cannot read (no "acsp" signature): the pixels stay
    // as stored, so the profile stays with them. A block that is no RGB
    // profile at all would not describe the colour file written, and goes.
    QByteArray Unusable(300, 'x');
    Unusable.replace(16, 4, "RGB ");
    const QByteArray NotRGB(300, 'x');
    const struct {
        const char* Name;
        QByteArray Data;
        bool ProfileKept;
    } Cases[] = {
        {"portrait.jpg", Dressed(6, {}), false},
        {"upright.jpg", Dressed(1, {}), false},
        {"converted.jpg", Dressed(8, RedGreenSwappedSpace().iccProfile()), false},
        {"unusable profile.jpg", Dressed(3, Unusable), true},
        {"no RGB profile.jpg", Dressed(3, NotRGB), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Input = Write(C.Name, C.Data);
        Load(Input);
        Form->Invert1->trigger();
        const QString Output = Dir.filePath(QStringLiteral("saved ") + C.Name);
        ASSERT_TRUE(Form->SavePicture(Output));
        const TJPEGMetadata Out = ReadJPEGMetadataFile(Output);
        // (The block's pixel size is the saved picture's: formats tests.)
        EXPECT_EQ(Out.Orientation(), 1);
        EXPECT_FALSE(Out.Exif.isEmpty());
        EXPECT_EQ(Out.Xmp, Xmp);
        EXPECT_EQ(Out.Comments, QList<QByteArray>{"a comment"});
        EXPECT_EQ(Out.IccProfile, C.ProfileKept ? Unusable : QByteArray());
    }
}

// Turns and flips of a JPEG are saved by moving its blocks, with the same
// bytes as the command-line tool's transform; they are in the effect
// history. A size the turn cannot keep whole is encoded again, and the
// status line says why.
TEST_F(PhotoWindow, TurnsSaveLosslesslyAsTheToolTransforms)
{
    const QString Program = QStringLiteral(PICTORA_CLI_PROGRAM);
    if (Program.isEmpty())
        GTEST_SKIP() << "the command-line tool is not built";
    // A camera's block (orientation 6) with a thumbnail, which both turn.
    const QByteArray Portrait =
        WithExif(MakeJPEG(PhotoPattern(64, 48, 3)), formatstest::ExifPayload(formatstest::CameraTiff(QSize(32, 16))));
    const struct {
        const char* Transform;
        QAction* TForm1::*Item;
    } Cases[] = {{"rotate-left", &TForm1::RotateLeft1}, {"rotate-right", &TForm1::RotateRight1},
                 {"flip-horizontal", &TForm1::FlipHorizontal1}};
    const QString Input = Write(QStringLiteral("portrait.jpg"), Portrait);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Transform);
        Load(Input);
        const QSize Shown = Form->img->Picture()->Bitmap()->Image().size();
        (Form.get()->*C.Item)->trigger();
        ASSERT_EQ(Form->AppliedEffects().size(), 1u);
        const QString Saved = Dir.filePath(QStringLiteral("saved.jpg"));
        QFile::remove(Saved);
        ASSERT_TRUE(Form->SavePicture(Saved));
        EXPECT_EQ(Form->statusBar()->currentMessage().toStdString(), "saved losslessly");
        QProcess Tool;
        const QString ToolOutput = Dir.filePath(QStringLiteral("tool.jpg"));
        QFile::remove(ToolOutput);
        Tool.start(Program, {QStringLiteral("transform"), QLatin1String(C.Transform), Input, QStringLiteral("-o"), ToolOutput});
        ASSERT_TRUE(Tool.waitForFinished(60000));
        ASSERT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
        EXPECT_EQ(apptest::ReadBytes(Saved), apptest::ReadBytes(ToolOutput));
        // Undo takes the turn back, Redo makes it again.
        Form->Undo1->trigger();
        EXPECT_TRUE(Form->AppliedEffects().empty());
        EXPECT_EQ(Form->img->Picture()->Bitmap()->Image().size(), Shown);
        Form->Redo1->trigger();
        EXPECT_EQ(Form->AppliedEffects().size(), 1u);
    }

    // 70 x 48 in blocks of 16: a left turn would have to move the partial
    // column of blocks at the right edge.
    Load(Write(QStringLiteral("odd.jpg"), MakeJPEG(PhotoPattern(70, 48, 3))));
    Form->RotateLeft1->trigger();
    const QString Saved = Dir.filePath(QStringLiteral("odd-saved.jpg"));
    ASSERT_TRUE(Form->SavePicture(Saved));
    EXPECT_EQ(Form->statusBar()->currentMessage().toStdString(), "saved re-encoded: the size is not a multiple of 16");
    QImage Reencoded;
    ASSERT_TRUE(Reencoded.load(Saved));
    EXPECT_EQ(Reencoded.size(), QSize(48, 70));
}

namespace {

// Calls Seen at every paint of the watched widget.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(std::function<void()> Seen) : FSeen(std::move(Seen)) {}
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            FSeen();
        return false;
    }

private:
    std::function<void()> FSeen;
};

}  // namespace

// A JPEG of 1 MiB and more is painted first decoded at 1/8 of its size and
// fitted, before the full decode is in place, then at its full size.
TEST_F(PhotoWindow, ALargeJPEGIsPaintedReducedFirst)
{
    // Red left, blue right; noise keeps the file above 1 MiB.
    const QImage Picture = testsupport::NoisyPicture(2400, 1000, [](int X, int, uint32_t R) {
        const int Noise = int(R >> 26);
        return X < 1200 ? qRgb(200 + Noise, Noise, Noise) : qRgb(Noise, Noise, 200 + Noise);
    });
    const QString Path = WriteJpeg("large.jpg", Picture);
    ASSERT_GE(QFileInfo(Path).size(), 1024 * 1024);
    ASSERT_TRUE(WorthAQuickPreview(Path));

    struct TPaint {
        QImage Shown;
        QSize Source;
    };
    std::vector<TPaint> Paints;
    QApplication::processEvents();  // the window's own first paint
    TPaintWatch Watch([&] { Paints.push_back({Form->img->Picture()->Bitmap()->Image(), Form->Source().Image().size()}); });
    Form->img->installEventFilter(&Watch);
    Load(Path);
    QApplication::processEvents();
    Form->img->removeEventFilter(&Watch);

    ASSERT_GE(Paints.size(), 2u);
    const TPaint& First = Paints.front();
    const TPaint& Last = Paints.back();
    EXPECT_EQ(Last.Source, Picture.size());
    EXPECT_NE(First.Source, Picture.size()) << "the first paint comes before the full decode is in place";
    EXPECT_EQ(First.Shown.size(), Last.Shown.size()) << "fitted as the full picture is";
    EXPECT_NE(First.Shown, Last.Shown) << "from the reduced decode, not the full one";
    const QImage Reduced = Stored8(Path).scaled(First.Shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const QPoint At : {QPoint(First.Shown.width() / 4, First.Shown.height() / 2),
                            QPoint(First.Shown.width() * 3 / 4, First.Shown.height() / 2)})
        for (int Shift : {0, 8, 16})
            EXPECT_NEAR(int((First.Shown.pixel(At) >> Shift) & 0xFF), int((Reduced.pixel(At) >> Shift) & 0xFF), 12)
                << At.x() << ", " << At.y();
}
