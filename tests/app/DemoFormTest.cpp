// The demonstration window driven through the real TForm1 on the offscreen
// platform: start-up state, the slider pipeline and its cache, the Effects
// commands, loading with its failures, drag and drop, closing. The window as
// a tool (keys, undo, saving, growing, browsing) is WindowToolTest.
#include "app/FolderCommands.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pictora;

namespace {

// A picture with something in every channel and no symmetry, so that flips,
// gray and inversion all change it.
QImage MakePicture(int Width, int Height)
{
    // Red rises with X and green with Y without ever reaching 255: for Width 320, X 319 gives 319
    // * 255 / 320 = 254. Blue, (X * Y + 40) modulo 256, changes along both axes, so a flip in
    // either direction changes the picture.
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, qRgb((X * 255) / Width, (Y * 255) / Height, (X * Y + 40) % 256));
    return Image;
}

// Four flat quadrants: red, green / blue, white.
QImage MakeQuadrants(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            // Width / 2 rounds down, so with an odd width the middle column belongs to the right
            // half: Width 101 puts columns 50 to 100 on the right.
            const bool Right = X >= Width / 2, Bottom = Y >= Height / 2;
            // The 200 channel values are 0xC8, the value the BMP load test finds one pixel in from
            // each corner of the fitted copy.
            Image.setPixel(X, Y, !Bottom ? (Right ? qRgb(0, 200, 0) : qRgb(200, 0, 0))
                                         : (Right ? qRgb(255, 255, 255) : qRgb(0, 0, 200)));
        }
    return Image;
}

// What a separate control makes of Source with the given steps applied.
QImage Computed(const QImage& Source, const std::function<void(TPictora&)>& Steps)
{
    // A TPictora with no parent that stays outside the form, so the steps act on a copy of Source;
    // its result is the image the form must match exactly.
    TPictora Reference(nullptr);
    Reference.Picture()->Bitmap()->FromQImage(Source);
    Steps(Reference);
    return Reference.Picture()->Bitmap()->Image();
}

class DemoForm : public testsupport::TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        StartWindow();
    }
    // Every box the form shows is a plain warning.
    int Answer(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int Help) override
    {
        // A box of any other type, with other buttons or with a help context, fails the test, and
        // is still passed on to the base fixture's Answer so the form gets a reply.
        EXPECT_EQ(Type, mtWarning);
        EXPECT_EQ(Buttons, mbOK);
        EXPECT_EQ(Help, 0);
        return TWindowTest::Answer(Msg, Type, Buttons, Help);
    }
    // Chooses Path in the open dialog and runs the Load picture command.
    void LoadThroughMenu(const QString& Path)
    {
        // The hook stands in for running the dialog and returns Path as the chosen file; an empty
        // string is what the cancelling test returns to mean no choice.
        Form->OpenDlg->SetExecuteHook([Path](const TOpenDialog&) { return Path; });
        Form->Loadpicture2->trigger();
    }
};

