// The folder commands of the window: the thumbnail strip's order and current
// item, the rename rules, trash in a temporary XDG home, the slideshow
// skipping a bad file, the print placement, the information rows with the
// camera data, and HEIF thumbnails through the registered reader.
#include "app/FileCommands.h"
#include "app/FolderCommands.h"
#include "app/InfoPanel.h"
#include "app/PrintLayout.h"
#include "app/Slideshow.h"
#include "app/ThumbnailStrip.h"
#include "control/ThumbnailMaker.h"
#include "jpeg/JPEGTestUtil.h"
#include "support/RunEvents.h"
#include "support/WindowFixture.h"
#include "CameraExif.h"
#include "FormatFiles.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pictora;
using namespace jpegtest;
using testsupport::RunEventsUntil;

namespace {

// A folder of pictures (two JPEGs, a BMP, a damaged JPEG, a text file) and
// a cache, trash and settings of the test's own.
class FolderWindow : public testsupport::TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        ASSERT_TRUE(Home.isValid());
        for (const char* Name : {"XDG_CACHE_HOME", "XDG_DATA_HOME"})
            Saved.emplace_back(Name, qgetenv(Name));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Home.filePath(QStringLiteral("cache"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))));
        QDir().mkpath(Home.filePath(QStringLiteral("data")));
        // Settings of the test's own, not the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Home.filePath(QStringLiteral("config")));
        Ten = Write(QStringLiteral("photo 10.jpg"), MakeJPEG(PhotoPattern(320, 240, 3, 1)));
        Nine = Write(QStringLiteral("photo 9.jpg"), MakeJPEG(PhotoPattern(240, 320, 3, 2)));
        Broken = Write(QStringLiteral("broken.jpg"), "this is no picture");
        QImage Blue(64, 48, QImage::Format_RGB32);
        Blue.fill(Qt::blue);
        Bmp = WriteBmp(QStringLiteral("a.bmp"), Blue);
        Write(QStringLiteral("notes.txt"), "not a picture name");
        StartWindow();
        Form->Folder->SetThumbnailsShown(true);
        Form->Folder->SetInformationShown(false);
        Form->Folder->SetConfirmTrash(false);
    }
    void TearDown() override
    {
        TWindowTest::TearDown();
        for (const auto& [Name, Value] : Saved)
            qputenv(Name, Value);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    TThumbnailStrip& Strip() { return *Form->Folder->Strip(); }

    QTemporaryDir Home;
    QString Ten, Nine, Broken, Bmp;
    std::vector<std::pair<const char*, QByteArray>> Saved;
};

}  // namespace

// The strip holds the folder's pictures in browsing order (natural order,
// pictures only), highlights the one shown, marks the damaged one, and a
// click loads the picture clicked.
TEST_F(FolderWindow, TheStripFollowsTheFolderInBrowsingOrder)
{
    Form->LoadPicture(Nine);
    ASSERT_TRUE(Messages.empty());
    ASSERT_TRUE(Strip().isVisible());
    EXPECT_EQ(Strip().Files(), (QStringList{Bmp, Broken, Nine, Ten}));
    EXPECT_EQ(Strip().CurrentFile(), Nine);
    EXPECT_EQ(Strip().currentRow(), 2);
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            for (int I = 0; I < 4; ++I)
                if (!Strip().HasThumbnail(I))
                    return false;
            return true;
        },
        10000));
    EXPECT_TRUE(Strip().IsBroken(1));
    EXPECT_FALSE(Strip().IsBroken(0) || Strip().IsBroken(2) || Strip().IsBroken(3));

    emit Strip().itemClicked(Strip().item(3));
    EXPECT_EQ(Form->FileName(), Ten);
    EXPECT_EQ(Strip().CurrentFile(), Ten);
    Form->NextpictureClick(Form.get());  // nothing after the last one
    EXPECT_EQ(Strip().currentRow(), 3);
    Form->PreviouspictureClick(Form.get());
    EXPECT_EQ(Strip().CurrentFile(), Nine);

    Form->Folder->ThumbnailsItem->trigger();
    EXPECT_FALSE(Strip().isVisible());
    Form->Folder->ThumbnailsItem->trigger();
    EXPECT_TRUE(Strip().isVisible());
    Form->Folder->SetSlideshowInterval(2500);
    TForm1 Again;
    EXPECT_TRUE(Again.Folder->ThumbnailsItem->isChecked()) << "the toggle is remembered";
    EXPECT_EQ(Again.Folder->SlideshowInterval(), 2500);
}

