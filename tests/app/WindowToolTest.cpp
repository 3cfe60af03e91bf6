// The demonstration window as an everyday tool, driven through the real
// TForm1 on the offscreen platform: value-slider keys, lasting effects with
// undo, redo and reset, saving and copying the full-size picture, a window
// that grows, the status line, the load dialog, browsing a folder, and graphs
// drawn at the display's resolution.
#include "app/FolderBrowsing.h"
#include "app/FolderCommands.h"
#include "app/Real48.h"
#include "platform/Forms.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pictora;

namespace {

// Gradients in every channel, no symmetry: flips, gray and invert all change it.
QImage MakePhoto(int Width, int Height)
{
    // Red grows with X and green with Y, and neither reaches 255 because X < Width: at Width 640,
    // X = 639 gives (639 * 255) / 640 = 254. Blue is X * Y / 7 + 40 modulo 256, so X = 7, Y = 10
    // gives 50.
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, qRgb((X * 255) / Width, (Y * 255) / Height, (X * Y / 7 + 40) % 256));
    return Image;
}

// Builds the expected picture outside the window. A parentless TPictora takes Source into its
// bitmap, Steps makes the same library calls the window should have made, and the resulting bitmap
// is returned for pixel comparison.
QImage Computed(const QImage& Source, const std::function<void(TPictora&)>& Steps)
{
    TPictora Reference(nullptr);
    Reference.Picture()->Bitmap()->FromQImage(Source);
    Steps(Reference);
    return Reference.Picture()->Bitmap()->Image();
}

// The cumulative graph of Kind that the window draws of Picture, at Size.
QImage GraphOf(const QImage& Picture, int16_t Kind, QSize Size)
{
    // Paints the graph the way a paint box shows it. The surface and the brush both take
    // clBtnFace, so pixels the graph leaves untouched can compare equal with a grab of the
    // window's box.
    TPictora Source(nullptr);
    Source.Picture()->Bitmap()->FromQImage(Picture);
    QImage Surface(Size, QImage::Format_RGB32);
    Surface.fill(ColorToQColor(clBtnFace));
    {
        // The inner block ends the QPainter before Surface is returned, so every stroke is in the
        // image when it is copied out.
        QPainter Painter(&Surface);
        TCanvas Canvas(&Painter);
        Canvas.Brush()->SetColor(clBtnFace);
        // The sizes go through int16_t. The largest used here, 354 x 122, fits easily.
        Source.DrawGraph(Kind, true, &Canvas, 0, 0, int16_t(Size.width()), int16_t(Size.height()));
    }
    return Surface;
}

// Converts to RGB32 and drops the device pixel ratio, so a grab compares by its raw pixels with
// the images GraphOf paints. At display scale 2 a grab would otherwise carry ratio 2.
QImage Grabbed(QWidget* Widget)
{
    QImage Shot = Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Shot.setDevicePixelRatio(1);
    return Shot;
}

// Runs five rounds of event processing, so events posted while earlier ones are handled are
// delivered before the checks. These include focus changes, resizes and shows.
void Settle()
{
    for (int I = 0; I < 5; ++I)
        QApplication::processEvents();
}

// One message box the form asked to show: its text and its kind.
struct TMessage {
    QString Text;
    TMsgDlgType Type;
};

// Starts the real window for each test and captures its message boxes, which Answer returns a
// chosen reply to instead of showing them.
class WindowTool : public testsupport::TWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run before StartWindow, which relies on it.
        TWindowTest::SetUp();
        StartWindow();
    }
    // Boxes with their kind, answered with Reply.
    int Answer(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons, int) override
    {
        // Every box is recorded, and the form receives Reply as the pressed button. Tests change
        // Reply to decline or accept a question.
        Boxes.push_back({Msg, Type});
        return Reply;
    }
    QStringList FilesInDir() const
    {
        // Lists hidden files too, sorted by name, so a temporary file left behind by a failed save
        // would change the listing.
        return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::vector<TMessage> Boxes;
    // mrOk by default, so plain error boxes are simply acknowledged.
    int Reply = mrOk;
};