TEST_F(DemoForm, StartsWithTheStoredPictureFittedAndTheSlidersAtZero)
{
    EXPECT_EQ(Form->windowTitle(), "TPictora component DEMO");
    EXPECT_EQ(Form->centralWidget()->size(), QSize(488, 340));
    EXPECT_EQ(Form->minimumSize(), Form->size()) << "the window cannot shrink below its first size";
    EXPECT_EQ(Form->font().pointSize(), 8);

    // temp holds the stored picture at its full 240 by 180, while img and original show it at 220
    // by 165, the same 4:3 shape fitted into their boxes.
    EXPECT_EQ(Form->temp->Picture()->Width(), 240);
    EXPECT_EQ(Form->temp->Picture()->Height(), 180);
    // The stored picture: a BMP of 8 bits per pixel with 256 colours.
    QFile Stored(":/pictora/startup.bmp");
    ASSERT_TRUE(Stored.open(QIODevice::ReadOnly));
    const QByteArray Bmp = Stored.readAll();
    // 54 bytes of file and info headers plus 256 palette entries of 4 bytes each; anything shorter
    // cannot hold an 8-bit BMP with a full palette.
    ASSERT_GE(Bmp.size(), 54 + 256 * 4);
    // Le reads Bytes bytes at At as a little-endian number, from the highest byte down: the bytes
    // F0 00 00 00 at offset 18 give 240.
    auto Le = [&](int At, int Bytes) {
        uint32_t V = 0;
        for (int I = Bytes - 1; I >= 0; --I)
            V = (V << 8) | uint8_t(Bmp[At + I]);
        return V;
    };
    EXPECT_EQ(Bmp.left(2), "BM");
    // Offsets 18 and 22 hold the width and height, 28 the bits per pixel and 46 the number of
    // colours used.
    EXPECT_EQ(Le(18, 4), 240u);
    EXPECT_EQ(Le(22, 4), 180u);
    EXPECT_EQ(Le(28, 2), 8u);
    // A colours-used value of 0 means the full palette for the bit depth, which at 8 bits is 256,
    // so both values pass.
    EXPECT_TRUE(Le(46, 4) == 0 || Le(46, 4) == 256) << "colours used: " << Le(46, 4);
    EXPECT_FALSE(Form->temp->isVisible());
    for (TPictora* Shown : {Form->img, Form->original}) {
        EXPECT_TRUE(Shown->isVisible());
        EXPECT_EQ(Shown->Picture()->Width(), 220);
        EXPECT_EQ(Shown->Picture()->Height(), 165);
        EXPECT_TRUE(Shown->Border());
        EXPECT_TRUE(Shown->Center());
        EXPECT_TRUE(Shown->OverSize());
        EXPECT_EQ(Shown->ScaleStyle(), ssScale);
    }
    EXPECT_TRUE(Form->temp->Border());
    EXPECT_TRUE(Form->temp->Center());
    EXPECT_FALSE(Form->temp->OverSize());
    EXPECT_EQ(Form->temp->ScaleStyle(), ssScale);
    EXPECT_EQ(Pixels(Form->img), Pixels(Form->original));
    // The stored picture has many colours, not a blank.
    EXPECT_NE(Pixels(Form->img).pixel(10, 10), Pixels(Form->img).pixel(200, 150));

    for (QScrollBar* Bar : {Form->saturation, Form->lightness, Form->contrast}) {
        EXPECT_EQ(Bar->value(), 0);
        EXPECT_EQ(Bar->minimum(), -100);
        EXPECT_EQ(Bar->maximum(), 100);
        EXPECT_EQ(Bar->singleStep(), 1);
        EXPECT_EQ(Bar->pageStep(), 5);
        EXPECT_EQ(Bar->orientation(), Qt::Horizontal);
    }
    for (QLabel* Value : {Form->SatLab, Form->LigLab, Form->ConLab}) {
        EXPECT_EQ(Value->text(), "0");
        EXPECT_TRUE(Value->alignment() & Qt::AlignRight);
    }
    const TForm1::TPipelineState S = Form->PipelineState();
    EXPECT_EQ(S.Stage, 0);
    // -1000 lies outside every slider's -100 to 100 range, so the first change of any slider
    // counts as a change even at 0.
    EXPECT_EQ(S.LastSaturation, -1000);
    EXPECT_EQ(S.LastContrast, -1000);
    EXPECT_EQ(S.LastLightness, -1000);
}