// Delete moves the file into the user's trash and shows the next picture;
// a file that cannot be trashed keeps the picture, with the reason shown.
TEST_F(FolderWindow, TrashMovesTheFileAndShowsTheNextPicture)
{
    Form->LoadPicture(Nine);
    Form->Folder->TrashItem->trigger();
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(QFileInfo::exists(Nine));
    EXPECT_TRUE(QFileInfo::exists(Home.filePath(QStringLiteral("data/Trash/files/photo 9.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(Home.filePath(QStringLiteral("data/Trash/info/photo 9.jpg.trashinfo"))));
    EXPECT_EQ(Form->FileName(), Ten);
    EXPECT_EQ(Strip().Files(), (QStringList{Bmp, Broken, Ten}));

    ASSERT_TRUE(QFile::remove(Ten));  // gone behind the window's back
    EXPECT_FALSE(Form->Folder->TrashCurrent());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("No such file"))) << Messages[0].toStdString();
    EXPECT_EQ(Form->FileName(), Ten);
}

// The rename rules, with the dialog's first selection.
TEST_F(FolderWindow, RenameRules)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    const struct {
        QString NewName;
        const char* Refusal;  // a part of the reason; nullptr: accepted
    } Cases[] = {
        {QStringLiteral("photo 11.jpg"), nullptr},
        {QStringLiteral("Photo 9.jpg"), nullptr},  // another name to a case-sensitive folder
        {QStringLiteral(".hidden"), nullptr},
        {QString(), "empty"},
        {QStringLiteral("   "), "empty"},
        {QStringLiteral("."), "cannot be names"},
        {QStringLiteral(".."), "cannot be names"},
        {QStringLiteral("a/b.jpg"), "\"/\""},
        {QStringLiteral("photo 9.jpg"), "unchanged"},
        {QStringLiteral("photo 10.jpg"), "already exists"},
        {QStringLiteral("sub"), "already exists"},
        {QString(256, u'x'), "255 bytes"},
        {QString(128, QChar(0xE9)), "255 bytes"},  // 256 bytes in UTF-8
    };
    for (const auto& C : Cases) {
        const QString Refusal = RenameRefusal(Nine, C.NewName);
        if (C.Refusal)
            EXPECT_TRUE(Refusal.contains(QString::fromUtf8(C.Refusal))) << C.NewName.toStdString() << ": "
                                                                         << Refusal.toStdString();
        else
            EXPECT_TRUE(Refusal.isEmpty()) << C.NewName.toStdString() << ": " << Refusal.toStdString();
    }
    const std::pair<const char*, int> Selections[] = {
        {"photo.jpg", 5}, {"archive.tar.gz", 11}, {".hidden", 7}, {"README", 6}, {"a.", 1}};
    for (const auto& [Name, Length] : Selections)
        EXPECT_EQ(RenameSelectionLength(QString::fromLatin1(Name)), Length) << Name;

    // Through the window: the picture stays, under its new name.
    Form->LoadPicture(Nine);
    ASSERT_TRUE(Form->Folder->RenameCurrent(QStringLiteral("photo 11.jpg")));
    EXPECT_EQ(Form->FileName(), Dir.filePath(QStringLiteral("photo 11.jpg")));
    EXPECT_EQ(Strip().CurrentFile(), Form->FileName());
    EXPECT_FALSE(Form->Folder->RenameCurrent(QStringLiteral("photo 10.jpg")));
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(Form->FileName()));
}