// The value sliders take single steps of 1 for the arrow keys and page steps of 5, and span -100
// to 100. The value label follows every change.
TEST_F(WindowTool, SlidersFollowTheValueConvention)
{
    const struct {
        int Key;
        int Expected;  // from 10
    } Keys[] = {
        {Qt::Key_Right, 11},    {Qt::Key_Up, 11},    {Qt::Key_PageUp, 15}, {Qt::Key_Left, 9},
        {Qt::Key_Down, 9},      {Qt::Key_PageDown, 5}, {Qt::Key_Home, -100}, {Qt::Key_End, 100},
    };
    QScrollBar* Slider = Form->saturation;
    for (const auto& K : Keys) {
        // Each key starts from 10, so the expected value shows that key's step alone: PageDown
        // gives 5, End jumps to the maximum 100.
        Slider->setValue(10);
        QKeyEvent Press(QEvent::KeyPress, K.Key, Qt::NoModifier);
        QApplication::sendEvent(Slider, &Press);
        EXPECT_EQ(Slider->value(), K.Expected) << "key " << K.Key;
        EXPECT_EQ(Form->SatLab->text(), QString::number(K.Expected));
    }
    const struct {
        int Delta;
        int Expected;
    } Wheels[] = {{120, 13}, {-120, 7}};
    for (const auto& W : Wheels) {
        Slider->setValue(10);
        // A point inside the 153 x 14 slider, so the event lands on the bar itself.
        const QPointF At(70, 7);
        QWheelEvent Wheel(At, Slider->mapToGlobal(At), QPoint(), QPoint(0, W.Delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Slider, &Wheel);
        EXPECT_EQ(Slider->value(), W.Expected) << "wheel " << W.Delta;
    }

    // A double-click sets the slider to 0, and the picture follows.
    Form->lightness->setValue(40);
    // The double-click lands inside the lightness slider, which was first moved to 40 so that the
    // reset is visible.
    const QPointF At(70, 7);
    QMouseEvent Double(QEvent::MouseButtonDblClick, At, Form->lightness->mapToGlobal(At), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form->lightness, &Double);
    EXPECT_EQ(Form->lightness->value(), 0);
    EXPECT_EQ(Form->LigLab->text(), "0");
}

TEST_F(WindowTool, TheFocusedSliderShowsItsFocus)
{
    QApplication::setActiveWindow(Form.get());
    Settle();
    // At start-up the picture widget owns the focus, so no slider shows a frame yet.
    ASSERT_EQ(QApplication::focusWidget(), Form->img) << "the picture has the focus at the start";
    Form->saturation->setFocus(Qt::TabFocusReason);
    Settle();
    // Framed checks three edge pixels against the palette's highlight colour: the top-left corner,
    // the bottom-right corner and the middle of the top edge. A focus frame along the border
    // colours all three.
    const QRgb Highlight = Form->saturation->palette().color(QPalette::Highlight).rgb();
    auto Framed = [&](QScrollBar* Slider) {
        const QImage Shot = Grabbed(Slider);
        return Shot.pixel(0, 0) == Highlight && Shot.pixel(Shot.width() - 1, Shot.height() - 1) == Highlight &&
               Shot.pixel(Shot.width() / 2, 0) == Highlight;
    };
    EXPECT_TRUE(Framed(Form->saturation));
    EXPECT_FALSE(Framed(Form->lightness));
    Form->lightness->setFocus();
    Settle();
    EXPECT_FALSE(Framed(Form->saturation));
    EXPECT_TRUE(Framed(Form->lightness));
    // The frame is drawn inside the slider: the layout is the form's.
    EXPECT_EQ(Form->lightness->geometry(), QRect(292, 52, 153, 14));
}

// img is original adjusted by the sliders, then the effects in their order;
// the graphs follow every change.
TEST_F(WindowTool, EffectsLastUntilUndoneAndTheGraphsFollow)
{
    // Expect recomputes the wanted preview from the untouched original in a fixed order. Contrast
    // goes through AdjustColors, lightness through AdjustBrightness only when it is nonzero, and
    // then the listed effects. It then checks the shown pixels, the effect list and both 177 x 61
    // graphs.
    const QImage Original = Pixels(Form->original);
    auto Expect = [&](int16_t Con, int16_t Lig, std::vector<TEffect> Effects, const char* Step) {
        const QImage Wanted = Computed(Original, [&](TPictora& P) {
            P.AdjustColors(0, Con, 0);
            if (Lig != 0)
                P.AdjustBrightness(Lig);
            ApplyEffects(P, Effects);
        });
        EXPECT_EQ(Pixels(Form->img), Wanted) << Step;
        EXPECT_EQ(Form->AppliedEffects(), Effects) << Step;
        EXPECT_EQ(Grabbed(Form->PaintBox1), GraphOf(Wanted, 1, QSize(177, 61))) << Step;
        EXPECT_EQ(Grabbed(Form->PaintBox2), GraphOf(Wanted, 2, QSize(177, 61))) << Step;
    };
    using E = TEffect;
    // Contrast is set before any effect. Because Expect always starts from Original, a later
    // slider move still expects the earlier effects on top.
    Form->contrast->setValue(15);
    Form->Togray2->trigger();
    Expect(15, 0, {E::Gray}, "gray");
    Form->FlipHorizontal1->trigger();
    Expect(15, 0, {E::Gray, E::FlipHorizontal}, "flip");
    Form->lightness->setValue(10);
    Expect(15, 10, {E::Gray, E::FlipHorizontal}, "a slider move re-applies the effects");
    // Undo removes the most recent effect, here the flip, and keeps the slider values.
    Form->Undo1->trigger();
    Expect(15, 10, {E::Gray}, "undo");
    Form->Undo1->trigger();
    Expect(15, 10, {}, "undo both");
    // With the list empty, Undo is disabled, and triggering it anyway changes nothing.
    EXPECT_FALSE(Form->Undo1->isEnabled());
    Form->Undo1->trigger();
    Expect(15, 10, {}, "nothing left to undo");
    Form->Redo1->trigger();
    Expect(15, 10, {E::Gray}, "redo");
    Form->Invert1->trigger();
    // Redo stays available after undo until a new effect is applied. After Invert the redo chain
    // is gone, so the next Redo leaves the list at Gray and Invert.
    EXPECT_FALSE(Form->Redo1->isEnabled()) << "a new effect ends what could be redone";
    Form->Redo1->trigger();
    Expect(15, 10, {E::Gray, E::Invert}, "redo after a new effect");
    Form->Flipvertical1->trigger();
    // Reset clears the effects, including the just-added vertical flip, sets all three sliders and
    // their labels to 0, and shows the original pixels again.
    Form->Reset1->trigger();
    Expect(0, 0, {}, "reset");
    EXPECT_EQ(Pixels(Form->img), Original);
    for (QScrollBar* Bar : {Form->saturation, Form->lightness, Form->contrast})
        EXPECT_EQ(static_cast<QScrollBar*>(Bar)->value(), 0);
    for (QLabel* Value : {Form->SatLab, Form->LigLab, Form->ConLab})
        EXPECT_EQ(Value->text(), "0");
}

TEST_F(WindowTool, CommandsHaveTheirShortcutsAndMenusTheirMnemonics)
{
    const struct {
        QAction* Item;
        const char* Keys;
    } Cases[] = {
        {Form->Savepicture1, "Ctrl+S"},    {Form->Nextpicture1, "Space"},      {Form->Previouspicture1, "Backspace"},
        {Form->Undo1, "Ctrl+Z"},           {Form->Redo1, "Ctrl+Shift+Z"},      {Form->Reset1, "Ctrl+R"},
        {Form->Copy1, "Ctrl+C"},           {Form->FullScreen1, "F11"},         {Form->FlipHorizontal1, "H"},
        {Form->Flipvertical1, "V"},        {Form->Togray2, "G"},               {Form->Invert1, "I"},
        {Form->Folder->ThumbnailsItem, "T"}, {Form->Folder->InformationItem, "Ctrl+I"},
        {Form->Folder->SlideshowItem, "F5"}, {Form->Folder->TrashItem, "Del"},
        {Form->Folder->RenameItem, "F2"},  {Form->Folder->PrintItem, "Ctrl+P"},
    };
    // The expected keys are parsed from portable text, so "Del" and "Backspace" compare with the
    // actions' key sequences on any platform.
    for (const auto& C : Cases)
        EXPECT_EQ(C.Item->shortcut(), QKeySequence(QString::fromLatin1(C.Keys))) << C.Item->text().toStdString();
    // Every menu and item keeps a mnemonic, each letter once per menu.
    for (QAction* Entry : Form->MainMenu1->actions()) {
        // Each top-level menu bar entry must open a submenu whose title has a mnemonic.
        QMenu* Menu = Entry->menu();
        ASSERT_NE(Menu, nullptr);
        EXPECT_TRUE(Menu->title().contains(u'&')) << Menu->title().toStdString();
        QSet<QChar> Letters;
        for (QAction* Item : Menu->actions()) {
            if (Item->isSeparator())
                continue;
            // The mnemonic is the character after the first '&'. It is lowered so that 'S' and 's'
            // count as the same letter. Separators carry no text and are skipped.
            const qsizetype At = Item->text().indexOf(u'&');
            ASSERT_GE(At, 0) << Item->text().toStdString();
            const QChar Letter = Item->text().at(At + 1).toLower();
            EXPECT_FALSE(Letters.contains(Letter)) << Item->text().toStdString();
            Letters.insert(Letter);
        }
    }
}

// The saved file is what "pictora adjust" and then "pictora effect" (one
// effect per call) make of the same file: the full-size picture, not the
// preview.
TEST_F(WindowTool, SaveWritesTheFullSizePictureAsTheCommandLineToolDoes)
{
    // A 640 x 480 JPEG is loaded with three slider values and two effects, so the save must carry
    // both kinds of change.
    const QString Input = WriteJpeg("photo.jpg", MakePhoto(640, 480));
    Form->LoadPicture(Input);
    ASSERT_TRUE(Boxes.empty());
    Form->saturation->setValue(20);
    Form->contrast->setValue(-10);
    Form->lightness->setValue(15);
    Form->Flipvertical1->trigger();
    Form->Invert1->trigger();

    std::vector<TCursor> Cursors;
    // The hook records every cursor change during the save: an hourglass while saving, then the
    // default. The earlier hook is put back afterwards.
    auto PreviousCursorHook = Screen()->SetCursorHook([&](TCursor C) { Cursors.push_back(C); });
    const QString Saved = Dir.filePath("saved.jpg");
    // Answers the save dialog without showing it. The initial folder must be the loaded picture's
    // folder, compared canonically because temporary paths can go through symbolic links.
    Form->SaveDlg->SetExecuteHook([&](const TOpenDialog& D) {
        EXPECT_EQ(D.Title(), "Save picture");
        EXPECT_EQ(QFileInfo(D.InitialDir()).canonicalFilePath(), QFileInfo(Dir.path()).canonicalFilePath());
        return Saved;
    });
    Form->Savepicture1->trigger();
    Screen()->SetCursorHook(PreviousCursorHook);
    // The message after the assertion is only built when it fails, that is, when Boxes is not
    // empty.
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_EQ(Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));

    // The same library calls the command-line tool makes.
    TPictora Loader(nullptr);
    // A separate loader reads the same file, so the expectation does not depend on any state held
    // by the window.
    Loader.LoadImageFile(Input);
    // The tool's "adjust" call is a single AdjustColors with saturation, contrast and brightness,
    // followed by the effects in the order they were applied.
    const QImage Expected = Computed(Loader.Picture()->Bitmap()->Image(), [](TPictora& P) {
        P.AdjustColors(20, -10, 15);
        P.FlipVertical();
        P.Invert();
    });
    // The full-size result, 640 x 480, is compared, not the 220 x 165 preview.
    EXPECT_EQ(Form->FullSizePicture(), Expected);
    EXPECT_EQ(Expected.size(), QSize(640, 480));

    // An empty program path means the tool is not built. The in-process comparison above has
    // already run by then.
    const QString Program = QStringLiteral(PICTORA_CLI_PROGRAM);
    if (Program.isEmpty())
        GTEST_SKIP() << "the command-line tool is not built";
    // Each step of the tool gets up to 60 seconds and must exit with 0. Its error output is shown
    // on failure.
    auto Run = [&](const QStringList& Args) {
        QProcess P;
        P.start(Program, Args);
        EXPECT_TRUE(P.waitForFinished(60000));
        EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    };
    // The tool's intermediate files are BMP, so no JPEG loss builds up between calls, and only the
    // last step writes a JPEG.
    Run({"adjust", "--saturation", "20", "--contrast", "-10", "--brightness", "15", Input, "-o", Dir.filePath("a.bmp")});
    Run({"effect", "flip-vertical", Dir.filePath("a.bmp"), "-o", Dir.filePath("b.bmp")});
    Run({"effect", "invert", Dir.filePath("b.bmp"), "-o", Dir.filePath("tool.jpg")});
    const QByteArray Tool = apptest::ReadBytes(Dir.filePath("tool.jpg"));
    ASSERT_FALSE(Tool.isEmpty());
    // The files must match byte for byte, so the window encodes JPEG exactly as the tool does.
    EXPECT_TRUE(apptest::ReadBytes(Saved) == Tool) << "the window's JPEG differs from the tool's";
}