TEST_F(DemoForm, ControlsStandWhereTheFormDescriptionPutsThem)
{
    const struct {
        QWidget* Control;
        QRect Bounds;
    } Cases[] = {
        {Form->img, {4, 4, 220, 165}},          {Form->original, {4, 172, 220, 165}},
        {Form->temp, {232, 252, 53, 38}},
        {Form->saturation, {292, 16, 153, 14}}, {Form->lightness, {292, 52, 153, 14}},
        {Form->contrast, {292, 88, 153, 14}},   {Form->Panel1, {296, 132, 185, 69}},
        {Form->PaintBox1, {4, 4, 177, 61}},     {Form->Panel2, {296, 208, 185, 69}},
        {Form->PaintBox2, {4, 4, 177, 61}},     {Form->BitBtn1, {400, 292, 75, 25}},
    };
    // PaintBox1 and PaintBox2 share the bounds 4, 4 because geometry is relative to the parent,
    // and each sits in its own panel.
    for (const auto& C : Cases)
        EXPECT_EQ(C.Control->geometry(), C.Bounds) << C.Control->objectName().toStdString();

    // Captions start where the form puts them and show their whole text
    // without running into the control to their right.
    const int ClientWidth = 488;
    const struct {
        QLabel* Caption;
        QPoint At;
        int RightLimit;
    } Captions[] = {
        {Form->Label1, {232, 16}, 292},  {Form->Label2, {232, 52}, 292},  {Form->Label3, {232, 88}, 292},
        {Form->Label4, {232, 140}, 296}, {Form->Label5, {232, 216}, 296}, {Form->Label7, {472, 16}, ClientWidth},
        {Form->Label8, {472, 52}, ClientWidth}, {Form->Label9, {472, 88}, ClientWidth},
        {Form->Label6, {304, 324}, ClientWidth},
    };
    for (const auto& C : Captions) {
        const std::string Name = C.Caption->objectName().toStdString();
        EXPECT_EQ(C.Caption->pos(), C.At) << Name;
        EXPECT_GE(C.Caption->width(), C.Caption->fontMetrics().horizontalAdvance(C.Caption->text())) << Name;
        // geometry().right() is left + width - 1, so a caption may end on the pixel just left of
        // RightLimit, the left edge of the next control or the client width.
        EXPECT_LE(C.Caption->geometry().right(), C.RightLimit - 1) << Name;
    }
    // The value labels: a fixed box at least 21 wide, right-aligned between
    // the slider's end and the "%", wide enough for "-100".
    const struct {
        QLabel* Value;
        QScrollBar* Slider;
        QLabel* Percent;
    } Values[] = {{Form->SatLab, Form->saturation, Form->Label7},
                  {Form->LigLab, Form->lightness, Form->Label8},
                  {Form->ConLab, Form->contrast, Form->Label9}};
    for (const auto& V : Values) {
        const std::string Name = V.Value->objectName().toStdString();
        const QRect Box = V.Value->geometry();
        EXPECT_EQ(Box.top(), V.Slider->y()) << Name;
        EXPECT_EQ(Box.height(), 13) << Name;
        EXPECT_GE(Box.width(), 21) << Name;
        EXPECT_GE(Box.width(), V.Value->fontMetrics().horizontalAdvance("-100")) << Name;
        EXPECT_GT(Box.left(), V.Slider->geometry().right()) << Name;
        EXPECT_LT(Box.right(), V.Percent->x()) << Name;
        // With Label7 to Label9 at x 472, the box must end between 468 and 471, so the number
        // stands just left of the "%".
        EXPECT_GE(Box.right(), 468) << Name;
    }

    const struct {
        QString Text, Expected;
    } Texts[] = {
        {Form->Label1->text(), "Saturation"}, {Form->Label2->text(), "Brightness"},
        {Form->Label3->text(), "Contrast"},   {Form->Label4->text(), "Brightness"},
        {Form->Label5->text(), "Saturation"}, {Form->Label7->text(), "%"},
        {Form->BitBtn1->text(), "&Close"},    {Form->Loadpicture1->title(), "&File"},
        {Form->Loadpicture2->text(), "&Load picture"}, {Form->Exit1->text(), "&Exit"},
        {Form->Effects->title(), "&Effects"}, {Form->FlipHorizontal1->text(), "Flip &horizontal"},
        {Form->Flipvertical1->text(), "Flip &vertical"}, {Form->Togray2->text(), "To &gray"},
        {Form->Invert1->text(), "&Invert"}, {Form->RotateLeft1->text(), "Rotate &left"},
        {Form->RotateRight1->text(), "Rotate &right"},
    };
    for (const auto& T : Texts)
        EXPECT_EQ(T.Text, T.Expected);
    EXPECT_FALSE(Form->BitBtn1->icon().isNull());

    // The File menu: Load picture, Recent pictures, Save picture as, a
    // separator, the file commands, a separator, Print, a separator, Next and
    // Previous picture, a separator, Exit.
    QList<QAction*> File = Form->Loadpicture1->actions();
    ASSERT_EQ(File.size(), 15);
    EXPECT_EQ(File[0], Form->Loadpicture2);
    ASSERT_NE(File[1]->menu(), nullptr);
    EXPECT_EQ(File[1]->text(), "Recent pict&ures");
    // Removing the submenu's action shifts the rest down by one, so the indexes below count the 14
    // entries left, with Exit last at 13.
    File.removeAt(1);
    EXPECT_EQ(File[1], Form->Savepicture1);
    EXPECT_TRUE(File[2]->isSeparator());
    EXPECT_EQ(File.mid(3, 4), (QList<QAction*>{Form->Folder->RenameItem, Form->Folder->CopyToItem,
                                               Form->Folder->MoveToItem, Form->Folder->TrashItem}));
    EXPECT_TRUE(File[7]->isSeparator());
    EXPECT_EQ(File[8], Form->Folder->PrintItem);
    EXPECT_TRUE(File[9]->isSeparator());
    EXPECT_EQ(File[10], Form->Nextpicture1);
    EXPECT_EQ(File[11], Form->Previouspicture1);
    EXPECT_TRUE(File[12]->isSeparator());
    EXPECT_EQ(File[13], Form->Exit1);
    EXPECT_EQ(Form->Effects->actions(),
              (QList<QAction*>{Form->FlipHorizontal1, Form->Flipvertical1, Form->RotateLeft1, Form->RotateRight1,
                               Form->Togray2, Form->Invert1}));

    // Tab order: the picture, the three sliders, then the close button, then
    // round again; the panels, the original and labels take no focus.
    auto NextTabStop = [](QWidget* From) {
        QWidget* W = From->nextInFocusChain();
        // The walk stops when it comes back to From, so a chain in which no other widget takes tab
        // focus returns From rather than looping forever.
        while (W != From && !(W->focusPolicy() & Qt::TabFocus))
            W = W->nextInFocusChain();
        return W;
    };
    EXPECT_EQ(NextTabStop(Form->img), Form->saturation);
    EXPECT_EQ(NextTabStop(Form->saturation), Form->lightness);
    EXPECT_EQ(NextTabStop(Form->lightness), Form->contrast);
    EXPECT_EQ(NextTabStop(Form->contrast), Form->BitBtn1);
    EXPECT_EQ(NextTabStop(Form->BitBtn1), Form->img);

    // The picture has the focus when the window opens: the arrow keys
    // browse, and a slider takes them only once it has the focus.
    QApplication::setActiveWindow(Form.get());
    // Activation and focus changes arrive as events, so a few rounds of event processing let them
    // settle before the focus is read.
    for (int I = 0; I < 3; ++I)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Form->img)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}