// Copy and move refuse to replace a file in the target folder.
TEST_F(FolderWindow, CopyAndMoveToAnotherFolder)
{
    const QString Target = Home.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(Target));
    Form->LoadPicture(Nine);
    EXPECT_TRUE(Form->Folder->CopyCurrentTo(Target));
    EXPECT_TRUE(QFileInfo::exists(Target + QStringLiteral("/photo 9.jpg")));
    EXPECT_FALSE(Form->Folder->CopyCurrentTo(Target));
    EXPECT_FALSE(Form->Folder->MoveCurrentTo(Target));
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Form->FileName(), Nine);
    EXPECT_TRUE(QFileInfo::exists(Nine));
    ASSERT_TRUE(QFile::remove(Target + QStringLiteral("/photo 9.jpg")));
    EXPECT_TRUE(Form->Folder->MoveCurrentTo(Target));
    EXPECT_FALSE(QFileInfo::exists(Nine));
    EXPECT_EQ(Form->FileName(), Ten);
}

// The slideshow goes on from the current picture, skips the file it cannot
// read, pauses on a key and ends on Esc with the picture it showed last.
TEST_F(FolderWindow, TheSlideshowSkipsABadFile)
{
    TSlideshow Show(QStringList{Bmp, Broken, Nine, Ten}, 0, 40);
    Show.setAttribute(Qt::WA_DeleteOnClose, false);
    QString Ended = QStringLiteral("not yet");
    QObject::connect(&Show, &TSlideshow::Finished, [&](const QString& Last) { Ended = Last; });
    Show.Begin(false);
    EXPECT_EQ(Show.CurrentFile(), Bmp);
    EXPECT_EQ(Show.CurrentImage().size(), QSize(64, 48));
    ASSERT_TRUE(RunEventsUntil([&] { return Show.CurrentFile() != Bmp; }, 5000));
    EXPECT_EQ(Show.CurrentFile(), Nine) << "the damaged file is skipped";
    QKeyEvent Space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&Show, &Space);
    EXPECT_TRUE(Show.Paused());
    testsupport::RunEventsFor(150);
    EXPECT_EQ(Show.CurrentFile(), Nine);
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&Show, &Escape);
    EXPECT_EQ(Ended, Nine);

    TSlideshow Nothing(QStringList{Broken}, 0, 40);
    Nothing.setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(&Nothing, &TSlideshow::Finished, [&](const QString& Last) { Ended = Last; });
    Nothing.Begin(false);
    EXPECT_TRUE(Ended.isEmpty()) << "nothing readable: it ends at once";
}

// Landscape paper for a wide picture, fitted or at the chosen width,
// reduced when that does not fit, always centred in the printable area.
TEST(PrintLayout, PlacesThePictureOnThePage)
{
    const QSizeF A4(210, 297);
    const QMarginsF Margins(10, 10, 10, 10);
    const struct {
        const char* Name;
        QSize Pixels;
        TPrintChoice Choice;
        QPageLayout::Orientation Orientation;
        QRectF Target;
        bool Shrunk;
    } Cases[] = {
        {"wide, fitted", {4000, 3000}, {true, 0}, QPageLayout::Landscape, {10 + (277 - 760 / 3.0) / 2, 10, 760 / 3.0, 190}, false},
        {"tall, fitted", {3000, 4000}, {true, 0}, QPageLayout::Portrait, {10, 10 + (277 - 760 / 3.0) / 2, 190, 760 / 3.0}, false},
        {"square", {500, 500}, {true, 0}, QPageLayout::Portrait, {10, 10 + (277 - 190) / 2.0, 190, 190}, false},
        {"10 cm wide", {3000, 4000}, {false, 10}, QPageLayout::Portrait, {55, 10 + (277 - 400 / 3.0) / 2, 100, 400 / 3.0}, false},
        {"50 cm wide", {3000, 4000}, {false, 50}, QPageLayout::Portrait, {10, 10 + (277 - 760 / 3.0) / 2, 190, 760 / 3.0}, true},
        {"no pixels", {0, 10}, {true, 0}, QPageLayout::Portrait, {}, false},
    };
    for (const auto& C : Cases) {
        const TPrintPlacement P = PlacePrint(C.Pixels, A4, Margins, C.Choice);
        EXPECT_EQ(P.Orientation, C.Orientation) << C.Name;
        EXPECT_NEAR(P.Target.left(), C.Target.left(), 1e-9) << C.Name;
        EXPECT_NEAR(P.Target.top(), C.Target.top(), 1e-9) << C.Name;
        EXPECT_NEAR(P.Target.width(), C.Target.width(), 1e-9) << C.Name;
        EXPECT_NEAR(P.Target.height(), C.Target.height(), 1e-9) << C.Name;
        EXPECT_EQ(P.Shrunk, C.Shrunk) << C.Name;
    }
}

