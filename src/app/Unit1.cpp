#include "app/Unit1.h"

#include "app/ElidedLabel.h"
#include "app/FolderBrowsing.h"
#include "app/FolderCommands.h"
#include "app/NextPicture.h"
#include "app/Real48.h"
#include "jpeg/PictureWriter.h"
#include "platform/AlphaPlane.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <new>
#include <utility>

using namespace pictora;

namespace {

// The resource that holds the start-up picture: a 240 x 180 BMP with an
// 8-bit, 256-entry colour table.
const char StartupPicturePath[] = ":/pictora/startup.bmp";

// The local file a drag carries, if it carries exactly one; empty otherwise.
QString DraggedLocalFile(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls())
        return {};
    const QList<QUrl> Urls = Data->urls();
    if (Urls.size() != 1 || !Urls.constFirst().isLocalFile())
        return {};
    return Urls.constFirst().toLocalFile();
}

// The content's size as the form description gives it: the window's first
// size, and its smallest.
constexpr int FirstWidth = 488;
constexpr int FirstHeight = 340;

// MessageDlg's answer when the user pressed Yes.
constexpr int AnsweredYes = 6;

// The load dialog's filter: JPEG under every name it goes by, BMP, every
// format the window reads, any file. Patterns match any letter case.
QString LoadFilter()
{
    QStringList Graphic;
    for (const QString& Ext : ReadablePictureExtensions())
        Graphic << QStringLiteral("*.") + Ext;
    return QStringLiteral("JPEG files|*.jpg;*.jpeg;*.jpe;*.jfif|BMP files|*.bmp|Graphic files|%1|Any file|*.*")
        .arg(Graphic.join(u';'));
}

}  // namespace

// The resource is compiled into a static library: register it explicitly
// (outside any namespace, as the registration function is global).
static void InitStartupResource()
{
    Q_INIT_RESOURCE(startup);
}

TForm1::TForm1(QWidget* Parent) : QMainWindow(Parent)
{
    setupUi(this);
    // The window shows a giant JPEG reduced (with a notice) rather than
    // refusing it; a plain control refuses it.
    temp->SetFitMemoryLimit(true);
    CreateDialogs();
    CreateStatusLine();
    FitLabelsToFont();
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    QPalette BlackText = Label4->palette();
    BlackText.setColor(QPalette::WindowText, Qt::black);
    Label4->setPalette(BlackText);
    PaintBox1->SetColor(clBtnFace);
    PaintBox2->SetColor(clBtnFace);
    setAcceptDrops(true);
    ConnectHandlers();
    // The graphs' bins are counted again after every change of img's picture.
    connect(img, QOverload<>::of(&TPictora::PictureChanged), this, [this] { FShownBins.Valid = false; });
    PrepareGrowth();
    Folder = new TFolderCommands(*this);

    CreateViewCommands();

    LoadStartupPicture();
    adjustSize();
    FormCreate(this);
    ApplySettings();
    // The picture takes the keys at start: arrows browse, a slider takes
    // them only once it has the focus.
    img->setFocus();
}

void TForm1::CreateDialogs()
{
    OpenDlg = new TOpenDialog(this);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg->SetFilter(LoadFilter());
    OpenDlg->SetFilterIndex(1);
    OpenDlg->SetDefaultExt(QStringLiteral("jpg"));
    OpenDlg->SetTitle(QStringLiteral("Load picture"));
    SaveDlg = new TOpenDialog(this);
    SaveDlg->setObjectName(QStringLiteral("SaveDlg"));
    SaveDlg->SetForSaving(true);
    SaveDlg->SetTitle(QStringLiteral("Save picture"));
    SaveDlg->SetFilter(QStringLiteral("JPEG files|*.jpg;*.jpeg|BMP files|*.bmp|PNG files|*.png|WebP files|*.webp|"
                                      "TIFF files|*.tif;*.tiff|HEIC files|*.heic;*.heif|AVIF files|*.avif|Any file|*.*"));
    SaveDlg->SetDefaultExt(QStringLiteral("jpg"));
}