// The slider cache, by the stage it starts from and the slider moved.
TEST_F(DemoForm, StageTableAndCacheBuilds)
{
    enum Slider { Sat, Lig, Con };
    // Stage is the slider moved last: 1 saturation, 2 lightness, 3 contrast. Builds counts caches
    // made in temp: a lightness or contrast move builds one only when the stage before it differs,
    // so Lig, Con, Lig builds 3 and Lig, Lig, Lig builds 1, while saturation moves build none.
    const struct {
        std::vector<Slider> Moves;
        int16_t Stage;
        int Builds;
    } Cases[] = {
        {{Sat}, 1, 0},
        {{Lig}, 2, 1},
        {{Con}, 3, 1},
        {{Sat, Sat}, 1, 0},
        {{Sat, Lig}, 2, 1},
        {{Sat, Con}, 3, 1},
        {{Lig, Sat}, 1, 1},
        {{Lig, Lig, Lig}, 2, 1},  // the brightness cache is reused
        {{Lig, Con}, 3, 2},
        {{Con, Sat}, 1, 1},
        {{Con, Lig}, 2, 2},
        {{Con, Con, Con}, 3, 1},  // the contrast cache is reused
        {{Lig, Con, Lig}, 2, 3},  // the brightness cache is built twice
    };
    for (const auto& C : Cases) {
        // A new form for each case, so stage, cache builds and redraws all start from the start-up
        // state.
        Form = std::make_unique<TForm1>();
        int Position = 0;
        for (Slider Moved : C.Moves) {
            // The position rises by 7 each move, so every setValue changes its slider: 7, 14, 21
            // never repeat a value and never equal the start of 0.
            Position += 7;
            (Moved == Sat ? Form->saturation : Moved == Lig ? Form->lightness : Form->contrast)->setValue(Position);
        }
        const TForm1::TPipelineState S = Form->PipelineState();
        EXPECT_EQ(S.Stage, C.Stage) << "case " << (&C - Cases);
        EXPECT_EQ(S.CacheBuilds, C.Builds) << "case " << (&C - Cases);
        // The count starts at 1 for a new form and rises by one per move, whether or not the move
        // builds a cache.
        EXPECT_EQ(S.GraphRedraws, 1 + int(C.Moves.size())) << "case " << (&C - Cases);
    }
}

// After every move img is original with saturation, contrast and brightness
// applied, whichever cache served the move.
TEST_F(DemoForm, EveryMoveShowsOriginalWithAllThreeAdjustments)
{
    const QImage Original = Pixels(Form->original);
    // Three routes to the same amounts. The saturation route recomputes all three from original.
    // The brightness route takes a cache with saturation and contrast applied, then applies
    // brightness alone. The contrast route takes a cache with saturation applied, then applies
    // contrast and brightness together. Exact pixel equality is expected with the route of the
    // slider moved last.
    auto SaturationPath = [&](int16_t S, int16_t C, int16_t L) {
        return Computed(Original, [&](TPictora& P) { P.AdjustColors(S, C, L); });
    };
    auto BrightnessPath = [&](int16_t S, int16_t C, int16_t L) {
        return Computed(Original, [&](TPictora& P) {
            P.AdjustColors(S, C, 0);
            P.AdjustBrightness(L);
        });
    };
    auto ContrastPath = [&](int16_t S, int16_t C, int16_t L) {
        return Computed(Original, [&](TPictora& P) {
            P.AdjustSaturation(S);
            P.AdjustColors(0, C, L);
        });
    };

    Form->lightness->setValue(20);  // cache: saturation 0, contrast 0
    EXPECT_EQ(Pixels(Form->img), BrightnessPath(0, 0, 20));
    Form->saturation->setValue(-40);
    EXPECT_EQ(Pixels(Form->img), SaturationPath(-40, 0, 20));
    Form->lightness->setValue(30);  // the old cache must not serve: saturation moved
    EXPECT_EQ(Pixels(Form->img), BrightnessPath(-40, 0, 30));
    Form->contrast->setValue(50);
    EXPECT_EQ(Pixels(Form->img), ContrastPath(-40, 50, 30));
    Form->contrast->setValue(-60);
    EXPECT_EQ(Pixels(Form->img), ContrastPath(-40, -60, 30));
    Form->lightness->setValue(-10);
    EXPECT_EQ(Pixels(Form->img), BrightnessPath(-40, -60, -10));
    // The cache holds the fitted picture, never the full-size source.
    EXPECT_EQ(Form->temp->Picture()->Width(), 220);
    // No move writes to original: it stays the fitted picture every route starts from.
    EXPECT_EQ(Pixels(Form->original), Original);
}