// The panel leaves out what is not known.
TEST_F(FolderWindow, TheInformationPanelLeavesOutMissingFields)
{
    const auto Labels = [](const QList<TInfoRow>& Rows) {
        QStringList L;
        for (const TInfoRow& R : Rows)
            L << R.Group + u'/' + R.Label;
        return L;
    };
    TPictureFacts Startup;
    Startup.PixelSize = QSize(240, 180);
    EXPECT_EQ(Labels(InfoRows(Startup)), QStringList{QStringLiteral("Picture/Pixels")});

    TPictureFacts Photo;
    Photo.FileName = Nine;
    Photo.PixelSize = QSize(240, 320);
    Photo.Format = QStringLiteral("JPEG");
    Photo.Load.StoredOrientation = 6;
    Photo.Load.Oriented = true;
    Photo.Camera.Model = QStringLiteral("X100");
    Photo.Camera.Iso = QStringLiteral("200");
    EXPECT_EQ(Labels(InfoRows(Photo)),
              (QStringList{"File/Name", "File/Folder", "File/Size", "File/Modified", "Picture/Pixels", "Picture/Format",
                           "Picture/Orientation", "Camera/Model", "Camera/ISO"}));

    Form->Folder->SetInformationShown(true);
    Form->LoadPicture(Nine);
    const QList<TInfoRow>& Shown = Form->Folder->Panel()->Rows();
    ASSERT_GE(Shown.size(), 6);
    EXPECT_EQ(Shown[0].Value, QStringLiteral("photo 9.jpg"));
    EXPECT_TRUE(Labels(Shown).contains(QStringLiteral("Picture/Format")));
}

// A camera's Exif block gives the camera rows in words, from a JPEG's APP1
// block and from a HEIC's Exif item alike.
TEST_F(FolderWindow, TheInformationPanelShowsTheCameraData)
{
    const QByteArray Tiff = formatstest::CameraTiff();
    const QString Jpeg = Home.filePath(QStringLiteral("camera.jpg")), Heic = Home.filePath(QStringLiteral("camera.heic"));
    ASSERT_TRUE(formatstest::WriteFile(Jpeg, WithExif(MakeJPEG(PhotoPattern(40, 30, 3)), formatstest::ExifPayload(Tiff))));
    ASSERT_TRUE(formatstest::WriteFile(Heic, formatstest::EncodeHEIF(formatstest::QuadrantPicture(false), "heic", 8, 1, 50, Tiff)));
    const QString Taken = QLocale().toString(QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22)), QLocale::ShortFormat);
    for (const QString& File : {Jpeg, Heic}) {
        const TCameraFacts C = ReadCameraFacts(File);
        EXPECT_EQ(C.Make, QStringLiteral("Fictive")) << File.toStdString();
        EXPECT_EQ(C.Model, QStringLiteral("Fictive Z9"));
        EXPECT_EQ(C.Lens, QStringLiteral("24-70mm F2.8"));
        EXPECT_EQ(C.DateTaken, Taken);
        EXPECT_EQ(C.Exposure, QStringLiteral("1/125 s"));
        EXPECT_EQ(C.FNumber, QStringLiteral("f/2.8"));
        EXPECT_EQ(C.Iso, QStringLiteral("200"));
        EXPECT_EQ(C.FocalLength, QStringLiteral("4.2 mm"));
        EXPECT_EQ(C.Gps, QStringLiteral("33.875000° S, 151.210000° E"));
    }
    // Files without camera data (or with none readable) give no camera row.
    for (const QString& File : {Nine, Broken})
        EXPECT_EQ(ReadCameraFacts(File), TCameraFacts{}) << File.toStdString();

    Form->Folder->SetInformationShown(true);
    Form->LoadPicture(Jpeg);
    QStringList Camera;
    for (const TInfoRow& R : Form->Folder->Panel()->Rows())
        if (R.Group == u"Camera")
            Camera << R.Label;
    EXPECT_EQ(Camera, (QStringList{"Make", "Model", "Lens", "Taken", "Exposure", "Aperture", "ISO", "Focal length", "GPS"}));
}

