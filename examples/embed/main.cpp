// pictora-embed: a window that shows a picture fitted into a TPictora, with
// sliders for saturation, contrast and brightness, and saves the result.
//
//   pictora-embed [PICTURE]     opens PICTURE (or a drawn test picture)
//   pictora-embed --self-test   adjusts and saves without a person, exit 0 on success
#include <pictora/pictora.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

using namespace pictora;

namespace {

// A colour gradient, so that the window has something to show without a file.
void DrawTestPicture(TPicture& Picture)
{
    TBitmap Bitmap;
    Bitmap.SetSize(320, 240);
    TCanvas* Canvas = Bitmap.Canvas();
    for (int Y = 0; Y < 240; ++Y)
        for (int X = 0; X < 320; ++X)
            Canvas->SetPixel(X, Y, RGB(uint8_t(X * 255 / 319), uint8_t(Y * 255 / 239), 128));
    Picture.Assign(&Bitmap);
}

class TEmbedWindow : public QWidget {
public:
    TEmbedWindow()
    {
        Photo = new TPictora(this);
        Photo->SetScaleStyle(ssScale);  // the whole picture, aspect kept
        Photo->SetCenter(true);
        Photo->SetBorder(true);
        Photo->SetSmoothScaling(true);  // reductions average the covered pixels
        Photo->setMinimumSize(320, 240);

        auto* Sliders = new QVBoxLayout;
        for (auto [Slider, Name] : {std::pair{&Saturation, "Saturation"}, {&Contrast, "Contrast"},
                                    {&Brightness, "Brightness"}}) {
            *Slider = new QSlider(Qt::Horizontal, this);
            (*Slider)->setRange(-100, 100);  // percent
            connect(*Slider, &QSlider::valueChanged, this, [this] { Adjust(); });
            Sliders->addWidget(new QLabel(QString::fromLatin1(Name), this));
            Sliders->addWidget(*Slider);
        }
        auto* Open = new QPushButton(QStringLiteral("Open..."), this);
        auto* Save = new QPushButton(QStringLiteral("Save as..."), this);
        connect(Open, &QPushButton::clicked, this, [this] {
            const QString Name = QFileDialog::getOpenFileName(this, {}, {}, QStringLiteral("Pictures (*.jpg *.jpeg *.bmp *.png)"));
            if (!Name.isEmpty())
                Load(Name);
        });
        connect(Save, &QPushButton::clicked, this, [this] {
            const QString Name = QFileDialog::getSaveFileName(this, {}, QStringLiteral("adjusted.jpg"));
            if (!Name.isEmpty())
                SaveTo(Name);
        });
        Sliders->addStretch();
        Sliders->addWidget(Open);
        Sliders->addWidget(Save);

        auto* Layout = new QHBoxLayout(this);
        Layout->addWidget(Photo, 1);
        Layout->addLayout(Sliders);

        DrawTestPicture(Original);
        Adjust();
    }

    // Loads a file; on failure the previous picture stays and the error is shown.
    bool Load(const QString& FileName)
    {
        try {
            Photo->LoadImageFile(FileName);
        } catch (const Exception& E) {
            if (Unattended)
                std::fprintf(stderr, "%s\n", qPrintable(E.Message()));
            else
                QMessageBox::warning(this, QStringLiteral("Open"), E.Message());
            return false;
        }
        Original.Assign(Photo->Picture());
        Adjust();
        return true;
    }

    // Writes the adjusted picture; the extension chooses the format
    // (".jpg" through TJPEGBitmap, ".bmp", ".png", ...).
    void SaveTo(const QString& FileName) { Photo->Picture()->SaveToFile(FileName); }

    // Every change starts again from the loaded picture, so that setting all
    // three sliders back to 0 gives the original colours.
    void Adjust()
    {
        Photo->Picture()->Assign(&Original);
        Photo->AdjustColors(int16_t(Saturation->value()), int16_t(Contrast->value()), int16_t(Brightness->value()));
    }

    TPictora* Photo = nullptr;
    QSlider* Saturation = nullptr;
    QSlider* Contrast = nullptr;
    QSlider* Brightness = nullptr;
    TPicture Original;
    bool Unattended = false;  // errors to standard error, not to a box
};

// Moves the sliders, saves as JPEG, reads the file back and checks what came out.
int SelfTest(TEmbedWindow& Window)
{
    Window.Unattended = true;
    const TColor Before = Window.Photo->Picture()->Bitmap()->Canvas()->Pixels(160, 120);
    Window.Brightness->setValue(40);
    Window.Saturation->setValue(-100);
    const TColor After = Window.Photo->Picture()->Bitmap()->Canvas()->Pixels(160, 120);
    if (After == Before || GetRValue(After) != GetGValue(After) || GetGValue(After) != GetBValue(After)) {
        std::fprintf(stderr, "self-test: the sliders did not make the picture gray and brighter\n");
        return 1;
    }

    QTemporaryDir Folder;
    const QString FileName = Folder.filePath(QStringLiteral("adjusted.jpg"));
    Window.SaveTo(FileName);
    TJPEGBitmap Saved;
    Saved.LoadFromFile(FileName);
    if (Saved.Width() != 320 || Saved.Height() != 240) {
        std::fprintf(stderr, "self-test: the saved JPEG is %d x %d\n", Saved.Width(), Saved.Height());
        return 1;
    }
    if (!Window.Load(FileName) || Window.Photo->Picture()->Width() != 320) {
        std::fprintf(stderr, "self-test: the saved JPEG did not load into the control\n");
        return 1;
    }
    std::printf("self-test passed\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    // ".jpg", ".jpeg", ".jpe" and ".jfif" through TJPEGBitmap.
    RegisterJPEGFileFormats();

    TEmbedWindow Window;
    Window.setWindowTitle(QStringLiteral("Pictora embedded"));
    const QStringList Arguments = App.arguments();
    if (Arguments.contains(QStringLiteral("--self-test")))
        return SelfTest(Window);
    if (Arguments.size() > 1)
        Window.Load(Arguments.at(1));
    Window.show();
    return App.exec();
}