TEST_F(DemoForm, AMoveWithNoPositionChangedDoesNothing)
{
    Form->saturation->setValue(12);
    const TForm1::TPipelineState Before = Form->PipelineState();
    const QImage Shown = Pixels(Form->img);
    // With the positions unchanged since the last move, each handler called directly meets the
    // guard comparing its slider with the value last used and returns early.
    Form->saturationChange(nullptr);
    Form->LightnessChange(nullptr);
    Form->ContrastChange(nullptr);
    const TForm1::TPipelineState After = Form->PipelineState();
    EXPECT_EQ(After.Stage, Before.Stage);
    EXPECT_EQ(After.CacheBuilds, Before.CacheBuilds);
    EXPECT_EQ(After.GraphRedraws, Before.GraphRedraws) << "not even a graph redraw";
    EXPECT_EQ(Pixels(Form->img), Shown);
    EXPECT_EQ(Form->SatLab->text(), "12");
    EXPECT_EQ(Form->LigLab->text(), "0");

    // The first change after start-up passes the guard even at 0.
    Form = std::make_unique<TForm1>();
    Form->LightnessChange(nullptr);
    // Stage 2 and LastLightness 0 show the move was handled: 0 differs from the -1000 a new form
    // starts with.
    EXPECT_EQ(Form->PipelineState().Stage, 2);
    EXPECT_EQ(Form->PipelineState().LastLightness, 0);
}

TEST_F(DemoForm, EachLabelShowsItsOwnSliderInPlainDecimal)
{
    Form->lightness->setValue(-35);
    EXPECT_EQ(Form->LigLab->text(), "-35");
    Form->saturation->setValue(100);
    EXPECT_EQ(Form->SatLab->text(), "100");
    Form->contrast->setValue(-100);
    EXPECT_EQ(Form->ConLab->text(), "-100");
    Form->contrast->setValue(0);
    EXPECT_EQ(Form->ConLab->text(), "0");
    // Setting contrast to 0 leaves the other two labels showing their own sliders.
    EXPECT_EQ(Form->LigLab->text(), "-35");
    EXPECT_EQ(Form->SatLab->text(), "100");
}

TEST_F(DemoForm, EffectsChangeOnlyImgAndLastThroughSliderMoves)
{
    const struct {
        const char* Name;
        // Pointers to members pair each handler, its menu action and the TPictora method doing the
        // same effect, so one loop checks all four effects three ways.
        void (TForm1::*Handler)(QObject*);
        QAction* TForm1::*Item;
        void (TPictora::*Method)();
    } Effects[] = {
        {"flip horizontal", &TForm1::FlipHorizontalClick, &TForm1::FlipHorizontal1, &TPictora::FlipHorizontal},
        {"flip vertical", &TForm1::FlipVerticalClick, &TForm1::Flipvertical1, &TPictora::FlipVertical},
        {"to gray", &TForm1::ToGrayClick, &TForm1::Togray2, &TPictora::ToGray},
        {"invert", &TForm1::invertClick, &TForm1::Invert1, &TPictora::Invert},
    };
    for (const auto& E : Effects) {
        Form = std::make_unique<TForm1>();
        Form->contrast->setValue(15);
        // Contrast 15 first, so a contrast cache is built in temp and img already differs from
        // original before the effect.
        const QImage Original = Pixels(Form->original), Temp = Pixels(Form->temp), Shown = Pixels(Form->img);
        const TForm1::TPipelineState Before = Form->PipelineState();

        (Form.get()->*E.Item)->trigger();
        EXPECT_NE(Pixels(Form->img), Shown) << E.Name;
        EXPECT_EQ(Pixels(Form->original), Original) << E.Name;
        // temp is unchanged, so the effect reaches only img and the cache still holds what the
        // contrast move built.
        EXPECT_EQ(Pixels(Form->temp), Temp) << E.Name;
        const TForm1::TPipelineState After = Form->PipelineState();
        EXPECT_EQ(After.Stage, Before.Stage) << E.Name;
        EXPECT_EQ(After.GraphRedraws, Before.GraphRedraws + 1) << E.Name << ": the graphs follow";

        // The handler itself does what the menu item does.
        const QImage AfterMenu = Pixels(Form->img);
        // A new form at the same contrast, so the handler called directly can be compared with
        // what the menu action produced.
        Form = std::make_unique<TForm1>();
        Form->contrast->setValue(15);
        (Form.get()->*E.Handler)(nullptr);
        EXPECT_EQ(Pixels(Form->img), AfterMenu) << E.Name;

        // The next contrast move rebuilds img from the cache, and the effect must be applied again
        // after it: the expected image is contrast 16 on original, then the effect.
        Form->contrast->setValue(16);
        const QImage Expected = Computed(Original, [&](TPictora& P) {
            P.AdjustColors(0, 16, 0);
            (P.*E.Method)();
        });
        EXPECT_EQ(Pixels(Form->img), Expected) << E.Name << " is applied again after a slider move";
    }
}