// The panel's wrapped values take the lines they need at every width: after
// the window grew and shrank again, no value is cut or keeps the lines of
// the old width.
TEST_F(FolderWindow, TheInformationPanelWrapsAgainAfterAResize)
{
    const QString Deep = Home.filePath(QStringLiteral("a folder with a rather long name/and a second one inside it"));
    ASSERT_TRUE(QDir().mkpath(Deep));
    const QString File = Deep + QStringLiteral("/a picture with a long name that needs a few lines.jpg");
    ASSERT_TRUE(QFile::copy(Nine, File));
    Form->Folder->SetInformationShown(true);
    Form->LoadPicture(File);
    const TInfoPanel* Panel = Form->Folder->Panel();
    for (const QSize Size : {QSize(700, 500), QSize(1400, 900), QSize(600, 450), QSize(1200, 800)}) {
        Form->resize(Size);
        for (int I = 0; I < 5; ++I)
            QApplication::processEvents();
        for (const QLabel* Value : Panel->findChildren<QLabel*>()) {
            if (!Value->wordWrap())
                continue;
            EXPECT_GE(Value->height(), Value->heightForWidth(Value->width()))
                << Size.width() << " x " << Size.height() << ": " << Value->text().toStdString();
            EXPECT_TRUE(Panel->rect().contains(Value->geometry())) << Value->text().toStdString();
        }
    }
}

// Full screen shows the picture alone: the strip and the panel hide, stay
// hidden while browsing, and come back after.
TEST_F(FolderWindow, FullScreenShowsThePictureAlone)
{
    Form->Folder->SetInformationShown(true);
    Form->LoadPicture(Nine);
    QWidget* Docks[] = {Strip().parentWidget(), Form->Folder->Panel()->parentWidget()};
    const auto Shown = [&] { return Docks[0]->isVisible() && Docks[1]->isVisible(); };
    const auto Hidden = [&] { return !Docks[0]->isVisible() && !Docks[1]->isVisible(); };
    ASSERT_TRUE(Shown());
    Form->SetFullScreenView(true);
    EXPECT_TRUE(Hidden());
    Form->NextpictureClick(Form.get());
    EXPECT_EQ(Form->FileName(), Ten);
    EXPECT_TRUE(Hidden()) << "browsing in full screen";
    Form->SetFullScreenView(false);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Strip().currentItem()->data(Qt::UserRole).toString(), Ten) << "the strip follows what was shown";
}

// The pictures and the adjustments keep their room beside the strip and the
// panel, whichever parts are shown.
TEST_F(FolderWindow, TheDocksLeaveRoomForTheWindowsParts)
{
    Form->Folder->SetInformationShown(true);
    Form->LoadPicture(Nine);
    QWidget* Central = Form->centralWidget();
    for (const bool Original : {true, false})
        for (const bool Adjustments : {true, false}) {
            Form->SetOriginalShown(Original);
            Form->SetAdjustmentsShown(Adjustments);
            QApplication::processEvents();
            const QRect Room = Central->rect();
            const QString Case = QStringLiteral("original %1, adjustments %2").arg(Original).arg(Adjustments);
            EXPECT_TRUE(Room.contains(Form->img->geometry())) << Case.toStdString();
            if (Original) {
                EXPECT_TRUE(Room.contains(Form->original->geometry())) << Case.toStdString();
                EXPECT_FALSE(Form->img->geometry().intersects(Form->original->geometry())) << Case.toStdString();
            }
            for (QWidget* Part : Central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (Part == Form->img || Part == Form->original || !Part->isVisibleTo(Central))
                    continue;
                EXPECT_TRUE(Room.contains(Part->geometry())) << Case.toStdString() << " " << Part->objectName().toStdString();
                EXPECT_FALSE(Part->geometry().intersects(Form->img->geometry())) << Case.toStdString();
            }
        }
}

