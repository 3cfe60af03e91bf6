#include "app/Unit1.h"

#include "app/Real48.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>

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
    OpenDlg = new TOpenDialog(this);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg->SetFilter(QStringLiteral("JPEG files|*.JPG|BMP files|*.BMP|Graphic files|*.JPG;*.BMP|Any file|*.*"));
    OpenDlg->SetFilterIndex(1);
    OpenDlg->SetDefaultExt(QStringLiteral("jpg"));

    // A single fixed border: the window takes exactly the size of its client
    // area (fixed in the form description) and its menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FitLabelsToFont();
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    QPalette BlackText = Label4->palette();
    BlackText.setColor(QPalette::WindowText, Qt::black);
    Label4->setPalette(BlackText);
    PaintBox1->SetColor(clBtnFace);
    PaintBox2->SetColor(clBtnFace);
    setAcceptDrops(true);

    PaintBox1->SetOnPaint([this](QObject* Sender) { PaintBox1Paint(Sender); });
    PaintBox2->SetOnPaint([this](QObject* Sender) { PaintBox2Paint(Sender); });
    // A scroll bar reports every new position, whether moved by the thumb, the
    // arrows, the track or the keyboard.
    connect(saturation, &QScrollBar::valueChanged, this, [this] { saturationChange(saturation); });
    connect(lightness, &QScrollBar::valueChanged, this, [this] { LightnessChange(lightness); });
    connect(contrast, &QScrollBar::valueChanged, this, [this] { ContrastChange(contrast); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
    connect(Loadpicture2, &QAction::triggered, this, [this] { Loadpicture2Click(Loadpicture2); });
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    connect(FlipHorizontal1, &QAction::triggered, this, [this] { FlipHorizontalClick(FlipHorizontal1); });
    connect(Flipvertical1, &QAction::triggered, this, [this] { FlipVerticalClick(Flipvertical1); });
    connect(Togray2, &QAction::triggered, this, [this] { ToGrayClick(Togray2); });
    connect(Invert1, &QAction::triggered, this, [this] { invertClick(Invert1); });

    LoadStartupPicture();
    adjustSize();
    FormCreate(this);
}

TForm1::~TForm1() = default;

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
    return {Stage, LastSaturation, LastContrast, LastLightness, FCacheBuilds, FGraphRedraws};
}

// --- start-up and fitting ---------------------------------------------------

void TForm1::FormCreate(QObject*)
{
    Stage = 0;
    LastSaturation = -1000;
    LastContrast = -1000;
    LastLightness = -1000;
    PrepareImages(temp->Picture()->Bitmap());
}

void TForm1::PrepareImages(TBitmap* Source)
{
    Stage = 0;
    LastSaturation = -1000;
    LastContrast = -1000;
    LastLightness = -1000;

    const pictora::TFittedSize Size =
        pictora::FitPictureSize(original->Width(), original->Height(), Source->Width(), Source->Height());
    TBitmap* Fitted = original->Picture()->Bitmap();
    Fitted->SetWidth(Size.Width);
    Fitted->SetHeight(Size.Height);
    Fitted->Canvas()->StretchDraw(TRect(0, 0, Fitted->Width(), Fitted->Height()), Source);
    img->Picture()->SetBitmap(original->Picture()->Bitmap());
    RedrawGraphs();
}

// --- graphs -----------------------------------------------------------------

void TForm1::RedrawGraphs()
{
    ++FGraphRedraws;
    // Each paint box draws its graph of img's current picture in its paint
    // handler; repainting now draws both before this returns.
    PaintBox1->repaint();
    PaintBox2->repaint();
}

void TForm1::PaintBox1Paint(QObject*)
{
    img->DrawGraph(1, true, PaintBox1->Canvas(), 0, 0, int16_t(PaintBox1->width()), int16_t(PaintBox1->height()));
}

void TForm1::PaintBox2Paint(QObject*)
{
    img->DrawGraph(2, true, PaintBox2->Canvas(), 0, 0, int16_t(PaintBox2->width()), int16_t(PaintBox2->height()));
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
    RedrawGraphs();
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
    RedrawGraphs();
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
    RedrawGraphs();
}

// --- loading ----------------------------------------------------------------

void TForm1::Loadpicture2Click(QObject*)
{
    if (!OpenDlg->Execute())
        return;
    LoadPicture(OpenDlg->FileName());
}

void TForm1::LoadPicture(const QString& FileName)
{
    const QFileInfo Info(FileName);
    if (Info.exists())
        OpenDlg->SetInitialDir(Info.absolutePath());
    try {
        temp->LoadImageFile(FileName);
        PrepareImages(temp->Picture()->Bitmap());
    } catch (const EAbort&) {
        // The control has reported a JPEG file it cannot open, with temp
        // unchanged. temp may hold a slider cache (a fitted, adjusted
        // picture): fitting that would bake the adjustments into original, so
        // nothing more happens.
    } catch (...) {
        // Whatever went wrong, the user gets one warning and the window goes on.
        MessageDlg(QStringLiteral("Error reading ") + FileName, mtWarning, mbOK, 0);
    }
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

void TForm1::FlipHorizontalClick(QObject*)
{
    img->FlipHorizontal();
}

void TForm1::FlipVerticalClick(QObject*)
{
    img->FlipVertical();
}

void TForm1::ToGrayClick(QObject*)
{
    img->ToGray();
}

void TForm1::invertClick(QObject*)
{
    img->Invert();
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
