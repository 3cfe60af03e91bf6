// TForm1: the demonstration window. The adjusted picture (img) above the
// unadjusted one (original), three sliders with their values, the brightness
// and saturation graphs, a File and an Effects menu and a close button. The
// hidden control temp receives loaded pictures and caches intermediate
// pictures for the sliders.
#pragma once

#include "app/OpenDialog.h"
#include "app/PaintBox.h"
#include "control/Pictora.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>

using namespace pictora;

namespace pictora { class TBitmap; }

class TForm1 : public QMainWindow, public Ui_TForm1 {
    Q_OBJECT
public:
    // Builds the window from its form description, puts the start-up picture
    // into temp and runs FormCreate. Fixed size, centred on its screen.
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    // The component fields not held by the form description: the open-file
    // dialog of the Load picture command (owned by the window).
    TOpenDialog* OpenDlg = nullptr;

    // Loads FileName into temp and prepares the working copies, as the Load
    // picture command does after its dialog; any failure is reported by the
    // "Error reading " box and leaves the pictures as they were. Also serves
    // the command line and dropped files.
    void LoadPicture(const QString& FileName);

    // The slider pipeline's state, with counters of the work done, for
    // inspection (tests, diagnostics).
    struct TPipelineState {
        int16_t Stage;
        int16_t LastSaturation;
        int16_t LastContrast;
        int16_t LastLightness;
        int CacheBuilds;    // times a slider cache was rebuilt in temp
        int GraphRedraws;   // calls of RedrawGraphs
    };
    TPipelineState PipelineState() const;

public slots:
    // Handlers: each takes the sending object and ignores it.
    void FormCreate(QObject* Sender);
    void saturationChange(QObject* Sender);
    void LightnessChange(QObject* Sender);
    void ContrastChange(QObject* Sender);
    void PaintBox1Paint(QObject* Sender);
    void PaintBox2Paint(QObject* Sender);
    void Loadpicture2Click(QObject* Sender);
    void FlipHorizontalClick(QObject* Sender);
    void FlipVerticalClick(QObject* Sender);
    void ToGrayClick(QObject* Sender);
    void invertClick(QObject* Sender);
    void BitBtn1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // Fits Source (only read) into original, copies it to img, resets the
    // slider pipeline and redraws the graphs. Raises EZeroDivide for a source
    // without width or height.
    void PrepareImages(TBitmap* Source);
    // Brightness graph of img into PaintBox1, then saturation into PaintBox2.
    void RedrawGraphs();
    // Positions of the three sliders in 16-bit percent.
    int16_t SaturationPosition() const;
    int16_t ContrastPosition() const;
    int16_t LightnessPosition() const;
    // The guard every slider handler starts with: false when no position
    // changed since the last applied one; otherwise stores them.
    bool TakeSliderPositions(int16_t& Sat, int16_t& Con, int16_t& Lig);
    void FitLabelsToFont();
    void LoadStartupPicture();
    void CentreOnScreen();

    int16_t Stage = 0;
    int16_t LastSaturation = -1000;
    int16_t LastContrast = -1000;
    int16_t LastLightness = -1000;

    int FCacheBuilds = 0;
    int FGraphRedraws = 0;
    bool FCentred = false;
};