// The window gives the thumbnail maker libheif's reader: HEIC and AVIF
// thumbnails come from the file's thumbnail item, and a file without one is
// decoded whole (Qt reads neither format).
TEST_F(FolderWindow, HEIFThumbnailsComeFromTheirItem)
{
    const QImage Picture = formatstest::QuadrantPicture(false);
    for (const char* Codec : {"heic", "avif"}) {
        const QString File = Home.filePath(QStringLiteral("item.") + QLatin1String(Codec));
        ASSERT_TRUE(formatstest::WriteFile(File, formatstest::EncodeHEIF(Picture, Codec, 8, 1, 50, {}, 16)));
        const TMadeThumbnail Made = MakeThumbnail(File, 128);
        EXPECT_EQ(Made.Source, TThumbnailSource::EmbeddedItem) << Codec;
        EXPECT_EQ(Made.Image.size(), QSize(16, 12)) << Codec;
        EXPECT_GT(qRed(Made.Image.pixel(3, 3)), 200) << Codec << ": the top left quadrant is red";
    }
    const QString Plain = Home.filePath(QStringLiteral("plain.hif"));
    ASSERT_TRUE(formatstest::WriteFile(Plain, formatstest::EncodeHEIF(Picture, "heic", 8, 1, 50)));
    EXPECT_EQ(MakeThumbnail(Plain, 128).Image.size(), Picture.size());
}

// After a load the next JPEG is decoded ahead; going forward takes it, with
// the same pixels and report as a load of its own.
TEST_F(FolderWindow, TheNextPictureIsDecodedAhead)
{
    Form->LoadPicture(Nine);
    TNextPicture& Ahead = Form->Folder->DecodedAhead();
    EXPECT_EQ(Ahead.Prepared(), Ten);
    ASSERT_TRUE(RunEventsUntil([&] { return Ahead.Finished(); }, 10000));
    Form->NextpictureClick(Form.get());
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Form->FileName(), Ten);
    EXPECT_TRUE(Ahead.Prepared().isEmpty()) << "nothing after the last picture";
    const QImage Taken = Form->Source().Image();
    Form->PreviouspictureClick(Form.get());
    Form->NextpictureClick(Form.get());  // decoded ahead again, taken again
    TPictora Plain(nullptr);
    Plain.SetAutoOrient(true);
    Plain.SetColorManagement(true);
    Plain.LoadImageFile(Ten);
    EXPECT_EQ(Taken, Plain.Picture()->Bitmap()->Image());
    EXPECT_EQ(Form->Source().Image(), Taken);
}