TEST_F(WindowTool, TheFormatFollowsTheExtension)
{
    // A grayed 300 x 200 picture is saved under each name. The extension, in any letter case,
    // chooses the format.
    Form->LoadPicture(WriteBmp("scene.bmp", MakePhoto(300, 200)));
    Form->Togray2->trigger();
    const QImage Full = Form->FullSizePicture();
    const struct {
        const char* Name;
        // Known file signatures: FF D8 FF for JPEG, "BM" for BMP, 89 followed by "PNG" for PNG.
        const char* Start;  // the file's first bytes
        bool Exact;         // read back pixel for pixel
    } Cases[] = {
        {"out.jpg", "\xFF\xD8\xFF", false}, {"out.JPEG", "\xFF\xD8\xFF", false},
        {"out.bmp", "BM", true},            {"out.png", "\x89PNG", true},
    };
    for (const auto& C : Cases) {
        const QString Path = Dir.filePath(QString::fromLatin1(C.Name));
        ASSERT_TRUE(Form->SavePicture(Path)) << C.Name;
        const QByteArray Bytes = apptest::ReadBytes(Path);
        EXPECT_TRUE(Bytes.startsWith(C.Start)) << C.Name;
        const QImage Back = QImage::fromData(Bytes).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(Back.size(), QSize(300, 200)) << C.Name;
        // JPEG is lossy, so only its size is checked. BMP and PNG must read back as the exact
        // full-size picture.
        if (C.Exact)
            EXPECT_EQ(Back, Full) << C.Name;
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(WindowTool, AFailedOrDeclinedSaveLeavesTheFolderAsItWas)
{
    // Three failing paths: an unknown extension, no extension, and a missing folder. Each must
    // produce exactly one error box naming the path and a reason.
    const QString Input = WriteBmp("in.bmp", MakePhoto(64, 48));
    Form->LoadPicture(Input);
    const QString Existing = apptest::WriteBytes(Dir, "keep.jpg", "old bytes");
    const QStringList Before = FilesInDir();

    const struct {
        QString Path;
        const char* Reason;
    } Failures[] = {
        {Dir.filePath("out.xyz"), "cannot be written"},
        {Dir.filePath("noextension"), "no extension"},
        {Dir.filePath("missing/out.jpg"), "missing/out.jpg: No such file or directory"},
    };
    for (const auto& F : Failures) {
        Boxes.clear();
        EXPECT_FALSE(Form->SavePicture(F.Path));
        ASSERT_EQ(Boxes.size(), 1u) << F.Path.toStdString();
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_TRUE(Boxes[0].Text.startsWith("Error saving " + F.Path + "\n")) << Boxes[0].Text.toStdString();
        EXPECT_TRUE(Boxes[0].Text.contains(QString::fromLatin1(F.Reason))) << Boxes[0].Text.toStdString();
        // The folder listing must be unchanged, so a failed save leaves no partial or temporary
        // file behind.
        EXPECT_EQ(FilesInDir(), Before) << "nothing left behind";
    }

    // Overwriting asks first; No keeps the file.
    Boxes.clear();
    // The overwrite question is answered with Cancel: SavePicture returns false and the old bytes
    // stay.
    Reply = mrCancel;
    EXPECT_FALSE(Form->SavePicture(Existing));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtConfirmation);
    EXPECT_TRUE(Boxes[0].Text.startsWith(Existing));
    EXPECT_EQ(apptest::ReadBytes(Existing), "old bytes");
    Reply = 6;  // Yes
    // After Yes the file holds JPEG data because of its .jpg name. The listing is unchanged
    // because the same name is reused.
    EXPECT_TRUE(Form->SavePicture(Existing));
    EXPECT_TRUE(apptest::ReadBytes(Existing).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(FilesInDir(), Before);
}

// The clipboard gets the full 400 x 300 picture with the saturation change and the flip, not the
// preview.
TEST_F(WindowTool, CopyPutsTheFullSizePictureOnTheClipboard)
{
    Form->LoadPicture(WriteJpeg("photo.jpg", MakePhoto(400, 300)));
    Form->saturation->setValue(-50);
    Form->FlipHorizontal1->trigger();
    Form->Copy1->trigger();
    const QImage Copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Copied.size(), QSize(400, 300));
    EXPECT_EQ(Copied, Form->FullSizePicture());
}

// Loads show the sliders' amounts and drop the effects.
TEST_F(WindowTool, ALoadShowsTheSlidersAmountsAndNoEffects)
{
    // The sliders' values outlive the load; the inverted effect does not.
    Form->saturation->setValue(30);
    Form->lightness->setValue(-20);
    Form->Invert1->trigger();
    Form->LoadPicture(WriteBmp("next.bmp", MakePhoto(240, 180)));
    EXPECT_TRUE(Form->AppliedEffects().empty());
    EXPECT_FALSE(Form->Undo1->isEnabled());
    const QImage Original = Pixels(Form->original);
    // The new original is shown with the kept values. Saturation 30 and lightness -20 go into a
    // single AdjustColors call.
    const QImage Expected = Computed(Original, [](TPictora& P) { P.AdjustColors(30, 0, -20); });
    EXPECT_EQ(Pixels(Form->img), Expected);
    EXPECT_EQ(Grabbed(Form->PaintBox2), GraphOf(Expected, 2, QSize(177, 61)));
}

TEST_F(WindowTool, TheWindowGrowsAndComesBackToItsFirstSize)
{
    // A 1600 x 1000 picture with contrast and gray, so both re-fitting and re-applying can be
    // checked after a resize.
    Form->LoadPicture(WriteJpeg("wide.jpg", MakePhoto(1600, 1000)));
    Form->contrast->setValue(25);
    Form->Togray2->trigger();
    Settle();
    const QSize First = Form->size();
    const QImage FirstOriginal = Pixels(Form->original), FirstShown = Pixels(Form->img);
    // The first size is also the minimum size, so the window can only grow from here.
    EXPECT_EQ(Form->centralWidget()->size(), QSize(488, 340));
    EXPECT_EQ(Form->minimumSize(), First) << "it cannot shrink below its first size";

    // The central area grows by exactly the amount added, 500 x 300. The two pictures widen to 720
    // x 315, one stacked above the other.
    Form->resize(First + QSize(500, 300));
    Settle();
    EXPECT_EQ(Form->centralWidget()->size(), QSize(988, 640));
    EXPECT_EQ(Form->img->geometry(), QRect(4, 4, 720, 315));
    EXPECT_EQ(Form->original->geometry(), QRect(4, 322, 720, 315));
    const struct {
        QWidget* Control;
        QRect First;
    } Right[] = {{Form->saturation, {292, 16, 153, 14}}, {Form->Panel1, {296, 132, 185, 69}},
                 {Form->Panel2, {296, 208, 185, 69}},    {Form->BitBtn1, {400, 292, 75, 25}}};
    // Controls to the right move across by the added width and keep their height and vertical
    // position.
    for (const auto& R : Right)
        EXPECT_EQ(R.Control->geometry(), R.First.translated(500, 0)) << R.Control->objectName().toStdString();
    // Re-fitted from the loaded picture at the new size, and shown adjusted
    // with the effect.
    const pictora::TFittedSize Fit = pictora::FitPictureSize(720, 315, 1600, 1000);
    // At 720 x 315 the height limits the fit, since 315 / 1000 = 0.315 is below 720 / 1600 = 0.45.
    // The preview is about 504 x 315, with exact values from the 48-bit rounding.
    EXPECT_EQ(Pixels(Form->original).size(), QSize(Fit.Width, Fit.Height));
    EXPECT_EQ(Pixels(Form->img), Computed(Pixels(Form->original), [](TPictora& P) {
                  P.AdjustColors(0, 25, 0);
                  P.ToGray();
              }));
    EXPECT_EQ(Grabbed(Form->PaintBox1).size(), QSize(177, 61));

    // Back at the first size, the layout and both previews match the first ones exactly, so
    // fitting again to 220 x 165 gives the same pixels.
    Form->resize(First);
    Settle();
    EXPECT_EQ(Form->img->geometry(), QRect(4, 4, 220, 165));
    EXPECT_EQ(Form->saturation->geometry(), QRect(292, 16, 153, 14));
    EXPECT_EQ(Pixels(Form->original), FirstOriginal);
    EXPECT_EQ(Pixels(Form->img), FirstShown);

    // F11 enters full screen; F11 or Esc leaves it.
    Form->FullScreen1->trigger();
    Settle();
    EXPECT_TRUE(Form->isFullScreen());
    // Escape leaves full screen as well as F11.
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &Escape);
    Settle();
    EXPECT_FALSE(Form->isFullScreen());
    // Two triggers in a row toggle full screen on and off again.
    Form->FullScreen1->trigger();
    Form->FullScreen1->trigger();
    Settle();
    EXPECT_FALSE(Form->isFullScreen());
}

