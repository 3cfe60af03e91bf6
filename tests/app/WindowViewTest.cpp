// The window as a viewer: the View toggles and full screen, zoom and pan on
// the adjusted picture, browsing that skips unreadable files and stops at the
// ends, the question about unsaved edits, and what it remembers between runs.
// Every test of this program keeps the window's settings in a temporary
// folder, cleared before each test: each window starts as at its very first
// start.
#include "support/WindowFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace pictora;

namespace {

// A picture whose every pixel tells its place.
QImage Placed(int Width, int Height)
{
    // Each pixel's red is X mod 256, green Y mod 256 and blue (X / 256) * 16 + Y / 256, so no two
    // pixels match in pictures up to 4096 x 4096 and a copied part can equal only one place; pixel
    // (600, 450) is red 88, green 194, blue 2 * 16 + 1 = 33.
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, qRgb(X % 256, Y % 256, (X / 256) * 16 + Y / 256));
    return Image;
}

// Five passes of the event loop, so that events posted while earlier ones are handled, such as
// layout after a resize or a show, are also delivered before the checks read sizes and visibility.
void Settle()
{
    for (int I = 0; I < 5; ++I)
        QApplication::processEvents();
}

class WindowView : public testsupport::TWindowTest {
protected:
    // The base set-up runs first; the window is then started and settled, so every test begins
    // with its first layout done.
    void SetUp() override
    {
        TWindowTest::SetUp();
        StartWindow();
        Settle();
    }
    QImage Shown() const { return Pixels(Form->img); }
    // sendEvent delivers the press synchronously to img itself, so the key's effect can be checked
    // right after the call without settling.
    void Key(int K)
    {
        QKeyEvent Press(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(Form->img, &Press);
    }
};

}  // namespace

// The first form's central area is 488 x 340; img takes the top 220 x 165 inside a 4-pixel margin,
// and the original sits below it at y 172, that is 4 + 165 + 3.
TEST_F(WindowView, ThePictureHasTheFocusAndTheFirstStartKeepsTheFirstForm)
{
    EXPECT_TRUE(Form->img->hasFocus() || QApplication::focusWidget() == Form->img);
    EXPECT_EQ(Form->centralWidget()->size(), QSize(488, 340));
    EXPECT_TRUE(Form->OriginalShown());
    EXPECT_TRUE(Form->AdjustmentsShown());
    EXPECT_TRUE(Form->Fitted());
    EXPECT_TRUE(Form->img->SmoothScaling());
    EXPECT_EQ(Form->img->geometry(), QRect(4, 4, 220, 165));
    EXPECT_EQ(Form->original->geometry(), QRect(4, 172, 220, 165));
}

TEST_F(WindowView, TogglesAndFullScreenGiveThePictureTheRoom)
{
    // The window grows first, and Room is read after settling, so it is the central area that
    // every later geometry is measured against.
    Form->resize(1000, 800);
    Settle();
    const QSize Room = Form->centralWidget()->size();
    // With only the original hidden, img takes the full height less the 4-pixel margin above and
    // below; its width is checked only once the adjustments are hidden as well.
    Form->SetOriginalShown(false);
    Settle();
    EXPECT_FALSE(Form->original->isVisible());
    EXPECT_EQ(Form->img->height(), Room.height() - 8);
    EXPECT_TRUE(Form->saturation->isVisible());
    Form->SetAdjustmentsShown(false);
    Settle();
    EXPECT_FALSE(Form->saturation->isVisible());
    EXPECT_FALSE(Form->BitBtn1->isVisible());
    EXPECT_EQ(Form->img->geometry(), QRect(4, 4, Room.width() - 8, Room.height() - 8));

    // Both toggles are on again before full screen, so the checks show that full screen itself
    // hides the original, the menu and the status line, and that Escape brings the toggled-on
    // panels back.
    Form->SetOriginalShown(true);
    Form->SetAdjustmentsShown(true);
    Form->FullScreen1->trigger();
    Settle();
    EXPECT_TRUE(Form->FullScreenView());
    EXPECT_FALSE(Form->menuBar()->isVisible());
    EXPECT_FALSE(Form->statusBar()->isVisible());
    EXPECT_FALSE(Form->original->isVisible());
    EXPECT_EQ(Form->img->geometry(), QRect(QPoint(0, 0), Form->centralWidget()->size()));
    // Escape is sent to the window, not to img, and it leaves full screen from there.
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &Escape);
    Settle();
    EXPECT_FALSE(Form->FullScreenView());
    EXPECT_TRUE(Form->original->isVisible());
    EXPECT_TRUE(Form->saturation->isVisible());
    EXPECT_TRUE(Form->menuBar()->isVisible());
}