// Going forward shows exactly what a load of its own shows: the pyramid, the
// fitted and adjusted views and their graphs' bins made with the picture on
// the worker give the pictures and graphs of a plain load. A view made for
// another size (the window grew meanwhile) is drawn again, and one made for
// other slider amounts is adjusted again.
TEST_F(FolderWindow, GoingForwardShowsWhatAPlainLoadShows)
{
    const auto Shown = [&] {
        return std::vector<QImage>{Pixels(Form->img), Pixels(Form->original), Form->PaintBox1->grab().toImage(),
                                   Form->PaintBox2->grab().toImage()};
    };
    // The strip's dock comes with the first file; the view's box then stays.
    Form->LoadPicture(Bmp);
    testsupport::RunEventsFor(50);
    const QSize First = Form->size();
    const struct {
        const char* Name;
        int Lightness, LightnessMeanwhile;
        QSize Grown;
        int ReadyViews;
    } Cases[] = {
        {"as loaded", 0, 0, {}, 1},
        {"sliders moved", 30, 30, {}, 1},
        {"sliders moved meanwhile", 0, -20, {}, 1},
        {"window grown meanwhile", 0, 0, {160, 120}, 0},
    };
    for (const auto& C : Cases) {
        Form->lightness->setValue(C.Lightness);
        Form->LoadPicture(Nine);
        ASSERT_TRUE(RunEventsUntil([&] { return Form->Folder->DecodedAhead().Finished(); }, 10000)) << C.Name;
        Form->lightness->setValue(C.LightnessMeanwhile);
        if (!C.Grown.isEmpty()) {
            const QSize Box = Form->FittedBox();
            Form->resize(First + C.Grown);
            testsupport::RunEventsFor(50);
            ASSERT_NE(Form->FittedBox(), Box) << C.Name;
        }
        const int Before = Form->PipelineState().ReadyViews;
        Form->NextpictureClick(Form.get());
        ASSERT_EQ(Form->FileName(), Ten) << C.Name;
        EXPECT_EQ(Form->PipelineState().ReadyViews - Before, C.ReadyViews) << C.Name;
        const std::vector<QImage> Ahead = Shown();
        Form->LoadPicture(Ten);  // the last picture: nothing was decoded after it
        EXPECT_EQ(Form->PipelineState().ReadyViews - Before, C.ReadyViews) << C.Name;
        const std::vector<QImage> Plain = Shown();
        for (size_t I = 0; I < Plain.size(); ++I)
            EXPECT_EQ(Ahead[I], Plain[I]) << C.Name << ", picture " << I;
        EXPECT_TRUE(Messages.empty()) << C.Name;
        Form->resize(First);
        testsupport::RunEventsFor(50);
    }
}

// A wide picture goes to a PDF printer on landscape paper.
TEST(PrintLayout, PrintsOnPaperTurnedTheWayThePictureIs)
{
    QTemporaryDir Dir;
    QImage Wide(300, 200, QImage::Format_RGB32);
    Wide.fill(Qt::darkGreen);
    for (const auto& [Picture, Landscape] : {std::pair{Wide, true}, std::pair{Wide.transformed(QTransform().rotate(90)), false}}) {
        const QString Pdf = Dir.filePath(Landscape ? QStringLiteral("wide.pdf") : QStringLiteral("tall.pdf"));
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Pdf);
        Printer.setPageSize(QPageSize(QPageSize::A4));
        QString Reason;
        ASSERT_TRUE(PrintOn(Printer, Picture, TPrintChoice{false, 12.0}, &Reason)) << Reason.toStdString();
        const QByteArray Bytes = apptest::ReadBytes(Pdf);
        ASSERT_TRUE(Bytes.startsWith("%PDF"));
        // The page's size in points: A4 is 595 x 842, turned for a wide picture.
        const qsizetype Box = Bytes.indexOf("/MediaBox");
        ASSERT_GE(Box, 0);
        const QList<QByteArray> Numbers =
            Bytes.mid(Box, Bytes.indexOf(']', Box) - Box).split('[').last().simplified().split(' ');
        ASSERT_EQ(Numbers.size(), 4);
        EXPECT_EQ(Numbers[2].toDouble() > Numbers[3].toDouble(), Landscape) << Bytes.mid(Box, 40).toStdString();
    }
}

// Rename offers the name with the part before the extension selected.
TEST_F(FolderWindow, TheRenameDialogSelectsTheNameWithoutItsExtension)
{
    Form->LoadPicture(Nine);
    QString Selected = QStringLiteral("no dialog");
    QTimer::singleShot(100, [&] {
        if (auto* Dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            if (auto* Edit = Dialog->findChild<QLineEdit*>())
                Selected = Edit->selectedText();
            Dialog->reject();
        }
    });
    Form->Folder->RenameItem->trigger();
    EXPECT_EQ(Selected, QStringLiteral("photo 9"));
    EXPECT_EQ(Form->FileName(), Nine);
}