TEST_F(WindowTool, TheStatusLineNamesTheFileItsSizesAndWarnings)
{
    // Under the content, which keeps its place and size.
    EXPECT_EQ(Form->centralWidget()->geometry(), QRect(0, Form->menuBar()->height(), 488, 340));
    // The status bar has a fixed height and sits directly under the 488 x 340 content, which keeps
    // its size.
    EXPECT_EQ(Form->statusBar()->geometry(),
              QRect(0, Form->menuBar()->height() + 340, 488, TForm1::StatusLineHeight));
    // Before any load, the window shows its starting 240 x 180 picture.
    EXPECT_TRUE(Form->StatusText().contains("240 \u00D7 180 pixels")) << Form->StatusText().toStdString();

    const QString Path = WriteJpeg("holiday 3.jpg", MakePhoto(320, 200));
    Form->LoadPicture(Path);
    const QString Text = Form->StatusText();
    EXPECT_TRUE(Text.contains("holiday 3.jpg")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("320 \u00D7 200 pixels")) << Text.toStdString();
    // The file size appears as the locale formats it.
    EXPECT_TRUE(Text.contains(QLocale().formattedDataSize(QFileInfo(Path).size()))) << Text.toStdString();
    EXPECT_TRUE(Form->WarningText().isEmpty());
    // Warnings appear separately from the status text and last until the next load.
    Form->ShowWarnings({"the file ends early; the missing part is gray"});
    EXPECT_EQ(Form->WarningText(), "the file ends early; the missing part is gray");
    Form->LoadPicture(Path);
    EXPECT_TRUE(Form->WarningText().isEmpty()) << "a load clears the warnings";
}

