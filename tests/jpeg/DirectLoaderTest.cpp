// TPictora::LoadImageFile and LoadJPEGFile: routing by extension, scale,
// block smoothing, progress displays, and bad files.

#include "JPEGTestUtil.h"
#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace jpegtest;
using namespace pictora;

namespace {

// Records a copy of the picture at every paint.
class TProbeControl : public TPictora {
public:
    using TPictora::TPictora;
    // Copies of the bitmap in paint order. The progress test clears this after the window is
    // shown, so only paints caused by the load remain.
    std::vector<QImage> Shown;

protected:
    // Copies the picture before the base class paints it. copy() takes a deep copy, so each entry
    // keeps the rows as they were at that paint while decoding goes on writing into the bitmap.
    void Paint() override
    {
        // dynamic_cast gives null when the picture's graphic is not a TBitmap, and then nothing is
        // recorded for that paint.
        if (auto* Bitmap = dynamic_cast<TBitmap*>(Picture()->Graphic()))
            Shown.push_back(Bitmap->Image().copy());
        TPictora::Paint();
    }
};

// Files the process has open.
int OpenFiles()
{
    // Counts the entries of /proc/self/fd, which exists only on Linux. QDir::System is needed
    // because these entries are links to sockets, pipes and devices as well as files. The count
    // includes the descriptor used to read the directory, but the tests only compare a count taken
    // before a load with one taken after, so that extra entry cancels out.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Fixture for the loader tests. Each test gets a fresh temporary directory for its files.
class DirectLoader : public testing::Test {
protected:
    // Calling this before every test is harmless: the registration test shows that a second call
    // adds no formats.
    void SetUp() override { RegisterJPEGFileFormats(); }

    // Writes Bytes to Name inside the temporary directory and returns the full path. Parent
    // folders are created first, so a name such as "folder.jpg/picture" turns folder.jpg into a
    // directory.
    QString Write(const QString& Name, const QByteArray& Bytes)
    {
        const QString Path = Dir.filePath(Name);
        QDir().mkpath(QFileInfo(Path).path());
        QFile F(Path);
        // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function, which a
        // function returning a value cannot do. A failed open is recorded and the path is still
        // returned.
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        // F is closed when it goes out of scope here, so the bytes are on disk before the caller
        // loads the path.
        return Path;
    }

    // Loads Jpeg through a new control, so no settings carry over from one call to the next. The
    // file is always named picture.jpg and is overwritten on each call; the .jpg name sends it
    // down the direct path. Returns the resulting bitmap as RGB pixels.
    TPixels Load(const QByteArray& Jpeg, int ScaleRatio = 100, bool BlockSmoothing = false)
    {
        TPictora Control(nullptr);
        Control.SetScaleRatio(Interval100(ScaleRatio));
        Control.SetBlockSmoothing(BlockSmoothing);
        Control.LoadImageFile(Write(QStringLiteral("picture.jpg"), Jpeg));
        return BitmapRGB(*Control.Picture()->Bitmap());
    }

    // A QTemporaryDir deletes itself and everything in it when the fixture is destroyed.
    QTemporaryDir Dir;
};

}  // namespace

TEST(ScaleDenominator, FollowsTheFourScalesForEveryRatio)
{
    // Worked cases: Ratio 12 gives 96 <= 100, so 8. Ratio 13 gives 104 for the 1/8 check, but 52
    // <= 100 for 1/4, so 4. Ratio 51 passes none of the checks (51 * 2 = 102), so 1. Ratio 0 gives
    // 8.
    for (int Ratio = 0; Ratio <= 255; ++Ratio) {
        // The smallest of 1/8, 1/4, 1/2, 1/1 not below Ratio / 100.
        const int Expected = Ratio * 8 <= 100 ? 8 : Ratio * 4 <= 100 ? 4 : Ratio * 2 <= 100 ? 2 : 1;
        // ASSERT stops at the first mismatch and prints the ratio that caused it.
        ASSERT_EQ(ScaleDenominator(Ratio), Expected) << Ratio;
    }
}

TEST_F(DirectLoader, ScaleRatioGivesTheTableSizesAndDjpegPixels)
{
    // Odd sizes show how scaled sizes round up. 101 x 75 becomes 51 x 38 at 1/2, 26 x 19 at 1/4,
    // and 13 x 10 at 1/8. At 1/8, for example, 101 / 8 = 12.625 and 75 / 8 = 9.375, which round up
    // to 13 and 10.
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(101, 75, 3));
    const struct {
        int Ratio, Width, Height, Denominator;
    } Cases[] = {{100, 101, 75, 1}, {51, 101, 75, 1}, {50, 51, 38, 2}, {26, 51, 38, 2},
                 {25, 26, 19, 4},   {13, 26, 19, 4},  {12, 13, 10, 8}, {0, 13, 10, 8}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Ratio);
        const TPixels Got = Load(Jpeg, Case.Ratio);
        EXPECT_EQ(Got.Width, Case.Width);
        EXPECT_EQ(Got.Height, Case.Height);
        // FirstDifference returns -1 when the two sets of pixels match.
        EXPECT_EQ(FirstDifference(Got, Djpeg(Jpeg, Case.Denominator)), -1);
    }
}