// Fitted again after the window grew, the status line gives the new scale.
TEST_F(WindowView, TheFitScaleFollowsTheWindowsSize)
{
    // At 1200 x 900 the fitted scale is below 100 %, so it changes when the window grows and the
    // two zoom texts differ.
    Form->LoadPicture(WriteBmp("placed.bmp", Placed(1200, 900)));
    const QString Small = Form->ZoomText();
    Form->resize(1000, 800);
    Settle();
    const QString Large = Form->ZoomText();
    EXPECT_NE(Large, Small);
    // The zoom text is found by suffix among all status-bar labels, so the check holds whatever
    // text comes before the scale in that label.
    const QList<QLabel*> Labels = Form->statusBar()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(Labels.begin(), Labels.end(), [&](const QLabel* L) { return L->text().endsWith(Large); }))
        << Large.toStdString();
}

// Zoomed, img shows the visible part of the picture at the screen's scale,
// and the original follows; a slider move adjusts only that part.
TEST_F(WindowView, ZoomShowsTheVisiblePartAndTheSlidersAdjustIt)
{
    const QImage Source = Placed(1200, 900);
    Form->LoadPicture(WriteBmp("placed.bmp", Source));
    // Fitted in the 220 x 165 img, the scale is 220 / 1200 = 165 / 900 = 0.1833, shown as 18.3 %.
    EXPECT_EQ(Form->ZoomText(), "Fit 18.3 %");
    Form->ZoomTo(1.0);
    ASSERT_FALSE(Form->Fitted());
    const QSize Area = Form->PictureArea();
    // At 100 % the shown image is exactly the picture area, not the whole 1200 x 900 picture.
    EXPECT_EQ(Shown().size(), Area);
    // Centred, and every screen pixel shows the picture pixel under its centre.
    EXPECT_EQ(Form->View().Centre, QPointF(600, 450));
    // The picture point under the centre of the top-left screen pixel, truncated, is the corner of
    // the part that should be on screen at scale 1.
    const QPointF First = PicturePointAt(Form->View(), QSizeF(Area), QPointF(0.5, 0.5));
    EXPECT_EQ(Shown(), Source.copy(QRect(int(First.x()), int(First.y()), Area.width(), Area.height())));
    // The original panel shows the same part unadjusted, so before any slider move it equals img.
    EXPECT_EQ(Form->original->Picture()->Bitmap()->Image(), Shown());
    EXPECT_EQ(Form->ZoomText(), "100 %");

    // The point under the pointer stays under it.
    const QPointF Anchor(30, 40);
    const QPointF Before = PicturePointAt(Form->View(), QSizeF(Area), Anchor);
    // One notch, an angle delta of 120, with Control held zooms in around the pointer; the global
    // position is mapped from img's own coordinates.
    QWheelEvent Wheel(Anchor + QPointF(1, 1), Form->img->mapToGlobal(QPointF(31, 41)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form->img, &Wheel);
    // One notch up from 100 % gives 150 %.
    EXPECT_DOUBLE_EQ(Form->ZoomScale(), 1.5);
    const QPointF After = PicturePointAt(Form->View(), QSizeF(Area), Anchor);
    // A tolerance of 1e-9 leaves room only for floating-point rounding in keeping the point under
    // the pointer fixed.
    EXPECT_NEAR(After.x(), Before.x(), 1e-9);
    EXPECT_NEAR(After.y(), Before.y(), 1e-9);

    // Back to 100 % first, so the size check compares against the same area as before.
    Form->ZoomTo(1.0);
    // Saturation -100 turns the shown part gray, so a sampled pixel has equal red, green and blue.
    Form->saturation->setValue(-100);
    EXPECT_EQ(Shown().size(), Area) << "a slider move changes the visible part only";
    const QRgb P = Shown().pixel(5, 5);
    EXPECT_TRUE(qRed(P) == qGreen(P) && qGreen(P) == qBlue(P));

    // Keys: -, + step; F fits; 1 is 100 %.
    Form->StepZoom(-1);
    // One step down from 100 % gives 2/3, the inverse of the 1.5 wheel step.
    EXPECT_DOUBLE_EQ(Form->ZoomScale(), 2.0 / 3);
    Form->FitToWindow();
    EXPECT_TRUE(Form->Fitted());
    Form->StepZoom(1);
    // From the fitted 18.3 %, one step up gives 25 %, not 18.3 % * 1.5 = 27.5 %, so a step from
    // the fitted scale does not just multiply by 1.5.
    EXPECT_DOUBLE_EQ(Form->ZoomScale(), 0.25);
}

TEST_F(WindowView, DraggingAndArrowsPanAZoomedPicture)
{
    const QImage Source = Placed(1200, 900);
    Form->LoadPicture(WriteBmp("placed.bmp", Source));
    Form->ZoomTo(1.0);
    const QPointF Centre = Form->View().Centre;
    // Panning by (20, 10) moves the view centre by (-20, -10): the picture follows the drag, so
    // the view looks further up and left.
    Form->PanBy(QPointF(20, 10));
    EXPECT_EQ(Form->View().Centre, Centre - QPointF(20, 10));
    // The right arrow moves the centre 48 picture pixels to the right at 100 %.
    Key(Qt::Key_Right);
    EXPECT_EQ(Form->View().Centre, Centre - QPointF(20, 10) + QPointF(48, 0));
    // Far beyond the corner: the area stays covered.
    Form->PanBy(QPointF(5000, 5000));
    // After a pan far past the top-left corner, the centre is held back so that the area still
    // starts at the picture's origin.
    EXPECT_EQ(Shown(), Source.copy(QRect(QPoint(0, 0), Form->PictureArea())));
}

// good and bad files in one folder: Next and Previous skip what cannot be
// read, naming it, and stop at both ends.
TEST_F(WindowView, BrowsingSkipsUnreadableFilesAndStopsAtTheEnds)
{
    // The numbered names give the folder order; files 2, 3 and 5 cannot be read: plain text, an
    // empty file, and a BMP signature followed by text.
    WriteJpeg("1 first.jpg", Placed(40, 30));
    apptest::WriteBytes(Dir, "2 notes.jpg", "plain text, not a picture");
    apptest::WriteBytes(Dir, "3 empty.jpg", "");
    WriteBmp("4 fourth.bmp", Placed(50, 20));
    apptest::WriteBytes(Dir, "5 broken.bmp", "BMnot really");
    WriteJpeg("6 last.jpg", Placed(30, 30));
    Form->OpenFolder(Dir.path());
    // The position is 1-based, and the count includes the three unreadable files.
    ASSERT_EQ(QFileInfo(Form->FileName()).fileName(), "1 first.jpg");
    EXPECT_EQ(Form->FolderPosition(), 1);
    EXPECT_EQ(Form->FolderCount(), 6);
    EXPECT_EQ(Form->windowTitle(), "1 first.jpg (1 / 6) \u2014 TPictora component DEMO");

    // Each step presses a key and checks which file is shown and which parts the warning text
    // contains; an empty list checks no warning.
    const struct {
        int Key;
        QString Shown;
        QStringList WarningsContain;
    } Steps[] = {
        {Qt::Key_Left, "1 first.jpg", {"first picture in the folder"}},
        {Qt::Key_Right, "4 fourth.bmp", {"skipped 2 notes.jpg: ", "skipped 3 empty.jpg: "}},
        {Qt::Key_Space, "6 last.jpg", {"skipped 5 broken.bmp: "}},
        {Qt::Key_PageDown, "6 last.jpg", {"last picture in the folder"}},
        {Qt::Key_Backspace, "4 fourth.bmp", {"skipped 5 broken.bmp: "}},
        {Qt::Key_PageUp, "1 first.jpg", {"skipped 3 empty.jpg: ", "skipped 2 notes.jpg: "}},
        {Qt::Key_End, "6 last.jpg", {}},
        {Qt::Key_Home, "1 first.jpg", {}},
    };
    // Left and Backspace go back, Right and Space go forward, and PageUp and PageDown do the same;
    // at an end the same file stays with a first or last warning; skipped files are named in the
    // order met, so going back from 4 names 3 before 2.
    for (const auto& S : Steps) {
        Key(S.Key);
        // Streaming the key code labels a failure with the step that caused it.
        EXPECT_EQ(QFileInfo(Form->FileName()).fileName(), S.Shown) << S.Key;
        for (const QString& Part : S.WarningsContain)
            EXPECT_TRUE(Form->WarningText().contains(Part)) << S.Key << ": " << Form->WarningText().toStdString();
    }
    // Skipped files and ends are reported in the window's warning text, not as a box.
    EXPECT_TRUE(Messages.isEmpty()) << "browsing shows no box";
    // The recent list starts with the last picture shown, after Home.
    EXPECT_EQ(Form->RecentPictures().first(), Dir.filePath("1 first.jpg"));
}

// The three answers to "Save changes to ...?" when browsing with an effect.
TEST_F(WindowView, UnsavedEditsAskBeforeTheyAreDropped)
{
    const QString First = WriteJpeg("a.jpg", Placed(40, 30));
    WriteJpeg("b.jpg", Placed(30, 40));
    // Loaded with no effect, there is nothing unsaved.
    Form->LoadPicture(First);
    EXPECT_FALSE(Form->HasUnsavedEdits());
    QStringList Questions;
    TForm1::TSaveAnswer Answer = TForm1::TSaveAnswer::Cancel;
    // The hook records each question and returns Answer, which is changed before each browse or
    // close, so no dialog opens.
    Form->AskToSave = [&](const QString& Q) {
        Questions << Q;
        return Answer;
    };
    Form->Invert1->trigger();
    ASSERT_TRUE(Form->HasUnsavedEdits());

    // Cancel stops the browse: the file and its one effect stay.
    Form->BrowseFolder(1);  // Cancel: nothing happens
    EXPECT_EQ(Questions, QStringList{"Save changes to a.jpg?"});
    EXPECT_EQ(QFileInfo(Form->FileName()).fileName(), "a.jpg");
    EXPECT_EQ(Form->AppliedEffects().size(), 1u);

    Answer = TForm1::TSaveAnswer::Save;  // the save dialog, then on
    const QString Saved = Dir.filePath("a-saved.png");
    // The save dialog's hook returns the path directly; after the save, browsing goes on to b.jpg.
    Form->SaveDlg->SetExecuteHook([&](const TOpenDialog&) { return Saved; });
    Form->BrowseFolder(1);
    EXPECT_TRUE(QFileInfo::exists(Saved));
    EXPECT_EQ(QFileInfo(Form->FileName()).fileName(), "b.jpg");

    // A fresh effect on b.jpg; Discard drops it and goes back to a.jpg with no effects.
    Form->Invert1->trigger();
    Answer = TForm1::TSaveAnswer::Discard;
    Form->BrowseFolder(-1);
    EXPECT_EQ(QFileInfo(Form->FileName()).fileName(), "a.jpg");
    // One question per browse: Cancel, Save and Discard.
    EXPECT_EQ(Questions.size(), 3);
    EXPECT_TRUE(Form->AppliedEffects().empty());

    // Closing asks too; Cancel keeps the window open.
    Form->Invert1->trigger();
    Answer = TForm1::TSaveAnswer::Cancel;
    // close returns false when the answer is Cancel, and the window stays visible; with Discard it
    // closes.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    Answer = TForm1::TSaveAnswer::Discard;
    EXPECT_TRUE(Form->close());
}

TEST_F(WindowView, SettingsComeBackInTheNextWindow)
{
    const QString Picture = WriteJpeg("kept.jpg", Placed(40, 30));
    Form->LoadPicture(Picture);
    Form->resize(900, 700);
    Form->SetOriginalShown(false);
    Form->SetAdjustmentsShown(false);
    Settle();
    const QSize Size = Form->size();
    ASSERT_TRUE(Form->close());
    // Replacing Form destroys the first window; the new one reads the same settings folder and
    // must come back with the size, toggles, recent list and open dialog's folder.
    Form = std::make_unique<TForm1>();
    Form->show();
    Settle();
    EXPECT_EQ(Form->size(), Size);
    EXPECT_FALSE(Form->OriginalShown());
    EXPECT_FALSE(Form->AdjustmentsShown());
    EXPECT_EQ(Form->RecentPictures(), QStringList{Picture});
    // The open dialog starts in the folder of the last picture loaded.
    EXPECT_EQ(Form->OpenDlg->InitialDir(), Dir.path());
    // Ten at most, newest first.
    for (int I = 0; I < 12; ++I)
        Form->LoadPicture(WriteJpeg(QStringLiteral("p%1.jpg").arg(I), Placed(20, 20)));
    // Twelve loads into a list kept at ten: kept.jpg, p0 and p1 drop off, and p11 leads.
    EXPECT_EQ(Form->RecentPictures().size(), 10);
    EXPECT_EQ(Form->RecentPictures().first(), Dir.filePath("p11.jpg"));
}

TEST_F(WindowView, TheStatusLineElidesAndAMissingFileGivesItsReason)
{
    const QString Long = WriteJpeg(QStringLiteral("a picture with a very long name indeed, longer than the status line.jpg"),
                              Placed(40, 30));
    Form->LoadPicture(Long);
    Settle();
    // The label is looked up by its object name, StatusText.
    auto* Label = Form->statusBar()->findChild<QLabel*>("StatusText");
    ASSERT_NE(Label, nullptr);
    // The long name does not fit, so the shown text is cut with an ellipsis (U+2026), while the
    // tooltip keeps the full status text.
    EXPECT_TRUE(Label->text().contains(QChar(0x2026))) << Label->text().toStdString();
    EXPECT_EQ(Label->toolTip(), Form->StatusText());
    const QString Gone = Dir.filePath("gone.jpg");
    // Loading a missing file gives exactly one message, carrying the system's reason.
    Form->LoadPicture(Gone);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("No such file or directory")) << Messages[0].toStdString();
}