TEST_F(WindowTool, TheLoadDialogOffersEveryPictureName)
{
    int Asked = 0;
    // The hook checks the dialog's title and its four filters: JPEG, BMP, a combined "Graphic
    // files" entry covering all picture extensions, and any file. It returns an empty name, so
    // nothing is loaded.
    Form->OpenDlg->SetExecuteHook([&](const TOpenDialog& D) {
        ++Asked;
        EXPECT_EQ(D.Title(), "Load picture");
        const QStringList Filters = DialogNameFilters(D.Filter());
        EXPECT_EQ(Filters.size(), 4);
        EXPECT_EQ(Filters.value(0), "JPEG files (*.jpg *.jpeg *.jpe *.jfif)");
        EXPECT_EQ(Filters.value(1), "BMP files (*.bmp)");
        for (const char* Pattern : {"*.jpg", "*.jpeg", "*.bmp", "*.png"})
            EXPECT_TRUE(Filters.value(2).startsWith("Graphic files (") && Filters.value(2).contains(Pattern))
                << Filters.value(2).toStdString();
        EXPECT_EQ(Filters.value(3), "Any file (*)");
        return QString();
    });
    Form->Loadpicture2->trigger();
    EXPECT_EQ(Asked, 1);
    // The real dialog is created but not run, so its size and its detail view's first column width
    // can be checked.
    const std::unique_ptr<QFileDialog> Real = Form->OpenDlg->CreateDialog();
    EXPECT_EQ(Real->windowTitle(), "Load picture");
    // Readable columns: a dialog wide enough, the names' column wide.
    EXPECT_GE(Real->width(), 760);
    const QList<QTreeView*> Details = Real->findChildren<QTreeView*>();
    ASSERT_FALSE(Details.isEmpty());
    EXPECT_GE(Details.constFirst()->header()->sectionSize(0), 320);
}