TEST_F(DirectLoader, PixelsEqualDjpegForEveryKindAndScale)
{
    const struct {
        const char* Name;
        int Width, Height;
        TJPEGSpec Spec;
    } Kinds[] = {
        {"baseline 4:2:0", 83, 45, {}},
        {"4:2:2", 64, 29, {JCS_RGB, JCS_UNKNOWN, 2, 1}},
        {"4:4:4", 35, 41, {JCS_RGB, JCS_UNKNOWN, 1, 1}},
        {"progressive", 77, 52, {JCS_RGB, JCS_UNKNOWN, 2, 2, true}},
        {"grayscale", 50, 37, {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1}},
        {"restart markers", 70, 66, {JCS_RGB, JCS_UNKNOWN, 2, 2, false, 1}},
        {"RGB colour space", 41, 27, {JCS_RGB, JCS_RGB, 1, 1}},
    };
    for (const auto& Kind : Kinds) {
        // Grayscale kinds are built from one channel. Djpeg's output then goes through GrayToRGB,
        // because Load always returns the RGB pixels of the bitmap.
        const int Channels = Kind.Spec.InSpace == JCS_GRAYSCALE ? 1 : 3;
        const QByteArray Jpeg = MakeJPEG(PhotoPattern(Kind.Width, Kind.Height, Channels), Kind.Spec);
        // These four ratios map to denominators 1, 2, 4 and 8.
        for (int Ratio : {100, 50, 25, 12}) {
            SCOPED_TRACE(testing::Message() << Kind.Name << " at " << Ratio);
            EXPECT_EQ(FirstDifference(Load(Jpeg, Ratio), GrayToRGB(Djpeg(Jpeg, ScaleDenominator(Ratio)))), -1);
        }
    }
}

TEST_F(DirectLoader, WidePictureEqualsDjpeg)
{
    // A picture 5000 pixels wide and 24 rows tall, compared with djpeg at full scale.
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(5000, 24, 3));
    EXPECT_EQ(FirstDifference(Load(Jpeg), Djpeg(Jpeg)), -1);
}

// Block smoothing only changes a progressive picture whose later scans are
// missing: such a file shows whether the switch reached the library.
TEST_F(DirectLoader, BlockSmoothingReachesTheLibrary)
{
    const QByteArray Full = MakeJPEG(PhotoPattern(96, 64, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true});
    // The first 0xDA marker starts the first scan. Searching again from two bytes past it finds
    // the start of the second scan.
    const qsizetype SecondScan = FindMarker(Full, 0xDA, FindMarker(Full, 0xDA) + 2);
    // The file is cut where the third scan begins, and an end-of-image marker (FF D9) is appended.
    // The decoder therefore sees only the first two progressive scans.
    const QByteArray Partial = Full.left(FindMarker(Full, 0xDA, SecondScan + 2)) + QByteArray("\xFF\xD9", 2);
    const TPixels On = Load(Partial, 100, true);
    const TPixels Off = Load(Partial, 100, false);
    // On and Off must differ, otherwise the file would not show whether the switch has any effect.
    EXPECT_NE(FirstDifference(On, Off), -1);
    EXPECT_EQ(FirstDifference(On, Djpeg(Partial)), -1);
    EXPECT_EQ(FirstDifference(On, PlainDecode(Partial, JCS_RGB, 1, true)), -1);
    EXPECT_EQ(FirstDifference(Off, PlainDecode(Partial, JCS_RGB, 1, false)), -1);
}