// Zoomed, flips and turns show the part of the changed picture the view
// points at; undoing them brings the part back.
TEST_F(WindowView, FlipsWhileZoomedShowTheFlippedPicturesPart)
{
    // At 900 x 700, 100 % and panned by (300, 200), the visible part is off centre, so once
    // flipped or turned, the part under the view is a different one.
    const QImage Source = Placed(900, 700);
    Form->LoadPicture(WriteBmp("placed.bmp", Source));
    Form->ZoomTo(1.0);
    Form->PanBy(QPointF(300, 200));  // towards the top-left corner
    const QSize Area = Form->PictureArea();
    // Expected recomputes the first visible picture point from the current view each time, since a
    // turn changes the picture's size.
    const auto Expected = [&](const QImage& Picture) {
        const QPointF First = PicturePointAt(Form->View(), QSizeF(Area), QPointF(0.5, 0.5));
        return Picture.copy(QRect(int(First.x()), int(First.y()), Area.width(), Area.height()));
    };
    const QImage Before = Shown();
    EXPECT_EQ(Before, Expected(Source));
    // The steps build on each other: mirrored(true, true) is both flips, RotateRight is a
    // 90-degree turn, the first RotateLeft turns it back, and the second turns -90 degrees.
    const struct {
        QAction* Item;
        QImage Picture;
    } Steps[] = {
        {Form->FlipHorizontal1, Source.mirrored(true, false)},
        {Form->Flipvertical1, Source.mirrored(true, true)},
        {Form->Invert1, [&] { QImage I = Source.mirrored(true, true); I.invertPixels(); return I; }()},
        {Form->RotateRight1, [&] {
             QImage I = Source.mirrored(true, true);
             I.invertPixels();
             return I.transformed(QTransform().rotate(90));
         }()},
        {Form->RotateLeft1, [&] { QImage I = Source.mirrored(true, true); I.invertPixels(); return I; }()},
        {Form->RotateLeft1, [&] {
             QImage I = Source.mirrored(true, true);
             I.invertPixels();
             return I.transformed(QTransform().rotate(-90));
         }()},
    };
    for (const auto& S : Steps) {
        S.Item->trigger();
        EXPECT_EQ(Shown(), Expected(S.Picture)) << S.Item->text().toStdString();
    }
    // Six undos, one per step, bring back the part shown before any step.
    for (int I = 0; I < 6; ++I)
        Form->Undo1->trigger();
    EXPECT_EQ(Shown(), Before);
}