TEST_F(WindowTool, NextAndPreviousFollowTheNaturalOrderOfPictures)
{
    const QImage Photo = MakePhoto(40, 30);
    // Each picture is saved in the format matching its extension, including upper-case and
    // capitalised names.
    for (const char* Name : {"photo 10.jpg", "photo 9.bmp", "Photo 2.png", "photo 1.JPG"})
        Photo.save(Dir.filePath(QString::fromLatin1(Name)), QString::fromLatin1(Name).endsWith(".bmp") ? "BMP"
                                                                 : QString::fromLatin1(Name).endsWith(".png") ? "PNG"
                                                                                                             : "JPG");
    // The icon file can be read, yet it is left out of the order, as are the text file and the
    // file without an extension.
    ASSERT_TRUE(Photo.save(Dir.filePath("photo 3.ico"), "ICO"));  // read, but not into pixels
    apptest::WriteBytes(Dir, "photo 5.txt", "notes");
    apptest::WriteBytes(Dir, "photo 6", "no extension");
    // Natural order compares digit runs as numbers and ignores letter case, so "photo 9" comes
    // before "photo 10" and "Photo 2" sorts among the lower-case names.
    EXPECT_EQ(PictureFilesInOrder(Dir.path()),
              (QStringList{"photo 1.JPG", "Photo 2.png", "photo 9.bmp", "photo 10.jpg"}));

    Form->LoadPicture(Dir.filePath("photo 1.JPG"));
    // The last name appears twice: Next on the last picture stays there.
    const QStringList Forward{"Photo 2.png", "photo 9.bmp", "photo 10.jpg", "photo 10.jpg"};
    for (const QString& Expected : Forward) {
        Form->Nextpicture1->trigger();
        EXPECT_EQ(QFileInfo(Form->FileName()).fileName(), Expected);
    }
    Form->Previouspicture1->trigger();
    EXPECT_EQ(QFileInfo(Form->FileName()).fileName(), "photo 9.bmp");
    EXPECT_TRUE(Boxes.empty());
    // A file that is gone keeps its place in the order.
    EXPECT_EQ(QFileInfo(NeighbourPicture(Dir.filePath("photo 4.jpg"), 1)).fileName(), "photo 9.bmp");
    EXPECT_EQ(QFileInfo(NeighbourPicture(Dir.filePath("photo 4.jpg"), -1)).fileName(), "Photo 2.png");
    EXPECT_TRUE(NeighbourPicture(Dir.filePath("photo 1.JPG"), -1).isEmpty());
}