TEST_F(DirectLoader, FourComponentFilesMatchTheStreamDecoder)
{
    // Four-channel pixels, written as CMYK input and stored once as CMYK and once as YCCK.
    TPixels Ink = PhotoPattern(40, 24, 4);
    for (J_COLOR_SPACE Space : {JCS_CMYK, JCS_YCCK}) {
        const QByteArray Jpeg = MakeJPEG(Ink, {JCS_CMYK, Space, 1, 1});
        TMemoryStream Stream;
        Fill(Stream, Jpeg);
        // The reference image comes from TJPEGBitmap's own stream loader, not from djpeg.
        TJPEGBitmap Reference;
        Reference.LoadFromStream(Stream);
        EXPECT_EQ(FirstDifference(Load(Jpeg), BitmapRGB(Reference)), -1) << Space;
    }
}

// With ShowProgress, a 100-row picture is shown after 4, 36, 68 and 100
// decoded rows and once more at the end; without it only at the end.
TEST_F(DirectLoader, ProgressIsShownEvery32RowsFromTheBottom)
{
    const QByteArray Jpeg = MakeJPEG(Solid(20, 100, {30, 60, 90}), {JCS_RGB, JCS_UNKNOWN, 2, 2, false, 0, 95});
    const QString Path = Write(QStringLiteral("progress.jpg"), Jpeg);
    for (bool Progress : {true, false}) {
        SCOPED_TRACE(Progress);
        TProbeControl Control(nullptr);
        // Gives the 20 x 100 picture room to be painted at full size.
        Control.resize(40, 120);
        Control.show();
        // A window paints only once it is exposed, which the event loop tells it.
        for (int I = 0; I < 3; ++I)
            QApplication::processEvents();
        // Without an exposed window there would be no paints at all, so the test stops here rather
        // than compare empty results.
        ASSERT_TRUE(Control.windowHandle() && Control.windowHandle()->isExposed());
        // Removes the paints caused by showing the window, leaving only those caused by the load.
        Control.Shown.clear();
        Control.SetShowProgress(Progress);
        Control.LoadImageFile(Path);
        const QImage Final = Control.Picture()->Bitmap()->Image();
        std::vector<int> Decoded;
        for (const QImage& Shot : Control.Shown) {
            int Rows = 0;
            // Counts the leading rows of the snapshot that already match the final picture. A
            // snapshot of a different height counts 0. The byte count per row assumes 4 bytes per
            // pixel.
            while (Rows < Shot.height() && Shot.height() == Final.height() &&
                   std::memcmp(Shot.constScanLine(Rows), Final.constScanLine(Rows), size_t(Final.width()) * 4) == 0)
                ++Rows;
            Decoded.push_back(Rows);
        }
        // The first display comes after 4 rows, because 100 = 4 + 3 * 32, and then every 32 rows
        // (36, 68, 100). The last 100 is the repaint at the end of the load.
        const std::vector<int> Expected = Progress ? std::vector<int>{4, 36, 68, 100, 100} : std::vector<int>{100};
        EXPECT_EQ(Decoded, Expected);
    }
}