TEST_F(DemoForm, GraphsAreDrawnIntoThePaintBoxes)
{
    Form->lightness->setValue(10);
    // Both paint boxes are grabbed at their 177 by 61 size; more than 100 pixels of pure green,
    // with alpha masked off, show a graph was drawn in them.
    for (QWidget* Box : {static_cast<QWidget*>(Form->PaintBox1), static_cast<QWidget*>(Form->PaintBox2)}) {
        const QImage Shot = Box->grab().toImage();
        EXPECT_EQ(Shot.size(), QSize(177, 61));
        int Lime = 0;
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X)
                Lime += (Shot.pixel(X, Y) & 0xFFFFFF) == 0x00FF00;
        EXPECT_GT(Lime, 100) << Box->objectName().toStdString();
    }
}

TEST_F(DemoForm, LoadsJpegAndBmpFilesFittedAndAdjustedByTheSliders)
{
    // Fitting keeps the shape within 220 by 165: 300 by 100 becomes 220 by 100 * 220 / 300 = 73,
    // 100 by 300 becomes 100 * 165 / 300 = 55 by 165, and 100 by 100 already fits and keeps its
    // size. Extensions in mixed case must load like lower case ones.
    const struct {
        QString Name;
        QImage Picture;
        bool Jpeg;
        QSize Fitted;
    } Cases[] = {
        {"camera.jpg", MakePicture(320, 240), true, {220, 165}},
        {"upper.JPG", MakePicture(200, 200), true, {164, 164}},
        {"mixed.Jpg", MakePicture(100, 300), true, {55, 165}},
        {"wide.bmp", MakeQuadrants(300, 100), false, {220, 73}},
        {"small.BMP", MakeQuadrants(100, 100), false, {100, 100}},
    };
    for (const auto& C : Cases) {
        const QString Path = C.Jpeg ? WriteJpeg(C.Name, C.Picture) : WriteBmp(C.Name, C.Picture);
        Form->saturation->setValue(Form->saturation->value() + 3);  // a cache in temp before the load
        LoadThroughMenu(Path);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(", ").toStdString();
        // temp holds the loaded picture at its full width, unlike the fitted original.
        EXPECT_EQ(Form->temp->Picture()->Width(), C.Picture.width()) << C.Name.toStdString();
        EXPECT_EQ(Pixels(Form->original).size(), C.Fitted) << C.Name.toStdString();
        const int16_t Sat = int16_t(Form->saturation->value());
        // With contrast and lightness still at 0, the expected image is the fitted original with
        // only the saturation applied.
        EXPECT_EQ(Pixels(Form->img), Computed(Pixels(Form->original), [&](TPictora& P) { P.AdjustColors(Sat, 0, 0); }))
            << C.Name.toStdString();
        // Shown as a saturation move shows it: all three from original.
        EXPECT_EQ(Form->PipelineState().Stage, 1);
        EXPECT_EQ(Form->PipelineState().LastSaturation, Sat);
        if (!C.Jpeg) {
            // The fitted copy is the picture stretched: each quadrant keeps its colour.
            const QImage F = Pixels(Form->original);
            // 0xC8 is the 200 that MakeQuadrants puts in each colour; pixels one in from each
            // corner stay inside their quadrant after the stretch.
            EXPECT_EQ(F.pixel(1, 1) & 0xFFFFFF, 0xC80000u);
            EXPECT_EQ(F.pixel(F.width() - 2, 1) & 0xFFFFFF, 0x00C800u);
            EXPECT_EQ(F.pixel(1, F.height() - 2) & 0xFFFFFF, 0x0000C8u);
            EXPECT_EQ(F.pixel(F.width() - 2, F.height() - 2) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
    // The dialog now starts in the folder of the last picture loaded.
    EXPECT_EQ(QFileInfo(Form->OpenDlg->InitialDir()).canonicalFilePath(), QFileInfo(Dir.path()).canonicalFilePath());
}

TEST_F(DemoForm, LoadingKeepsTheSlidersAndShowsTheirAmounts)
{
    Form->saturation->setValue(30);
    Form->lightness->setValue(-20);
    const int RedrawsBefore = Form->PipelineState().GraphRedraws;
    LoadThroughMenu(WriteBmp("next.bmp", MakePicture(240, 180)));
    // The load redraws the graphs even though no slider moves.
    EXPECT_GT(Form->PipelineState().GraphRedraws, RedrawsBefore);
    EXPECT_EQ(Form->saturation->value(), 30);
    EXPECT_EQ(Form->lightness->value(), -20);
    EXPECT_EQ(Form->SatLab->text(), "30");
    EXPECT_EQ(Form->LigLab->text(), "-20");
    const QImage Original = Pixels(Form->original);
    // The sliders keep their positions across a load, and the new picture is shown with all of
    // them applied at once.
    EXPECT_EQ(Pixels(Form->img), Computed(Original, [](TPictora& P) { P.AdjustColors(30, 0, -20); }))
        << "shown adjusted";

    Form->contrast->setValue(10);
    const QImage Expected = Computed(Original, [](TPictora& P) {
        P.AdjustSaturation(30);
        // A contrast move after the load takes the contrast route: a cache with saturation 30
        // only, then contrast 10 and lightness -20 together.
        P.AdjustColors(0, 10, -20);
    });
    EXPECT_EQ(Pixels(Form->img), Expected);
}

TEST_F(DemoForm, CancellingTheDialogChangesNothing)
{
    Form->saturation->setValue(-5);
    const QImage Shown = Pixels(Form->img), Original = Pixels(Form->original);
    const TForm1::TPipelineState Before = Form->PipelineState();
    int Asked = 0;
    Form->OpenDlg->SetExecuteHook([&](const TOpenDialog& D) {
        ++Asked;
        // The filter is name and pattern pairs joined by bars, JPEG first and "Any file" last.
        EXPECT_TRUE(D.Filter().startsWith("JPEG files|*.jpg;*.jpeg;*.jpe;*.jfif|BMP files|*.bmp|Graphic files|"))
            << D.Filter().toStdString();
        EXPECT_TRUE(D.Filter().endsWith("|Any file|*.*")) << D.Filter().toStdString();
        EXPECT_EQ(D.FilterIndex(), 1);
        EXPECT_EQ(D.DefaultExt(), "jpg");
        // The empty path is the dialog cancelled: nothing loads and no message is shown.
        return QString();
    });
    Form->Loadpicture2->trigger();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Pixels(Form->img), Shown);
    EXPECT_EQ(Pixels(Form->original), Original);
    const TForm1::TPipelineState After = Form->PipelineState();
    EXPECT_EQ(After.Stage, Before.Stage);
    EXPECT_EQ(After.LastSaturation, Before.LastSaturation);
    // Not even the graphs are redrawn.
    EXPECT_EQ(After.GraphRedraws, Before.GraphRedraws);
    EXPECT_EQ(Form->SatLab->text(), "-5");
}

TEST_F(DemoForm, ABadFileGivesErrorReadingAndLeavesThePictures)
{
    // A real JPEG is written and read back, so its first 20 bytes are a header cut short that
    // still starts as a JPEG does.
    const QByteArray GoodJpeg = [&] {
        QFile F(WriteJpeg("good.jpg", MakePicture(64, 48)));
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        return F.readAll();
    }();
    // The box names the file, then gives the reason on the next line.
    const struct {
        const char* Kind;
        QString Name;
        QByteArray Bytes;
        const char* Reason;  // part of it
    } Cases[] = {
        {"unknown extension", "notes.xyz", "some bytes", ".xyz"},
        {"text named .jpg", "letter.jpg", "Dear reader, this is not a picture.", "JPEG"},
        {"empty .jpg", "empty.jpg", "", ""},
        {"truncated header", "cut.JPG", GoodJpeg.left(20), ""},
        {"damaged .bmp", "broken.bmp", QByteArray("BM\x10\x00\x00\x00garbage", 13), ""},
        {"text named .jpeg", "letter.jpeg", "not a picture", "JPEG"},
    };
    auto ExpectErrorReading = [&](const QString& Path, const char* Reason, const char* Kind) {
        ASSERT_EQ(Messages.size(), 1) << Kind;
        const QStringList Lines = Messages[0].split(u'\n');
        ASSERT_EQ(Lines.size(), 2) << Kind << ": " << Messages[0].toStdString();
        EXPECT_EQ(Lines[0], "Error reading " + Path) << Kind;
        EXPECT_FALSE(Lines[1].trimmed().isEmpty()) << Kind;
        // An empty Reason is found in every string, so those cases only require some text on the
        // second line.
        EXPECT_TRUE(Lines[1].contains(QString::fromLatin1(Reason))) << Kind << ": " << Lines[1].toStdString();
    };
    // Lightness 25 sets a state that every failed load must leave exactly as it was.
    Form->lightness->setValue(25);
    for (const auto& C : Cases) {
        Messages.clear();
        const QString Path = Write(C.Name, C.Bytes);
        const QImage Shown = Pixels(Form->img), Original = Pixels(Form->original);
        const TForm1::TPipelineState Before = Form->PipelineState();
        LoadThroughMenu(Path);
        ExpectErrorReading(Path, C.Reason, C.Kind);
        EXPECT_EQ(Pixels(Form->img), Shown) << C.Kind;
        EXPECT_EQ(Pixels(Form->original), Original) << C.Kind;
        // Stage and LastLightness unchanged show the failed load did not reset or rerun the
        // pipeline.
        EXPECT_EQ(Form->PipelineState().Stage, Before.Stage) << C.Kind;
        EXPECT_EQ(Form->PipelineState().LastLightness, 25) << C.Kind;
    }
    // A missing file named .bmp fails the same way.
    Messages.clear();
    LoadThroughMenu(Dir.filePath("missing.bmp"));
    ExpectErrorReading(Dir.filePath("missing.bmp"), "", "missing .bmp");

    // The window still works afterwards.
    Messages.clear();
    LoadThroughMenu(WriteJpeg("fine.jpg", MakePicture(320, 240)));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Pixels(Form->img).size(), QSize(220, 165));
}

// A JPEG file that cannot be opened is reported once, with the reason. temp
// then still holds the brightness cache, which must not become the picture.
TEST_F(DemoForm, AJpegThatCannotBeOpenedIsReportedOnceAndChangesNothing)
{
    Form->saturation->setValue(40);
    Form->lightness->setValue(25);  // temp: original with saturation 40
    const QImage Shown = Pixels(Form->img), Original = Pixels(Form->original);
    // A folder named like a JPEG exists on disk but cannot be opened as a file, the second kind of
    // failure next to a path that does not exist.
    QDir(Dir.path()).mkdir("folder.jpg");
    for (const QString& Path : {Dir.filePath("gone.jpg"), Dir.filePath("folder.jpg")}) {
        Messages.clear();
        LoadThroughMenu(Path);
        // One box, with the system's reason for the file that cannot be opened.
        ASSERT_EQ(Messages.size(), 1);
        // The first line names the file; the second starts "Can't open", the path and a colon,
        // with the system's reason after it.
        EXPECT_TRUE(Messages[0].startsWith("Error reading " + Path + "\nCan't open " + Path + ": "))
            << Messages[0].toStdString();
        EXPECT_EQ(Pixels(Form->img), Shown);
        EXPECT_EQ(Pixels(Form->original), Original);
        EXPECT_EQ(Form->PipelineState().LastLightness, 25);
    }
    Form->lightness->setValue(30);  // served by the cache built before
    // Still one build, the one from the move to 25, so the failed loads left that cache in temp
    // and this move reuses it.
    EXPECT_EQ(Form->PipelineState().CacheBuilds, 1);
    EXPECT_EQ(Pixels(Form->img), Computed(Original, [](TPictora& P) {
                  P.AdjustColors(40, 0, 0);
                  P.AdjustBrightness(30);
              }));
}

// An icon has no bitmap: the picture asked for one is empty, and fitting it
// divides by zero.
TEST_F(DemoForm, AFileWithNothingToFitGivesErrorReading)
{
    const QString Path = Dir.filePath("symbol.ico");
    // Qt writes the 32 by 32 picture as an icon file; the test stops if it cannot.
    ASSERT_TRUE(MakePicture(32, 32).save(Path, "ICO"));
    Form->contrast->setValue(-30);
    const QImage Shown = Pixels(Form->img), Original = Pixels(Form->original);
    LoadThroughMenu(Path);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Error reading " + Path + "\n")) << Messages[0].toStdString();
    EXPECT_EQ(Pixels(Form->img), Shown);
    EXPECT_EQ(Pixels(Form->original), Original);
    // The fitting had reset the pipeline: the next move recomputes all three.
    EXPECT_EQ(Form->PipelineState().Stage, 0);
    Form->lightness->setValue(10);
    // Saturation is 0 here, so the expected image is contrast -30 and lightness 10 on original in
    // one step.
    EXPECT_EQ(Pixels(Form->img), Computed(Original, [](TPictora& P) { P.AdjustColors(0, -30, 10); }));
}

TEST_F(DemoForm, ADroppedPictureFileLoadsLikeTheMenu)
{
    const QString Path = WriteBmp("dropped.bmp", MakeQuadrants(300, 100));
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(Path)});
    const QPoint Where(240, 200);
    // The enter event must be accepted for the window to take the drop; a single local file is
    // accepted.
    QDragEnterEvent Enter(Where, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(QPointF(Where), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &Drop);
    // Event processing lets any work the drop posted finish before the picture is checked.
    QCoreApplication::processEvents();
    // The 300 by 100 picture is fitted to 220 by 73, as through the menu.
    EXPECT_EQ(Pixels(Form->original).size(), QSize(220, 73));
    EXPECT_TRUE(Messages.isEmpty());

    // Text, or several files, are refused.
    QMimeData Text;
    Text.setText("hello");
    QDragEnterEvent Refused(Where, Qt::CopyAction, &Text, Qt::LeftButton, Qt::NoModifier);
    // A new event starts accepted, so it is cleared first; only the form's acceptance could make
    // it true again.
    Refused.setAccepted(false);
    QApplication::sendEvent(Form.get(), &Refused);
    EXPECT_FALSE(Refused.isAccepted());
    QMimeData Two;
    Two.setUrls({QUrl::fromLocalFile(Path), QUrl::fromLocalFile(Path)});
    QDragEnterEvent TwoFiles(Where, Qt::CopyAction, &Two, Qt::LeftButton, Qt::NoModifier);
    TwoFiles.setAccepted(false);
    QApplication::sendEvent(Form.get(), &TwoFiles);
    EXPECT_FALSE(TwoFiles.isAccepted());
}

TEST_F(DemoForm, CloseButtonAndExitCloseTheWindow)
{
    ASSERT_TRUE(Form->isVisible());
    // The close button hides the window; show() then gives Exit a visible window to close.
    Form->BitBtn1->click();
    EXPECT_FALSE(Form->isVisible());
    Form->show();
    Form->Exit1->trigger();
    EXPECT_FALSE(Form->isVisible());
}

}  // namespace