// At a display scale of 2 the graphs are drawn in device pixels. The test
// runs itself again at that scale.
TEST(WindowToolScaled, GraphsAreDrawnAtTheDisplaysResolution)
{
    // At scale 1 the test binary runs itself again, filtered to this one test, with
    // QT_SCALE_FACTOR set to 2 on the offscreen platform. The outer run passes only if the child
    // exits with 0.
    const qreal Scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (Scale == 1.0) {
        QProcess Self;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_SCALE_FACTOR", "2");
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Self.setProcessEnvironment(Env);
        Self.setProcessChannelMode(QProcess::MergedChannels);
        Self.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=WindowToolScaled.GraphsAreDrawnAtTheDisplaysResolution"});
        ASSERT_TRUE(Self.waitForFinished(60000));
        const QString Output = QString::fromUtf8(Self.readAll());
        EXPECT_EQ(Self.exitCode(), 0) << Output.toStdString();
        // Checks that the child actually ran and passed one test, not zero.
        EXPECT_TRUE(Output.contains("[  PASSED  ] 1 test")) << Output.toStdString();
        return;
    }
    ASSERT_EQ(Scale, 2.0);
    // This test has no fixture, so it registers the JPEG formats and builds and shows its own
    // TForm1.
    RegisterJPEGFileFormats();
    TForm1 Form;
    Form.show();
    Form.lightness->setValue(20);
    const QImage Shown = Form.img->Picture()->Bitmap()->Image();
    for (const auto& [Box, Kind] : {std::pair{Form.PaintBox1, int16_t(1)}, std::pair{Form.PaintBox2, int16_t(2)}}) {
        const QImage Shot = Grabbed(Box);
        // At scale 2 a grab of the 177 x 61 box is 354 x 122 device pixels. The graph must be
        // painted at that resolution, not scaled up.
        ASSERT_EQ(Shot.size(), QSize(354, 122));
        EXPECT_EQ(Shot, GraphOf(Shown, Kind, QSize(354, 122))) << "kind " << Kind;
    }
}

}  // namespace