TEST_F(DirectLoader, OnlyTheJPGExtensionTakesTheDirectPath)
{
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(40, 20, 3));
    // At ScaleRatio 50 the direct path gives half the size; the picture's
    // own loader gives a TJPEGBitmap of full size.
    for (const char* Name : {"a.jpg", "b.JPG", "c.Jpg", "d.jpeg", "e.jfif"}) {
        SCOPED_TRACE(Name);
        TPictora Control(nullptr);
        Control.SetScaleRatio(50);
        Control.LoadImageFile(Write(QString::fromLatin1(Name), Jpeg));
        // Only a lower-cased ".jpg" counts as direct. ".jpeg" and ".jfif" go through the picture's
        // loader, which gives a TJPEGBitmap at the full 40 pixels.
        const bool Direct = QByteArray(Name).toLower().endsWith(".jpg");
        EXPECT_EQ(Control.Picture()->Width(), Direct ? 20 : 40);
        EXPECT_EQ(dynamic_cast<TJPEGBitmap*>(Control.Picture()->Graphic()) != nullptr, !Direct);
    }
    TPictora Control(nullptr);
    // Write makes folder.jpg a directory containing a file named "picture". The loaded path
    // therefore has no extension, and loading it raises EInvalidGraphic.
    EXPECT_THROW(Control.LoadImageFile(Write(QStringLiteral("folder.jpg/picture"), Jpeg)), EInvalidGraphic);
}

// LoadImageFile tells the user itself and then raises the silent EAbort; the
// quiet path and LoadJPEGFile show nothing and raise EFOpenError naming the
// file and the system's reason. The picture stays in every case.
TEST_F(DirectLoader, AFileThatCannotBeOpenedIsToldOnceOrRaised)
{
    std::vector<QString> Messages;
    // Replaces the message dialog with a recorder and checks the kind of box asked for. The
    // previous hook is returned and put back at the end of the test.
    auto Old = SetMessageDlgHook([&](const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int Help) {
        EXPECT_EQ(Type, mtWarning);
        EXPECT_EQ(Buttons, mbOK);
        EXPECT_EQ(Help, 0);
        Messages.push_back(Msg);
        return mrOk;
    });
    // A directory whose name ends in upper-case .JPG, so the direct path is tried on something
    // that cannot be opened as a file.
    QDir().mkpath(Dir.filePath(QStringLiteral("folder.JPG")));
    const struct {
        QString Path;
        const char* Reason;
    } Cases[] = {{Dir.filePath(QStringLiteral("none.jpg")), "No such file or directory"},
                 {Dir.filePath(QStringLiteral("folder.JPG")), "Is a directory"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Path.toStdString());
        TPictora Control(nullptr);
        // A 7 x 3 picture that should survive every failed load.
        Control.Picture()->Bitmap()->SetSize(7, 3);
        // Compared by address after the loads: the same graphic object must still be in place.
        const TGraphic* Before = Control.Picture()->Graphic();
        const QString Box = QStringLiteral("Can't open ") + Case.Path;

        Messages.clear();
        try {
            Control.LoadImageFile(Case.Path);
            ADD_FAILURE() << "no error";
        } catch (const EAbort& E) {
            EXPECT_EQ(E.Message(), Box);
        }
        // The warning is shown exactly once, and it uses the same text as the EAbort.
        EXPECT_EQ(Messages, std::vector<QString>{Box});

        Messages.clear();
        // Pointers to member functions let one loop run both the quiet path and LoadJPEGFile.
        for (auto Load : {&TPictora::LoadImageFileQuietly, &TPictora::LoadJPEGFile}) {
            try {
                (Control.*Load)(Case.Path);
                ADD_FAILURE() << "no error";
            } catch (const EFOpenError& E) {
                EXPECT_EQ(E.FileName(), Case.Path);
                EXPECT_EQ(E.Reason(), QLatin1String(Case.Reason));
                EXPECT_EQ(E.Message(), Box + QStringLiteral(": ") + QLatin1String(Case.Reason));
            }
        }
        // Neither quiet path showed a dialog.
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(Control.Picture()->Graphic(), Before);
        EXPECT_EQ(Control.Picture()->Width(), 7);
        EXPECT_EQ(Screen()->Cursor(), crDefault);
    }
    SetMessageDlgHook(Old);
}

