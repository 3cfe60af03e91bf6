// TForm1: the demonstration window. The adjusted picture (img) above the
// unadjusted one (original), three sliders with their values, the brightness
// and saturation graphs, File, Edit, Effects and View menus, a close button
// and a status line. The hidden control temp receives loaded pictures (JPEGs
// turned upright and converted from their colour profile to sRGB) and caches
// intermediate pictures for the sliders.
//
// What img shows is always the loaded picture fitted to its control, adjusted
// by the three sliders, then changed by the effects chosen since the load, in
// their order. Saving and copying compute the same at the picture's full
// size.
#pragma once

#include "app/EffectHistory.h"
#include "app/LosslessSaving.h"
#include "app/OpenDialog.h"
#include "app/PaintBox.h"
#include "app/PhotoLoading.h"
#include "app/PictureSaving.h"
#include "control/Pictora.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <exception>

using namespace pictora;

class QLabel;
class TFolderCommands;

class TForm1 : public QMainWindow, public Ui_TForm1 {
    Q_OBJECT
public:
    // Builds the window from its form description, puts the start-up picture
    // into temp and runs FormCreate. Centred on its screen at its first size
    // (content 488 x 340 with the menu bar above and the status line below);
    // it can grow, never shrink below that.
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    // Height of the status line under the content, in pixels.
    static constexpr int StatusLineHeight = 20;
    // How long the status line shows how a save was written.
    static constexpr int SaveNoticeMilliseconds = 8000;

    // The component fields not held by the form description: the file
    // dialogs of the Load picture and Save picture as commands (owned by the
    // window).
    TOpenDialog* OpenDlg = nullptr;
    TOpenDialog* SaveDlg = nullptr;
    // The folder commands: thumbnail strip, information panel, slideshow,
    // trash, rename, copy and move, print (owned by the window).
    TFolderCommands* Folder = nullptr;

    // Loads FileName into temp and prepares the working copies, as the Load
    // picture command does after its dialog: the new picture is shown with
    // the sliders' current amounts and no effects, and the status line shows
    // the load's warnings. A JPEG too large for the bitmap limit at full
    // size is loaded at the largest reduced scale that fits, with a notice in
    // the status line; that reduced picture is then the one saved. Any
    // failure is reported by the "Error reading " box with its reason and
    // leaves the pictures as they were. Also serves the command line, dropped
    // files and browsing.
    void LoadPicture(const QString& FileName);
    // N when the picture shown was loaded at 1/N of its size (1 at full size).
    int LoadedScaleDenominator() const { return FLoadedScale; }

    // Writes the full-size picture (the loaded picture with the sliders'
    // amounts and the effects applied) to FileName in the format its
    // extension names, after asking whether to replace an existing file. A
    // JPEG carries the loaded file's metadata (OutputMetadata of the picture object's Metadata()).
    // False when the user declined or the save failed (a box tells why).
    bool SavePicture(const QString& FileName);
    // The full-size picture as SavePicture computes it.
    QImage FullSizePicture();

    // Shows the load's warnings (in plain words) on the status line; an empty
    // list clears them. Every load clears them too.
    void ShowWarnings(const QStringList& Warnings);
    // The status line's texts: the file and its sizes, and the warnings.
    QString StatusText() const;
    QString WarningText() const;

    // The file shown (empty for the start-up picture).
    const QString& FileName() const { return FFileName; }
    // The file shown now goes by NewPath (renamed on disk); the picture and
    // its edits stay.
    void FileRenamed(const QString& NewPath);
    // The picture as loaded, full size (before the sliders and effects).
    const TBitmap& Source() const { return FSource; }
    // The effects in force, first chosen first.
    const std::vector<TEffect>& AppliedEffects() const { return FEffects.Applied(); }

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

signals:
    // A picture was loaded from FileName (full path) and is shown; also sent
    // when the file shown was renamed.
    void PictureLoaded(const QString& FileName);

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
    void RotateLeftClick(QObject* Sender);
    void RotateRightClick(QObject* Sender);
    void ToGrayClick(QObject* Sender);
    void invertClick(QObject* Sender);
    void BitBtn1Click(QObject* Sender);
    void SavepictureClick(QObject* Sender);
    void NextpictureClick(QObject* Sender);
    void PreviouspictureClick(QObject* Sender);
    void UndoClick(QObject* Sender);
    void RedoClick(QObject* Sender);
    void ResetClick(QObject* Sender);
    void CopyClick(QObject* Sender);
    void FullScreenClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // Fits Source (only read) into original, copies it to img, resets the
    // slider pipeline and redraws the graphs. Raises EZeroDivide for a source
    // without width or height.
    void PrepareImages(TBitmap* Source);
    // Brightness graph of img into PaintBox1, then saturation into PaintBox2.
    void RedrawGraphs();
    // Loads FileName into temp at full size, or reduced when it is a JPEG too
    // large for that. Returns the scale's denominator (1 at full size); 0,
    // with temp as it was, when the control reported the failure to the user
    // itself; raises for every other failure.
    int LoadIntoTemp(const QString& FileName);
    // Loads the JPEG FileName (whatever its name) into temp at 1/Denominator.
    void LoadReduced(const QString& FileName, int Denominator);
    // The "Error reading " box for a failed load, with the failure's reason
    // on the next line.
    static void ReportLoadFailure(const QString& FileName, const std::exception_ptr& Failure);
    // Ends a slider move: img (just adjusted) is kept as the adjusted preview,
    // the effects are applied after it and the graphs redrawn.
    void FinishAdjustment();
    // img becomes the adjusted preview with the effects applied; graphs redrawn.
    void ShowEffects();
    // Fits the full-size source into original at its current size and shows
    // it with the sliders' amounts and the effects.
    void ShowSource();
    void ChooseEffect(TEffect Effect);
    TAdjustment SliderAmounts() const;
    // Places the content for the client area's size: pictures grow, the right
    // column keeps its size at the right.
    void LayOutContent();
    void RefitToControls();
    void UpdateStatus();
    void UpdateCommands();
    void BrowseFolder(int Step);
    // Positions of the three sliders in 16-bit percent.
    int16_t SaturationPosition() const;
    int16_t ContrastPosition() const;
    int16_t LightnessPosition() const;
    // The guard every slider handler starts with: false when no position
    // changed since the last applied one; otherwise stores them.
    bool TakeSliderPositions(int16_t& Sat, int16_t& Con, int16_t& Lig);
    void CreateDialogs();
    void CreateStatusLine();
    void ConnectHandlers();
    void PrepareGrowth();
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

    TBitmap FSource;    // the picture as loaded, full size
    TBitmap FAdjusted;  // img before the effects: original with the sliders applied
    TEffectHistory FEffects;
    QString FFileName;
    QStringList FWarnings;
    int FLoadedScale = 1;
    TJPEGMetadata FSavedMetadata;  // what a JPEG save of FSource carries
    TLosslessSource FLossless;     // the loaded JPEG, for saves that only turn and mirror it
    QLabel* FStatusText = nullptr;
    QLabel* FStatusWarnings = nullptr;
    // The right column's places at the first size, moved right as it grows.
    std::vector<std::pair<QWidget*, QPoint>> FRightColumn;
    QSize FFittedFor;      // original's size when it was last fitted
    QTimer FRefitTimer;    // one re-fit after a run of resizes
    bool FWasMaximized = false;
};