// A transparent picture keeps its alpha in the fitted and the zoomed views
// (their controls draw it over the checkerboard) and after a flip, and the
// window's save composites it over white for BMP.
TEST_F(WindowView, ATransparentPictureKeepsItsAlphaAndIsSavedOverWhite)
{
    // The left third, X below 100, is fully transparent green; the rest is opaque red.
    QImage Source(300, 200, QImage::Format_ARGB32);
    for (int Y = 0; Y < Source.height(); ++Y)
        for (int X = 0; X < Source.width(); ++X)
            Source.setPixel(X, Y, X < 100 ? qRgba(0, 200, 0, 0) : qRgb(200, 30, 30));
    // The picture goes through PNG bytes in memory, so the window loads a real file with an alpha
    // channel.
    QByteArray Png;
    QBuffer Buffer(&Png);
    ASSERT_TRUE(Buffer.open(QIODevice::WriteOnly) && Source.save(&Buffer, "png"));
    Form->LoadPicture(Write("t.png", Png));
    // AlphaAt samples the shown bitmap's alpha plane at a fraction of its size; 0.1 of 300 wide
    // falls in the transparent third, 0.9 in the opaque part. It gives -1 when there is no plane,
    // so the check fails instead of reading a null image.
    const auto AlphaAt = [&](double X, double Y) {
        const TBitmap* Shown = Form->img->Picture()->Bitmap();
        EXPECT_TRUE(Shown->HasAlpha());
        const QImage& Plane = Shown->AlphaPlane();
        return Plane.isNull() ? -1 : int(Plane.pixelColor(int(X * Plane.width()), int(Y * Plane.height())).alpha());
    };
    EXPECT_EQ(AlphaAt(0.1, 0.5), 0) << "fitted";
    EXPECT_EQ(AlphaAt(0.9, 0.5), 255) << "fitted";
    Form->ZoomTo(1.0);
    EXPECT_TRUE(Form->img->Picture()->Bitmap()->HasAlpha()) << "zoomed";
    Form->FitToWindow();
    // Fitted again before the flip, so the sampled fractions cover the whole picture.
    Form->FlipHorizontal1->trigger();
    EXPECT_EQ(AlphaAt(0.9, 0.5), 0) << "flipped";
    EXPECT_EQ(AlphaAt(0.1, 0.5), 255) << "flipped";

    const QString Saved = Dir.filePath(QStringLiteral("t.bmp"));
    ASSERT_TRUE(Form->SavePicture(Saved));
    const QImage Written(Saved);
    // After the flip the transparent third is X 200 to 299, so X 290 is composited to white and X
    // 10 stays red.
    EXPECT_EQ(Written.pixel(290, 100), qRgb(255, 255, 255));  // flipped: the transparent third is on the right
    EXPECT_EQ(Written.pixel(10, 100), qRgb(200, 30, 30));
}