// The status line, under the content: the content keeps the size the form
// description gives it, and the window is that much taller.
void TForm1::CreateStatusLine()
{
    FStatusText = new TElidedLabel(statusBar());
    FStatusText->setObjectName(QStringLiteral("StatusText"));
    FStatusWarnings = new TElidedLabel(statusBar());
    FStatusWarnings->setObjectName(QStringLiteral("StatusWarnings"));
    FStatusView = new QLabel(statusBar());
    FStatusView->setObjectName(QStringLiteral("StatusView"));
    statusBar()->addWidget(FStatusText, 3);
    statusBar()->addWidget(FStatusWarnings, 2);
    statusBar()->addPermanentWidget(FStatusView);
    statusBar()->setFixedHeight(StatusLineHeight);
    statusBar()->setSizeGripEnabled(false);
}

void TForm1::ConnectHandlers()
{
    PaintBox1->SetOnPaint([this](QObject* Sender) { PaintBox1Paint(Sender); });
    PaintBox2->SetOnPaint([this](QObject* Sender) { PaintBox2Paint(Sender); });
    // A slider reports every new position, whether moved by the thumb, the
    // arrows, the track or the keyboard.
    connect(saturation, &QScrollBar::valueChanged, this, [this] { saturationChange(saturation); });
    connect(lightness, &QScrollBar::valueChanged, this, [this] { LightnessChange(lightness); });
    connect(contrast, &QScrollBar::valueChanged, this, [this] { ContrastChange(contrast); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    const struct {
        QAction* Item;
        void (TForm1::*Handler)(QObject*);
    } Commands[] = {
        {Loadpicture2, &TForm1::Loadpicture2Click},     {Savepicture1, &TForm1::SavepictureClick},
        {Nextpicture1, &TForm1::NextpictureClick},      {Previouspicture1, &TForm1::PreviouspictureClick},
        {Undo1, &TForm1::UndoClick},                    {Redo1, &TForm1::RedoClick},
        {Reset1, &TForm1::ResetClick},                  {Copy1, &TForm1::CopyClick},
        {FlipHorizontal1, &TForm1::FlipHorizontalClick}, {Flipvertical1, &TForm1::FlipVerticalClick},
        {RotateLeft1, &TForm1::RotateLeftClick},        {RotateRight1, &TForm1::RotateRightClick},
        {Togray2, &TForm1::ToGrayClick},                {Invert1, &TForm1::invertClick},
        {FullScreen1, &TForm1::FullScreenClick},
    };
    for (const auto& C : Commands) {
        QAction* Item = C.Item;
        connect(Item, &QAction::triggered, this, [this, Item, Handler = C.Handler] { (this->*Handler)(Item); });
    }
}

// Everything at the right keeps its size and moves with the right edge; the
// pictures are fitted again once the resizing stops.
void TForm1::PrepareGrowth()
{
    for (QWidget* Child : centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (Child != img && Child != original && Child != temp)
            FRightColumn.emplace_back(Child, Child->pos());
    centralWidget()->installEventFilter(this);
    FSettingsWrite.setSingleShot(true);
    FSettingsWrite.setInterval(SettingsWriteDelay);
    connect(&FSettingsWrite, &QTimer::timeout, this, [this] { WriteWindowSettings(FSettings); });
    FRefitTimer.setSingleShot(true);
    FRefitTimer.setInterval(0);
    connect(&FRefitTimer, &QTimer::timeout, this, [this] { RefitToControls(); });
}

TForm1::~TForm1()
{
    // The content outlives the members its resize events reach.
    centralWidget()->removeEventFilter(this);
    if (FSettingsWrite.isActive())
        WriteWindowSettings(FSettings);
}

// The form was laid out for a narrower font than the desktop offers here.
// Captions size themselves to their text from their left and top, as labels
// do unless told otherwise. The value labels keep a box of fixed size, right-
// aligned before their "%"; when the widest value ("-100") does not fit, the
// box widens into the gaps beside it: left to the slider's end, right to the
// "%".
void TForm1::FitLabelsToFont()
{
    for (QLabel* Caption : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9})
        Caption->adjustSize();
    const struct {
        QLabel* Value;
        QWidget* Slider;
        QLabel* Percent;
    } Values[] = {{SatLab, saturation, Label7}, {LigLab, lightness, Label8}, {ConLab, contrast, Label9}};
    for (const auto& V : Values) {
        const int Needed = V.Value->fontMetrics().horizontalAdvance(QStringLiteral("-100"));
        QRect Box = V.Value->geometry();
        if (Box.width() >= Needed)
            continue;
        Box.setLeft(std::max(V.Slider->geometry().right() + 1, Box.right() + 1 - Needed));
        Box.setRight(std::min(V.Percent->geometry().left() - 1, Box.left() + Needed - 1));
        V.Value->setGeometry(Box);
    }
}

void TForm1::LoadStartupPicture()
{
    InitStartupResource();
    QFile Resource(QString::fromLatin1(StartupPicturePath));
    if (!Resource.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open the start-up picture %1").arg(Resource.fileName()));
    const QByteArray Bytes = Resource.readAll();
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.constData(), int32_t(Bytes.size()));
    Stream.SetPosition(0);
    temp->Picture()->Bitmap()->LoadFromStream(Stream);
}

TForm1::TPipelineState TForm1::PipelineState() const
{
    return {Stage,         LastSaturation, LastContrast,  LastLightness,
            FCacheBuilds,  FGraphRedraws,  FViewDrawings, FReadyViews};
}

// --- start-up and fitting ---------------------------------------------------

void TForm1::FormCreate(QObject*)
{
    Stage = 0;
    LastSaturation = -1000;
    LastContrast = -1000;
    LastLightness = -1000;
    FSource.Assign(temp->Picture()->Bitmap());
    BuildPyramid();
    PrepareImages(&FSource);
    UpdateStatus();
    UpdateCommands();
}

void TForm1::BuildPyramid()
{
    // An opaque source is its own level 0: holding a second reference to
    // its pixels would make its next change copy them all.
    FSourceDrawn = FSource.HasAlpha() ? PremultipliedAlpha(FSource.Image(), FSource.AlphaPlane()) : QImage();
    FPyramid.Build(FSourceDrawn.isNull() ? FSource.Image() : FSourceDrawn);
}

void TForm1::PrepareImages(TBitmap* Source)
{
    Stage = 0;
    LastSaturation = -1000;
    LastContrast = -1000;
    LastLightness = -1000;

    RenderView(*Source, FPyramid, *original->Picture()->Bitmap());
    img->Picture()->SetBitmap(original->Picture()->Bitmap());
    // A view made ahead came with its graphs' bins.
    if (FReadyShown)
        FShownBins = {true, {FReadyView.Bins[0], FReadyView.Bins[1]}, FReadyView.Pixels};
    FAdjusted.Assign(img->Picture()->Bitmap());
    FFittedFor = original->size();
    RedrawGraphs();
}

void TForm1::ShowSource()
{
    PrepareImages(&FSource);
    ShowEdits();
}

void TForm1::ShowEdits()
{
    // The first move's guard passes (no position applied yet): all three
    // amounts are applied from original, as a saturation move does. With all
    // at 0 img already is the adjusted picture.
    if (!SliderAmounts().IsNone()) {
        if (!ShowReadyAdjustment())
            saturationChange(this);
    } else if (!FEffects.Applied().empty()) {
        ShowEffects();
    }
}

bool TForm1::ShowReadyAdjustment()
{
    if (!FReadyShown || FReadyView.Adjusted.isNull() || !(FReadyView.Amounts == SliderAmounts()) ||
        !FEffects.Applied().empty())
        return false;
    int16_t Sat, Con, Lig;
    if (!TakeSliderPositions(Sat, Con, Lig))
        return false;
    Stage = 1;
    SatLab->setText(QString::number(Sat));
    TBitmap Adjusted;
    Adjusted.FromQImage(FReadyView.Adjusted);
    img->Picture()->SetBitmap(&Adjusted);
    FShownBins = {true, {FReadyView.AdjustedBins[0], FReadyView.AdjustedBins[1]}, FReadyView.Pixels};
    FinishAdjustment();
    return true;
}

TAdjustment TForm1::SliderAmounts() const
{
    return {SaturationPosition(), ContrastPosition(), LightnessPosition()};
}

// --- graphs -----------------------------------------------------------------

void TForm1::RedrawGraphs()
{
    if (FHoldGraphs)
        return;
    ++FGraphRedraws;
    // Each paint box draws its graph of img's current picture in its paint
    // handler; repainting now draws both before this returns.
    PaintBox1->repaint();
    PaintBox2->repaint();
}

// The graphs are drawn at the display's resolution: the paint box's size in
// device pixels (its size at a display scale of 1).
void TForm1::PaintBox1Paint(QObject*)
{
    DrawShownGraph(GraphBrightness, PaintBox1);
}

void TForm1::PaintBox2Paint(QObject*)
{
    DrawShownGraph(GraphSaturation, PaintBox2);
}

// --- sliders ----------------------------------------------------------------

int16_t TForm1::SaturationPosition() const
{
    return int16_t(saturation->value());
}

int16_t TForm1::ContrastPosition() const
{
    return int16_t(contrast->value());
}

int16_t TForm1::LightnessPosition() const
{
    return int16_t(lightness->value());
}

bool TForm1::TakeSliderPositions(int16_t& Sat, int16_t& Con, int16_t& Lig)
{
    Sat = SaturationPosition();
    Con = ContrastPosition();
    Lig = LightnessPosition();
    if (Sat == LastSaturation && Con == LastContrast && Lig == LastLightness)
        return false;
    LastSaturation = Sat;
    LastContrast = Con;
    LastLightness = Lig;
    return true;
}

// Recomputes all three stages from original.
void TForm1::saturationChange(QObject*)
{
    int16_t Sat, Con, Lig;
    if (!TakeSliderPositions(Sat, Con, Lig))
        return;
    Stage = 1;
    SatLab->setText(QString::number(Sat));
    img->Picture()->SetBitmap(original->Picture()->Bitmap());
    img->AdjustColors(Sat, Con, Lig);
    FinishAdjustment();
}

// temp caches original with saturation and contrast applied; only brightness
// is recomputed while this slider keeps moving.
void TForm1::LightnessChange(QObject*)
{
    int16_t Sat, Con, Lig;
    if (!TakeSliderPositions(Sat, Con, Lig))
        return;
    if (Stage != 2) {
        Stage = 2;
        ++FCacheBuilds;
        temp->Picture()->SetBitmap(original->Picture()->Bitmap());
        temp->AdjustColors(Sat, Con, 0);
    }
    LigLab->setText(QString::number(Lig));
    img->Picture()->SetBitmap(temp->Picture()->Bitmap());
    img->AdjustBrightness(Lig);
    FinishAdjustment();
}

// temp caches original with saturation applied; contrast and brightness are
// recomputed while this slider keeps moving.
void TForm1::ContrastChange(QObject*)
{
    int16_t Sat, Con, Lig;
    if (!TakeSliderPositions(Sat, Con, Lig))
        return;
    if (Stage != 3) {
        Stage = 3;
        ++FCacheBuilds;
        temp->Picture()->SetBitmap(original->Picture()->Bitmap());
        temp->AdjustSaturation(Sat);
    }
    ConLab->setText(QString::number(Con));
    img->Picture()->SetBitmap(temp->Picture()->Bitmap());
    img->AdjustColors(0, Con, Lig);
    FinishAdjustment();
}

void TForm1::FinishAdjustment()
{
    // A picture being decoded ahead is adjusted by the new amounts.
    if (Folder)
        Folder->DecodedAhead().SetView(NewPictureView());
    // Shares img's pixels until an effect changes img.
    FAdjusted.Assign(img->Picture()->Bitmap());
    ApplyEffects(*img, FEffects.Applied());
    RedrawGraphs();
}

void TForm1::ShowEffects()
{
    img->Picture()->SetBitmap(&FAdjusted);
    ApplyEffects(*img, FEffects.Applied());
    RedrawGraphs();
}

// --- loading ----------------------------------------------------------------

void TForm1::Loadpicture2Click(QObject*)
{
    if (!OpenDlg->Execute())
        return;
    LoadPicture(OpenDlg->FileName());
}

int TForm1::LoadIntoTemp(const QString& FileName, TDecodedAhead& Ahead)
{
    // Going forward: the picture may be decoded already.
    if (Folder && Folder->TakeDecodedAhead(FileName, Ahead)) {
        temp->AdoptDecodedPicture(Ahead.Image, Ahead.Report, FileName);
        return 1;
    }
    // A JPEG too large for the bitmap limit opens at the largest reduction
    // that fits (the picture object's rule, FitMemoryLimit); one too large at
    // every scale is refused with the reason. Without the control's own box:
    // a file that cannot be opened is reported by the window, with the
    // system's reason.
    temp->LoadImageFileQuietly(FileName);
    return temp->Image().ReducedBy();
}

void TForm1::ReportLoadFailure(const QString& FileName, const std::exception_ptr& Failure)
{
    QString Text = QStringLiteral("Error reading ") + FileName;
    if (const QString Reason = ExceptionMessage(Failure); !Reason.isEmpty())
        Text += u'\n' + Reason;
    MessageDlg(Text, mtWarning, mbOK, 0);
}

void TForm1::LoadPicture(const QString& FileName)
{
    if (!ConfirmDroppingEdits())
        return;
    if (const std::exception_ptr Failure = LoadQuietly(FileName))
        // Whatever went wrong, the user gets one warning and the window goes on.
        ReportLoadFailure(FileName, Failure);
}

std::exception_ptr TForm1::LoadQuietly(const QString& FileName)
{
    const QFileInfo Info(FileName);
    if (Info.exists())
        OpenDlg->SetInitialDir(Info.absolutePath());
    std::exception_ptr Failure;
    TBitmap Previous;
    Previous.Assign(&FSource);  // shares the pixels
    const bool WasFitted = FFitMode;
    // A picture decoded ahead is shown at once; only a real decode is worth
    // a quick preview first. The question is asked before the picture is
    // taken, so that nothing is decoded twice.
    const bool Preview = !(Folder && Folder->DecodedAheadFor(FileName)) && WorthAQuickPreview(FileName);
    if (Preview)
        ShowQuickPreview(FileName);
    try {
        TDecodedAhead Ahead;
        const int Denominator = LoadIntoTemp(FileName, Ahead);
        TBitmap* Loaded = temp->Picture()->Bitmap();
        // A picture without pixels cannot be fitted (raises EZeroDivide),
        // after the slider pipeline has been reset for the new picture.
        Stage = 0;
        LastSaturation = LastContrast = LastLightness = -1000;
        pictora::FitPictureSize(1, 1, Loaded->Width(), Loaded->Height());
        FSource.Assign(Loaded);
        // Going forward, the halvings and the fitted view were made with the
        // picture on the worker (the view only for the box it was made for).
        if (!FSource.HasAlpha() && !Ahead.Image.isNull() && Ahead.Image.cacheKey() == FSource.Image().cacheKey()) {
            FSourceDrawn = QImage();
            FPyramid = std::move(Ahead.Pyramid);
            FReadyView = std::move(Ahead.View);
        } else {
            BuildPyramid();
        }
        FFitMode = true;
        PrepareImages(&FSource);
        FFileName = Info.absoluteFilePath();
        FLoadedScale = Denominator;
        // The input's metadata as the load read it, and what the load did.
        FInputMetadata = temp->Image().Metadata();
        FInputLoad = temp->LastLoadReport();
        FLossless.Remember(FileName, Denominator);
        FWarnings = temp->LastLoadWarnings();
        if (const QString Notice = ReducedScaleNotice(Denominator); !Notice.isEmpty())
            FWarnings.prepend(Notice);
        FEffects.Clear();
        FSavedValid = false;
        ShowEdits();
        FReadyView = {};
        FReadyShown = false;
        RememberPicture(FFileName);
        // The old picture goes before the next one is decoded ahead (on
        // PictureLoaded): two pictures at most.
        Previous.Assign(nullptr);
        emit PictureLoaded(FFileName);
    } catch (...) {
        Failure = std::current_exception();
        FReadyView = {};
        FReadyShown = false;
        // A failed fit leaves the previous source for saving and re-fitting
        // (none is left once the new picture was shown whole).
        if (!Previous.Empty() && FSource.Image().cacheKey() != Previous.Image().cacheKey()) {
            FSource.Assign(&Previous);
            BuildPyramid();
            FFitMode = WasFitted;
        }
        // img shows the picture before the quick preview again.
        if (Preview) {
            for (TPictora* Control : {img, original})
                Control->SetOverSize(FFitMode);
            ShowEffects();
        }
    }
    UpdateStatus();
    UpdateCommands();
    return Failure;
}

void TForm1::FileRenamed(const QString& NewPath)
{
    FFileName = QFileInfo(NewPath).absoluteFilePath();
    UpdateStatus();
    emit PictureLoaded(FFileName);
}

void TForm1::dragEnterEvent(QDragEnterEvent* Event)
{
    if (!DraggedLocalFile(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* Event)
{
    const QString FileName = DraggedLocalFile(Event->mimeData());
    if (FileName.isEmpty())
        return;
    Event->acceptProposedAction();
    // Load after the drop has completed, so that a warning box does not hold
    // the drag source waiting.
    QMetaObject::invokeMethod(this, [this, FileName] { LoadPicture(FileName); }, Qt::QueuedConnection);
}

// --- effects ----------------------------------------------------------------

void TForm1::ChooseEffect(TEffect Effect)
{
    FEffects.Add(Effect);
    if (!FFitMode && MovesPixels(Effect)) {
        // The visible part of the changed picture is another part of the source.
        RefreshView();
    } else {
        ApplyEffect(*img, Effect);
        RedrawGraphs();
    }
    UpdateCommands();
}

void TForm1::FlipHorizontalClick(QObject*)
{
    ChooseEffect(TEffect::FlipHorizontal);
}

void TForm1::FlipVerticalClick(QObject*)
{
    ChooseEffect(TEffect::FlipVertical);
}

void TForm1::RotateLeftClick(QObject*)
{
    ChooseEffect(TEffect::RotateLeft);
}

void TForm1::RotateRightClick(QObject*)
{
    ChooseEffect(TEffect::RotateRight);
}

void TForm1::ToGrayClick(QObject*)
{
    ChooseEffect(TEffect::Gray);
}

void TForm1::invertClick(QObject*)
{
    ChooseEffect(TEffect::Invert);
}

void TForm1::UndoClick(QObject*)
{
    if (FEffects.Applied().empty())
        return;
    const TEffect Undone = FEffects.Applied().back();
    FEffects.Undo();
    if (!FFitMode && MovesPixels(Undone))
        RefreshView();
    else
        ShowEffects();
    UpdateCommands();
}

void TForm1::RedoClick(QObject*)
{
    if (!FEffects.Redo())
        return;
    if (!FFitMode && MovesPixels(FEffects.Applied().back())) {
        RefreshView();
    } else {
        ApplyEffect(*img, FEffects.Applied().back());
        RedrawGraphs();
    }
    UpdateCommands();
}

void TForm1::ResetClick(QObject*)
{
    FEffects.Clear();
    // One recomputation, not one per slider.
    for (QScrollBar* Slider : {static_cast<QScrollBar*>(saturation), static_cast<QScrollBar*>(lightness),
                               static_cast<QScrollBar*>(contrast)}) {
        const QSignalBlocker Quiet(Slider);
        Slider->setValue(0);
    }
    for (QLabel* Value : {SatLab, LigLab, ConLab})
        Value->setText(QStringLiteral("0"));
    int16_t Sat, Con, Lig;
    if (TakeSliderPositions(Sat, Con, Lig)) {
        // Positions other than the ones applied: recompute from original.
        Stage = 1;
        img->Picture()->SetBitmap(original->Picture()->Bitmap());
        FinishAdjustment();
    } else {
        ShowEffects();
    }
    UpdateCommands();
}

// --- saving, copying, browsing ---------------------------------------------

QImage TForm1::FullSizePicture()
{
    TBitmap Result;
    RenderFullSize(FSource, SliderAmounts(), FEffects.Applied(), Result);
    // With its transparency: printed over the paper, copied as it is.
    return Result.ImageWithAlpha();
}

bool TForm1::SavePicture(const QString& FileName)
{
    if (QFileInfo::exists(FileName) &&
        MessageDlg(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(FileName), mtConfirmation,
                   mbYes | mbNo, 0) != AnsweredYes)
        return false;
    TLosslessSave Saved;
    QStringList MetadataWarnings;
    try {
        const TCursorGuard Busy(crHourGlass);
        Saved = FLossless.Save(FileName, SliderAmounts(), FEffects.Applied());
        if (!Saved.Written) {
            TBitmap Result;
            RenderFullSize(FSource, SliderAmounts(), FEffects.Applied(), Result);
            WritePictureFile(Result, FileName,
                             OutputMetadataFor(FInputMetadata, FInputLoad, Result, &MetadataWarnings),
                             &MetadataWarnings);
        }
        FSavedValid = true;
        FSavedEffects = FEffects.Applied();
        FSavedAmounts = SliderAmounts();
    } catch (...) {
        QString Text = QStringLiteral("Error saving ") + FileName;
        if (const QString Reason = ExceptionMessage(std::current_exception()); !Reason.isEmpty())
            Text += u'\n' + Reason;
        MessageDlg(Text, mtError, mbOK, 0);
        return false;
    }
    // The shown file may be the one just replaced: its size on disk changed.
    UpdateStatus();
    QStringList Notices = MetadataWarnings;
    if (!Saved.Notice.isEmpty())
        Notices.prepend(Saved.Notice);
    if (!Notices.isEmpty())
        statusBar()->showMessage(Notices.join(QStringLiteral("; ")), SaveNoticeMilliseconds);
    return true;
}

bool TForm1::SaveThroughDialog()
{
    // Proposed: the loaded picture's folder and name with "-edited", as JPEG
    // unless it was another writable format.
    const QFileInfo Loaded(FFileName);
    const QString Folder = FFileName.isEmpty() ? OpenDlg->InitialDir() : Loaded.absolutePath();
    QString Ext = LowerExtension(FFileName);
    if (!IsWritableExtension(Ext))
        Ext = QStringLiteral("jpg");
    const QString Base = FFileName.isEmpty() ? QStringLiteral("picture") : Loaded.completeBaseName();
    SaveDlg->SetInitialDir(Folder);
    SaveDlg->SetFileName(QDir(Folder.isEmpty() ? QDir::currentPath() : Folder)
                             .filePath(Base + QStringLiteral("-edited.") + Ext));
    return SaveDlg->Execute() && SavePicture(SaveDlg->FileName());
}

void TForm1::SavepictureClick(QObject*)
{
    SaveThroughDialog();
}

void TForm1::CopyClick(QObject*)
{
    try {
        const TCursorGuard Busy(crHourGlass);
        QGuiApplication::clipboard()->setImage(FullSizePicture());
    } catch (...) {
        QString Text = QStringLiteral("Error copying the picture");
        if (const QString Reason = ExceptionMessage(std::current_exception()); !Reason.isEmpty())
            Text += u'\n' + Reason;
        MessageDlg(Text, mtError, mbOK, 0);
    }
}

void TForm1::NextpictureClick(QObject*)
{
    BrowseFolder(1);
}

void TForm1::PreviouspictureClick(QObject*)
{
    BrowseFolder(-1);
}

// --- status line ------------------------------------------------------------

void TForm1::UpdateStatus()
{
    const QString Size = QStringLiteral("%1 \u00D7 %2 pixels").arg(FSource.Width()).arg(FSource.Height());
    if (FFileName.isEmpty()) {
        FStatusText->SetFullText(QStringLiteral("Start-up picture, ") + Size);
    } else {
        const QFileInfo Info(FFileName);
        FStatusText->SetFullText(QStringLiteral("%1, %2, %3")
                                     .arg(Info.fileName(), Size, QLocale().formattedDataSize(Info.size())));
    }
    FStatusWarnings->SetFullText(FWarnings.join(QStringLiteral("; ")));
    FStatusWarnings->setVisible(!FWarnings.isEmpty());
    WriteZoomText();
    UpdateTitle();
}

void TForm1::ShowWarnings(const QStringList& Warnings)
{
    FWarnings = Warnings;
    UpdateStatus();
}

QString TForm1::StatusText() const
{
    return FStatusText->FullText();
}

QString TForm1::WarningText() const
{
    return FStatusWarnings->FullText();
}

void TForm1::UpdateCommands()
{
    Undo1->setEnabled(FEffects.CanUndo());
    Redo1->setEnabled(FEffects.CanRedo());
    Nextpicture1->setEnabled(!FFileName.isEmpty());
    Previouspicture1->setEnabled(!FFileName.isEmpty());
}

// --- window -----------------------------------------------------------------

void TForm1::BitBtn1Click(QObject*)
{
    close();
}

void TForm1::showEvent(QShowEvent* Event)
{
    if (!FCentred) {
        FCentred = true;
        CentreOnScreen();
    }
    QMainWindow::showEvent(Event);
}





// After a run of resizes, once: fitting a large picture costs more than a
// resize event's worth of time.
void TForm1::RefitToControls()
{
    if (original->size() == FFittedFor || FSource.Empty())
        return;
    try {
        ShowSource();
    } catch (...) {
        // The pictures keep their previous fit, drawn scaled by the controls.
        FFittedFor = original->size();
    }
    WriteZoomText();
}

void TForm1::CentreOnScreen()
{
    const QScreen* Target = screen();
    if (!Target)
        return;
    // Half the room left over on each side, the window's frame included.
    // (QRect::center() would round the screen's centre down and place an
    // even-sized window one pixel left of and above the middle.)
    const QRect Available = Target->availableGeometry();
    const QSize Outer = frameGeometry().size();
    move(Available.left() + (Available.width() - Outer.width()) / 2,
         Available.top() + (Available.height() - Outer.height()) / 2);
}
