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
#include "app/FittedView.h"
#include "app/LosslessSaving.h"
#include "app/OpenDialog.h"
#include "app/PaintBox.h"
#include "app/PhotoLoading.h"
#include "app/PictureSaving.h"
#include "app/WindowSettings.h"
#include "control/ZoomGeometry.h"
#include "control/Pictora.h"
#include "pixels/Graphs.h"
#include "pixels/Pyramid.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <functional>

using namespace pictora;

class QLabel;
class QMenu;
class TElidedLabel;
class TFolderCommands;
struct TDecodedAhead;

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
    // Next and Previous picture step through FileNames (full paths, in this
    // order) instead of the folder while the picture shown is one of them:
    // the files named on the command line. An empty list is the folder again.
    void BrowseAmong(const QStringList& FileNames) { FBrowseList = FileNames; }
    // N when the picture shown was loaded at 1/N of its size (1 at full size).
    int LoadedScaleDenominator() const { return FLoadedScale; }
    // The box a picture is fitted into after a load (original's size, in
    // pixels), and with the sliders' amounts what a new picture is shown
    // with: a picture decoded ahead is made so on its worker.
    QSize FittedBox() const { return {original->Width(), original->Height()}; }
    TViewRequest NewPictureView() const { return {FittedBox(), SliderAmounts()}; }

    // Writes the full-size picture (the loaded picture with the sliders'
    // amounts and the effects applied) to FileName in the format its
    // extension names, after asking whether to replace an existing file. It
    // carries the loaded file's metadata made true for it (OutputMetadataFor);
    // metadata left out is told in the status line.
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
        int ViewDrawings;   // times the zoomed view's visible part was drawn whole
        int ReadyViews;     // loads that showed a fitted view made ahead with the picture
    };
    TPipelineState PipelineState() const;

    // --- viewing (Unit1View.cpp) ---------------------------------------------
    // Zoom and pan work on the adjusted picture (img); original follows them.
    // After every load the picture fits its control. A zoomed view renders
    // only the visible part of the picture at the screen's scale, so slider
    // moves and effects cost the same at every zoom.
    bool Fitted() const { return FFitMode; }
    // Screen pixels per picture pixel of the picture shown (1 = 100 %).
    double ZoomScale() const;
    // The view while zoomed (meaningless while fitted).
    const TZoomView& View() const { return FView; }
    void FitToWindow();
    // Zooms to Scale keeping the picture point under Anchor (pixels of img's
    // picture area, its top-left at 0, 0) where it is.
    void ZoomTo(double Scale, QPointF Anchor);
    void ZoomTo(double Scale);  // about the area's centre
    // One step of the zoom table up (+1) or down (-1), about the centre.
    void StepZoom(int Direction);
    // Moves a zoomed picture by Delta screen pixels.
    void PanBy(QPointF Delta);
    // The size of img's picture area (inside its frame).
    QSize PictureArea() const;
    // "100 %", "Fit 23 %".
    QString ZoomText() const;
    // The View menu's toggles and full screen.
    void SetOriginalShown(bool Shown);
    void SetAdjustmentsShown(bool Shown);
    bool OriginalShown() const;
    bool AdjustmentsShown() const;
    void SetFullScreenView(bool On);
    bool FullScreenView() const { return FFullScreen; }
    // Milliseconds without a move of the pointer after which full screen
    // hides it (tests shorten it).
    static constexpr int DefaultCursorHideInterval = 2000;
    int CursorHideInterval() const { return FCursorTimer.interval(); }
    void SetCursorHideInterval(int Milliseconds) { FCursorTimer.setInterval(Milliseconds); }

    // --- browsing and unsaved edits (Unit1Files.cpp) ------------------------
    // Opens the first picture of Folder that can be read (for a folder given
    // to the program); the status line names the ones skipped.
    void OpenFolder(const QString& Folder);
    // Next (Step 1) or previous (-1) picture of the folder, skipping files
    // that cannot be read; stops at the ends with a notice.
    void BrowseFolder(int Step);
    // First (End false) or last picture of the folder that can be read.
    void BrowseToEnd(bool Last);
    // 1-based place of the shown file in its folder's pictures and their
    // number; 0 when the shown picture is not a file of a folder.
    int FolderPosition() const { return FPosition; }
    int FolderCount() const { return FCount; }
    // True when the picture has edits a save has not written: an effect, or
    // a slider not at 0, since the load or the last save.
    bool HasUnsavedEdits() const;
    enum class TSaveAnswer { Save, Discard, Cancel };
    // Asks Question ("Save changes to photo.jpg?"). Replaceable for tests;
    // by default a box with Save, Discard and Cancel, and Discard where no
    // person can see a box.
    std::function<TSaveAnswer(const QString& Question)> AskToSave;
    // Asks about unsaved edits; false when the user cancelled (or the save
    // failed), so the caller must not go on.
    bool ConfirmDroppingEdits();
    // The ten pictures opened last, newest first.
    const QStringList& RecentPictures() const { return FSettings.Recent; }