TEST_F(DirectLoader, BadFilesRaiseAndKeepThePictureOnBothPaths)
{
    // Each bad file is tried as .jpg (direct path) and as .jpeg (the picture's loader).
    for (const TBadCase& Case : BadJPEGCases())
        for (const char* Name : {"bad.jpg", "bad.jpeg"}) {
            SCOPED_TRACE(testing::Message() << Case.Name << " as " << Name);
            TPictora Control(nullptr);
            // A 5 x 4 picture with one blue pixel, so the test can show the old picture survives
            // unchanged.
            Control.Picture()->Bitmap()->SetSize(5, 4);
            Control.Picture()->Bitmap()->Canvas()->SetPixel(2, 1, clBlue);
            const QString Path = Write(QString::fromLatin1(Name), Case.Data);
            // Taken before the load, so a descriptor left open by the failure would raise the
            // count afterwards.
            const int Files = OpenFiles();
            std::vector<TCursor> Cursors;
            // The hook records every cursor change. It is put back right after the load attempt.
            auto Old = Screen()->SetCursorHook([&](TCursor C) { Cursors.push_back(C); });
            try {
                Control.LoadImageFile(Path);
                ADD_FAILURE() << "no error";
            } catch (const EJPEGError& E) {
                EXPECT_TRUE(E.Message().startsWith(QLatin1String(Case.MessageStart))) << E.Message().toStdString();
            }
            Screen()->SetCursorHook(Old);
            EXPECT_EQ(OpenFiles(), Files);
            // The control alone sets the cursor, on both paths.
            EXPECT_EQ(Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
            EXPECT_EQ(Screen()->Cursor(), crDefault);
            // ASSERT, because the pixel check below depends on the old size still being in place.
            ASSERT_EQ(Control.Picture()->Width(), 5);
            EXPECT_EQ(Control.Picture()->Height(), 4);
            EXPECT_EQ(Control.Picture()->Bitmap()->Canvas()->Pixels(2, 1), clBlue);
            // FBitsWidth stays 0 after a failed load.
            EXPECT_EQ(Control.FBitsWidth, 0);
        }
}

// The library's comment processor is installed on the direct path too.
TEST_F(DirectLoader, CommentsOfAnyLengthDecodeAsWithout)
{
    const QByteArray Plain = MakeJPEG(PhotoPattern(33, 21, 3));
    const TPixels Expected = Load(Plain);
    for (int Length : {2, 65535})
        EXPECT_EQ(FirstDifference(Load(WithSegmentAfterSOI(Plain, JPEG_COM, QByteArray(Length - 2, 'c'))), Expected), -1)
            << Length;
}

// A small reduced size does not make a huge declared size acceptable when
// the library would first have to hold the whole picture's coefficients
// (progressive data): that memory is limited like the bitmap's.
TEST_F(DirectLoader, HugeProgressiveHeaderIsRefusedAtEveryScale)
{
    // 0xC2 is the JPEG marker for the start of a progressive frame. The declared size becomes
    // 65500 x 65500 while the data stays 64 x 64.
    const QByteArray Huge = WithHugeDeclaredSize(MakeJPEG(PhotoPattern(64, 64, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true}), 0xC2);
    const QString Path = Write(QStringLiteral("huge.jpg"), Huge);
    // Ratio 12 selects 1/8, the smallest scale; the file is refused there as well.
    for (int Ratio : {100, 12}) {
        TPictora Control(nullptr);
        Control.SetScaleRatio(Interval100(Ratio));
        Control.Picture()->Bitmap()->SetSize(3, 3);
        try {
            Control.LoadImageFile(Path);
            ADD_FAILURE() << "no error at " << Ratio;
        } catch (const EJPEGError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("JPEG image too large (65500 x 65500 pixels)")) << Ratio;
        }
        EXPECT_EQ(Control.Picture()->Width(), 3);
    }
}