signals:
    // A picture was loaded from FileName (full path) and is shown; also sent
    // when the file shown was renamed.
    void PictureLoaded(const QString& FileName);
    // Sent when full screen starts or ends (the window then shows the
    // picture alone, or its own parts again).
    void FullScreenViewChanged(bool On);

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
    void closeEvent(QCloseEvent* Event) override;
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
    // large for that (temp's FitMemoryLimit). Returns the scale's denominator
    // (1 at full size); raises for every failure.
    // Going forward, Ahead receives the picture decoded ahead and what was
    // made of it; otherwise it stays empty.
    int LoadIntoTemp(const QString& FileName, TDecodedAhead& Ahead);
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
    // img becomes original with the sliders' amounts and the effects.
    void ShowEdits();
    // Going forward: img becomes the view adjusted on the worker when it was
    // made with the sliders' amounts (what a saturation move gives); false
    // when there is none.
    bool ShowReadyAdjustment();
    void ChooseEffect(TEffect Effect);
    TAdjustment SliderAmounts() const;
    // Places the content for the client area's size: pictures grow, the right
    // column keeps its size at the right.
    void LayOutContent();
    void RefitToControls();
    void UpdateStatus();
    void UpdateCommands();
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
    QStringList FBrowseList;  // see BrowseAmong
    QStringList FWarnings;
    int FLoadedScale = 1;
    TJPEGMetadata FInputMetadata;  // the loaded file's metadata, for the outputs of FSource
    TJPEGLoadReport FInputLoad;    // what its load did (turned upright, converted the colours)
    TLosslessSource FLossless;     // the loaded JPEG, for saves that only turn and mirror it
    TElidedLabel* FStatusText = nullptr;
    TElidedLabel* FStatusWarnings = nullptr;
    // The right column's places at the first size, moved right as it grows.
    std::vector<std::pair<QWidget*, QPoint>> FRightColumn;
    QSize FFittedFor;      // original's size when it was last fitted
    QTimer FRefitTimer;    // one re-fit after a run of resizes
    bool FWasMaximized = false;

    // Viewing, browsing, settings (Unit1View.cpp, Unit1Files.cpp).
    // Loads FileName without a box: the failure, or null on success.
    std::exception_ptr LoadQuietly(const QString& FileName);
    // Loads the first readable picture of Names (in Folder) from Index on,
    // going Step; AtEnd is the notice when none is left.
    void BrowseFrom(const QString& Folder, const QStringList& Names, qsizetype Index, int Step, const QString& AtEnd);
    bool SaveThroughDialog();
    void RememberPicture(const QString& FileName);
    void RebuildRecentMenu();
    void CreateViewCommands();
    void ApplySettings();
    void SaveSettings();
    // The picture shown in original at its size for the current view.
    void RenderView(const TBitmap& Source, const TPyramid& Pyramid, TBitmap& Out);
    void RefreshView();
    // Shows FileName decoded at 1/8 scale and fitted in img while the full
    // decode runs, when it is a large JPEG and 1/8 has at least half the
    // pixels the fit needs.
    void ShowQuickPreview(const QString& FileName);
    bool PictureEvent(QEvent* Event);
    void UpdateTitle();
    void WriteZoomText();

    // Halves FSource into FPyramid; a transparent one premultiplied with its
    // alpha (FSourceDrawn), so that the rendered views keep its transparency.
    void BuildPyramid();
    TPyramid FPyramid;  // halvings of FSource
    QImage FSourceDrawn;  // the pyramid's level 0 when FSource has alpha, else null
    // Going forward: FSource fitted into FReadyView.Box, made ahead with the
    // picture; RenderView shows it (once) when the view is fitted to that box
    // (FReadyShown), and the load's ShowEdits its adjusted form.
    TFittedView FReadyView;
    bool FReadyShown = false;
    int FReadyViews = 0;

    // Panning (Unit1Pan.cpp). What the zoomed view drew last: the part
    // (Dest, in img's picture area) of FSource's picture (SourceKey) at
    // Scale, turned by Orientation, with the picture's origin at Origin.
    struct TDrawnView {
        bool Valid = false;
        double Scale = 0;
        QSize Area;
        QRect Dest;
        QPoint Origin;
        TViewOrientation Orientation;
        qint64 SourceKey = 0;
    };
    TDrawnView FDrawn;
    int FViewDrawings = 0;
    // After FView moved: keeps what stays in view of original, FAdjusted and
    // img, shifted, and draws, adjusts and changes by the effects only the
    // strips the move uncovered, giving the pixels a whole drawing gives.
    // False (nothing changed) when the last drawing cannot be reused: another
    // scale, size, source or turn, or a move of a whole part or more.
    bool ScrollView();
    TPictoraImage FStrip;  // a strip being adjusted and changed by the effects
    QImage FSpareViews[3];  // the pictures the last pan replaced, reused by the next
    // The graphs' bins of img's picture, valid until img's picture changes;
    // a pan updates them from the strips that left and came into view.
    struct TShownBins {
        bool Valid = false;
        TGraphBins Bins[2];
        int64_t Pixels = 0;
    };
    TShownBins FShownBins;
    TWorkingBuffer FGraphBuffer;
    // The graph Kind (GraphBrightness or GraphSaturation) of img's picture
    // into Box, from FShownBins.
    void DrawShownGraph(int Kind, TPaintBox* Box);
    bool FHoldGraphs = false;  // a view change draws the graphs once, at its end
    bool FFitMode = true;
    TZoomView FView;
    bool FFullScreen = false;
    QPoint FDragFrom;
    bool FDragging = false;
    QTimer FCursorTimer;  // hides the cursor in full screen
    int FPosition = 0;
    int FCount = 0;
    bool FSavedValid = false;  // FSavedEffects/FSavedAmounts were saved
    std::vector<TEffect> FSavedEffects;
    TAdjustment FSavedAmounts;
    TWindowSettings FSettings;
    // Writes the recent pictures and last folder a moment after a load (once
    // for a run of loads); the window's closing or end writes what is due.
    QTimer FSettingsWrite;
    static constexpr int SettingsWriteDelay = 1000;
    QAction* FOriginalShown = nullptr;
    QAction* FAdjustmentsShown = nullptr;
    QMenu* FRecentMenu = nullptr;
    QLabel* FStatusView = nullptr;
};