// A failure after the bitmap has taken the new size (here the platform
// raising from a change notification) puts the old picture back.
TEST_F(DirectLoader, FailureAfterResizingRestoresTheOldPicture)
{
    const QString Path = Write(QStringLiteral("ok.jpg"), MakeJPEG(PhotoPattern(30, 20, 3)));
    TPictora Control(nullptr);
    Control.Picture()->Bitmap()->SetSize(6, 2);
    Control.Picture()->Bitmap()->Canvas()->SetPixel(5, 1, clLime);
    int Changes = 0;
    // The handler raises on the fourth change notification and passes all earlier ones.
    Control.Picture()->SetOnChange([&](TObject*) {
        if (++Changes == 4)
            throw EOutOfMemory(QStringLiteral("no memory"));
    });
    const int Files = OpenFiles();
    EXPECT_THROW(Control.LoadImageFile(Path), EOutOfMemory);
    // No file descriptor is left open by the failed load.
    EXPECT_EQ(OpenFiles(), Files);
    EXPECT_EQ(Control.Picture()->Width(), 6);
    EXPECT_EQ(Control.Picture()->Height(), 2);
    EXPECT_EQ(Control.Picture()->Bitmap()->Canvas()->Pixels(5, 1), clLime);
    // Once the handler is removed, the same file loads at its own width. This shows the control
    // can still load after a failed load.
    Control.Picture()->SetOnChange({});
    Control.LoadImageFile(Path);
    EXPECT_EQ(Control.Picture()->Width(), 30);
}

TEST(JPEGRegistration, RegistersTheJPEGExtensionsOnce)
{
    RegisterJPEGFileFormats();
    const qsizetype Count = TPicture::FileFormats().size();
    // A second registration must not add entries.
    RegisterJPEGFileFormats();
    EXPECT_EQ(TPicture::FileFormats().size(), Count);
    for (const char* Ext : {"jpg", "JPG", ".jpeg", "jpe", "jfif"})
        EXPECT_EQ(TPicture::FileFormatClass(QString::fromLatin1(Ext)), &CreateGraphic<TJPEGBitmap>) << Ext;
    bool Described = false;
    for (const TFileFormat& F : TPicture::FileFormats())
        Described |= F.Extension == QLatin1String("jpg") && F.Description == QLatin1String("JPEG");
    EXPECT_TRUE(Described);
}

// Whatever a program did or did not register, a control registers the JPEG
// formats before it loads anything, through its picture too.
TEST_F(DirectLoader, TheJPEGFormatsAreRegisteredBeforeTheFirstLoad)
{
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(12, 10, 3));
    const QString Path = Write(QStringLiteral("photo.jpeg"), Jpeg);
    const auto Registered = [] { return TPicture::FileFormatClass(QStringLiteral("jpeg")) == &CreateGraphic<TJPEGBitmap>; };
    const auto Load = [&](const std::function<void(TPictora&)>& How) {
        // Each way of loading starts with the JPEG class unregistered. The ASSERT only ends this
        // lambda call, not the whole test.
        TPicture::UnregisterGraphicClass(&CreateGraphic<TJPEGBitmap>);
        ASSERT_FALSE(Registered());
        TPictora Control(nullptr);
        How(Control);
        EXPECT_TRUE(Registered());
        EXPECT_NE(dynamic_cast<TJPEGBitmap*>(Control.Picture()->Graphic()), nullptr);
        EXPECT_EQ(Control.Picture()->Width(), 12);
    };
    // A .jpeg file goes through the picture's loader, which is why each way is expected to give a
    // TJPEGBitmap 12 pixels wide.
    Load([&](TPictora& C) { C.LoadImageFile(Path); });
    Load([&](TPictora& C) { C.LoadImageFileQuietly(Path); });
    Load([&](TPictora& C) { C.Picture()->LoadFromFile(Path); });
    // With the formats already registered, a second control's load must not add entries.
    const qsizetype Count = TPicture::FileFormats().size();
    TPictora Another(nullptr);
    Another.LoadImageFile(Path);
    EXPECT_EQ(TPicture::FileFormats().size(), Count);
}
