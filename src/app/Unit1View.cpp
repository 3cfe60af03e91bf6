// TForm1's viewing: the View menu (original below, adjustments, zoom, full
// screen), the layout of the client area, zoom and pan of the picture with
// keys, wheel and mouse, and the settings remembered between runs.
#include "app/ElidedLabel.h"
#include "app/FolderCommands.h"
#include "app/Real48.h"
#include "app/Unit1.h"

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>

#include <cmath>
#include <utility>

using namespace pictora;

namespace {

// The content's first size (the form description's).
constexpr int FirstWidth = 488;
// Worked layout at this size with both toggles on: the upper picture spans 4 to 168 and the lower
// 172 to 336, leaving 4 pixels below.
constexpr int FirstHeight = 340;
// The pictures' column at the first size: 4 pixels in, 220 wide; the right
// column starts 8 pixels after it.
constexpr int Margin = 4;
// 488 - 220 - 2 * 4 gives 260.
constexpr int RightColumnWidth = FirstWidth - 220 - 2 * Margin;
// Screen pixels an arrow key pans by.
constexpr double ArrowPan = 48;

}  // namespace

// Creates the File and View menu items, their shortcuts, the save question and the picture
// control's event handling. The recent pictures submenu goes before Savepicture1, and the toggles
// and zoom items go before FullScreen1.
void TForm1::CreateViewCommands()
{
    Loadpicture2->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    Exit1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    FRecentMenu = new QMenu(QStringLiteral("Recent pict&ures"), this);
    FRecentMenu->setObjectName(QStringLiteral("RecentPictures"));
    Loadpicture1->insertMenu(Savepicture1, FRecentMenu);

    // Each toggle starts checked. Its toggled signal calls Setter through the member pointer, so
    // the menu tick and the layout change together.
    const auto Toggle = [this](const QString& Text, const QString& Key, void (TForm1::*Setter)(bool)) {
        auto* Item = new QAction(Text, this);
        Item->setCheckable(true);
        Item->setChecked(true);
        Item->setShortcut(QKeySequence(Key));
        connect(Item, &QAction::toggled, this, [this, Setter](bool On) { (this->*Setter)(On); });
        return Item;
    };
    FOriginalShown = Toggle(QStringLiteral("&Original below"), QStringLiteral("O"), &TForm1::SetOriginalShown);
    FOriginalShown->setObjectName(QStringLiteral("OriginalBelow"));
    FAdjustmentsShown = Toggle(QStringLiteral("&Adjustments"), QStringLiteral("A"), &TForm1::SetAdjustmentsShown);
    FAdjustmentsShown->setObjectName(QStringLiteral("Adjustments"));
    // Zoom in answers to both + and =, so it works with or without Shift on common layouts.
    const struct {
        const char* Text;
        QList<QKeySequence> Keys;
        std::function<void()> Run;
    } Zooms[] = {
        {"Fit to &window", {QKeySequence(QStringLiteral("F"))}, [this] { FitToWindow(); }},
        {"&100 %", {QKeySequence(QStringLiteral("1"))}, [this] { ZoomTo(1.0); }},
        {"&Zoom in", {QKeySequence(QStringLiteral("+")), QKeySequence(QStringLiteral("="))}, [this] { StepZoom(1); }},
        {"Zoom o&ut", {QKeySequence(QStringLiteral("-"))}, [this] { StepZoom(-1); }},
    };
    // insertSeparator returns the separator, so Items.back() is the separator and the two toggles
    // land just above it. The zoom items inserted before FullScreen1 then follow it, and a second
    // separator parts them from FullScreen1.
    QList<QAction*> Items{FOriginalShown, FAdjustmentsShown, View1->insertSeparator(FullScreen1)};
    View1->insertActions(Items.back(), {FOriginalShown, FAdjustmentsShown});
    for (const auto& Z : Zooms) {
        auto* Item = new QAction(QString::fromUtf8(Z.Text), this);
        Item->setShortcuts(Z.Keys);
        connect(Item, &QAction::triggered, this, Z.Run);
        View1->insertAction(FullScreen1, Item);
    }
    View1->insertSeparator(FullScreen1);
    // Shortcuts work while the menu bar is hidden (full screen) too.
    for (QAction* Item : findChildren<QAction*>())
        if (!Item->shortcut().isEmpty())
            addAction(Item);

    // Without an interactive GUI the question is never shown and edits are discarded. Any result
    // other than Save or Discard, including closing the box, counts as Cancel.
    AskToSave = [this](const QString& Question) {
        if (!InteractiveGui())
            return TSaveAnswer::Discard;
        QMessageBox Box(QMessageBox::Question, windowTitle(), Question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        Box.setDefaultButton(QMessageBox::Save);
        switch (Box.exec()) {
        case QMessageBox::Save: return TSaveAnswer::Save;
        case QMessageBox::Discard: return TSaveAnswer::Discard;
        default: return TSaveAnswer::Cancel;
        }
    };

    for (TPictora* Shown : {img, original})
        Shown->SetSmoothScaling(true);
    // Strong focus lets the arrow keys reach img. The filter sends img's keys, wheel and mouse
    // through eventFilter to PictureEvent.
    img->setFocusPolicy(Qt::StrongFocus);
    img->installEventFilter(this);
    // In full screen each mouse move restarts this single-shot timer, so the cursor is blanked
    // only after the pointer rests for the interval. The check of FFullScreen ignores a timeout
    // that comes after leaving full screen.
    FCursorTimer.setSingleShot(true);
    FCursorTimer.setInterval(DefaultCursorHideInterval);
    connect(&FCursorTimer, &QTimer::timeout, this, [this] {
        if (FFullScreen)
            img->setCursor(Qt::BlankCursor);
    });
}

// --- layout -------------------------------------------------------------------

bool TForm1::OriginalShown() const
{
    return FOriginalShown->isChecked();
}

bool TForm1::AdjustmentsShown() const
{
    return FAdjustmentsShown->isChecked();
}

// Also called from the item's toggled signal. setChecked with the state already held emits
// nothing, so there is no loop, but a direct call that changes the state lays out twice.
void TForm1::SetOriginalShown(bool Shown)
{
    FOriginalShown->setChecked(Shown);
    LayOutContent();
}

void TForm1::SetAdjustmentsShown(bool Shown)
{
    FAdjustmentsShown->setChecked(Shown);
    LayOutContent();
}

void TForm1::FullScreenClick(QObject*)
{
    SetFullScreenView(!FFullScreen);
}

void TForm1::SetFullScreenView(bool On)
{
    // Leaving early makes repeated calls harmless, such as SaveSettings leaving a view that is not
    // full screen.
    if (On == FFullScreen)
        return;
    FFullScreen = On;
    menuBar()->setVisible(!On);
    statusBar()->setVisible(!On);
    // Only the full screen view gets the black background. Otherwise the central widget gets the
    // window's palette back and stops filling.
    QPalette Black = palette();
    Black.setColor(QPalette::Window, Qt::black);
    centralWidget()->setPalette(On ? Black : palette());
    centralWidget()->setAutoFillBackground(On);
    // Tracking sends MouseMove without a button held, which PictureEvent needs to show the cursor
    // again.
    img->setMouseTracking(On);
    if (On) {
        // Remembered so that leaving full screen returns to a maximized window rather than a
        // normal one.
        FWasMaximized = isMaximized();
        showFullScreen();
        FCursorTimer.start();
    } else {
        FCursorTimer.stop();
        img->unsetCursor();
        FWasMaximized ? showMaximized() : showNormal();
    }
    // Runs after FFullScreen changes, because LayOutContent reads it to drop the margins, the
    // column and the lower picture.
    LayOutContent();
    emit FullScreenViewChanged(On);
    img->setFocus();
}

// The pictures take what the shown parts leave: at the first size with both
// toggles on, the form description's bounds.
void TForm1::LayOutContent()
{
    // With a 600 x 401 area: ExtraWidth is 112 and ExtraHeight is 61, so Share is 30. Both
    // pictures are 332 wide and 195 high, at y 4 and y 202, and the 61st pixel is left empty.
    const QSize Room = centralWidget()->size();
    const bool Column = AdjustmentsShown() && !FFullScreen;
    const bool Below = OriginalShown() && !FFullScreen;
    const int ExtraWidth = std::max(0, Room.width() - FirstWidth);
    const int ExtraHeight = std::max(0, Room.height() - FirstHeight);
    // Right column children keep their first offset from the right edge as the window widens. They
    // never move left of their first place.
    for (const auto& [Child, FirstPlace] : FRightColumn) {
        Child->move(FirstPlace + QPoint(ExtraWidth, 0));
        Child->setVisible(Column);
    }
    QRect Upper, Lower;
    if (FFullScreen) {
        Upper = QRect(QPoint(0, 0), Room);
    } else {
        // max(1, ...) keeps the rectangle non-empty when the window is smaller than its margins.
        const int Width = Column ? 220 + ExtraWidth : std::max(1, Room.width() - 2 * Margin);
        if (Below) {
            // Both the same height (an odd pixel stays empty below): img
            // shows original's picture, fitted to original, one to one.
            const int Share = ExtraHeight / 2;
            Upper = QRect(Margin, Margin, Width, 165 + Share);
            Lower = QRect(Margin, 172 + Share, Width, 165 + Share);
        } else {
            Upper = QRect(Margin, Margin, Width, std::max(1, Room.height() - 2 * Margin));
        }
    }
    img->setGeometry(Upper);
    // Hidden, original still holds the picture the sliders start from, at
    // the size of the one shown.
    original->setGeometry(Below ? Lower : Upper);
    original->setVisible(Below);
    // A refit is started only when original's size differs from the one it was last fitted for.
    if (original->size() != FFittedFor)
        FRefitTimer.start();
    // A picture being decoded ahead is fitted to the new size.
    if (Folder)
        Folder->DecodedAhead().SetView(NewPictureView());
}

// A central widget resize re-lays out but is passed on. Picture events that PictureEvent uses go
// no further.
bool TForm1::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == centralWidget() && Event->type() == QEvent::Resize)
        LayOutContent();
    if (Watched == img && PictureEvent(Event))
        return true;
    return QMainWindow::eventFilter(Watched, Event);
}

void TForm1::keyPressEvent(QKeyEvent* Event)
{
    // Escape only leaves full screen. In any other case it gets the window's usual handling.
    if (Event->key() == Qt::Key_Escape && FFullScreen) {
        SetFullScreenView(false);
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

// --- zoom and pan -------------------------------------------------------------

QSize TForm1::PictureArea() const
{
    // Inside the one-pixel frame.
    return {std::max(1, original->width() - 2), std::max(1, original->height() - 2)};
}

// In fit mode the scale is the fitted picture's width over the source's width, so a 2000-wide
// source shown 500 wide gives 0.25. A zero width returns FView.Scale and avoids dividing by zero.
double TForm1::ZoomScale() const
{
    if (!FFitMode || FSource.Width() == 0)
        return FView.Scale;
    return double(original->Picture()->Width()) / FSource.Width();
}

QString TForm1::ZoomText() const
{
    const double Percent = ZoomScale() * 100;
    // From 20 % up the number is rounded to a whole, so 1.504 gives "150". Below that it keeps
    // three significant digits, so 0.125 gives "12.5". In fit mode the result reads like "Fit 25
    // %".
    const QString Number = Percent >= 20 ? QString::number(std::lround(Percent)) : QString::number(Percent, 'g', 3);
    return (FFitMode ? QStringLiteral("Fit ") : QString()) + Number + QStringLiteral(" %");
}

void TForm1::WriteZoomText()
{
    QString Text = ZoomText();
    // The folder position is shown only when FPosition is above 0, as in "3 / 12   150 %".
    if (FPosition > 0)
        Text = QStringLiteral("%1 / %2   ").arg(FPosition).arg(FCount) + Text;
    FStatusView->setText(Text);
}

void TForm1::FitToWindow()
{
    if (FFitMode)
        return;
    FFitMode = true;
    RefreshView();
}

void TForm1::ZoomTo(double Scale)
{
    const QSize Area = PictureArea();
    // Anchors at the centre of the picture area, so the middle of the view stays put.
    ZoomTo(Scale, QPointF(Area.width() / 2.0, Area.height() / 2.0));
}

void TForm1::ZoomTo(double Scale, QPointF Anchor)
{
    if (FSource.Empty())
        return;
    const QSizeF Picture = SizeAfterEffects(FEffects.Applied(), QSizeF(FSource.Width(), FSource.Height()));
    // Leaving fit mode starts from the fitted scale centred on the picture. The view's coordinates
    // are those of the picture after the effects.
    const TZoomView From =
        FFitMode ? TZoomView{ZoomScale(), QPointF(Picture.width() / 2, Picture.height() / 2)} : FView;
    FView = ZoomAbout(From, QSizeF(PictureArea()), Scale, Anchor);
    FFitMode = false;
    RefreshView();
}

void TForm1::StepZoom(int Direction)
{
    ZoomTo(ZoomStep(ZoomScale(), Direction));
}

void TForm1::PanBy(QPointF Delta)
{
    if (FFitMode || FSource.Empty())
        return;
    const QSizeF Area(PictureArea());
    const QSizeF Picture = SizeAfterEffects(FEffects.Applied(), QSizeF(FSource.Width(), FSource.Height()));
    const TZoomView Moved = Clamped(Panned(FView, Delta), Area, Picture);
    // Both sides are clamped, so a pan pushing against an edge compares equal and draws nothing.
    if (Moved == Clamped(FView, Area, Picture))
        return;
    FView = Moved;
    // What stays in view is kept; only what the move uncovers is drawn.
    if (ScrollView()) {
        // ScrollView has already moved the graph bins, so only the graphs are drawn again.
        RedrawGraphs();
        return;
    }
    // The full render is used when scrolling can't reuse the last drawing, for example after a
    // scale or area change or a transparent picture.
    RefreshView();
}

void TForm1::RenderView(const TBitmap& Source, const TPyramid& Pyramid, TBitmap& Out)
{
    // The pyramid of a transparent source was built premultiplied; the view
    // rendered from it brings the alpha plane to the controls.
    const QImage& Image = &Source == &FSource && !FSourceDrawn.isNull() ? FSourceDrawn : Source.Image();
    const QRectF Whole(0, 0, Image.width(), Image.height());
    QImage Shown;
    // Every render first drops FDrawn and the spare images. ScrollView can then only reuse a
    // drawing made by the zoomed branch below.
    FDrawn.Valid = false;
    for (QImage& Spare : FSpareViews)
        Spare = QImage();
    if (FFitMode) {
        const QSize Box = FittedBox();
        // The ready view is taken only for FSource and only when its box matches. The exchange
        // empties it, so it serves one render.
        if (&Source == &FSource && !FReadyView.Picture.isNull() && FReadyView.Box == Box) {
            // Made ahead with the picture, by the same RenderFitted.
            Shown = std::exchange(FReadyView.Picture, QImage());
            FReadyShown = true;
            ++FReadyViews;
        } else {
            Shown = RenderFitted(Image, Pyramid, Box);
        }
    } else {
        // The view is in the coordinates of the picture after the effects;
        // the part is drawn as it lies in the source, and the effects then
        // turn it as they turn the whole picture.
        const QSize Area = PictureArea();
        const QSizeF Displayed = SizeAfterEffects(FEffects.Applied(), Whole.size());
        FView = Clamped(FView, QSizeF(Area), Displayed);
        const TViewPart Part = VisiblePart(FView, Area, Displayed.toSize());
        const TViewOrientation Orientation = OrientationAfterEffects(FEffects.Applied());
        const auto [Columns, Rows] = ViewAxes(FView, Area, Orientation, Part.Dest);
        Shown = Pyramid.RenderCells(Image, Columns, Rows);
        ++FViewDrawings;
        // Records what ScrollView compares before it reuses pixels: scale, area, destination,
        // origin, orientation and the source image's key.
        FDrawn = {true, FView.Scale, Area, Part.Dest, PictureOrigin(FView, Area), Orientation, Image.cacheKey()};
    }
    // Fitted, the controls draw the picture scaled into their frame as the
    // form describes; zoomed, one to one.
    for (TPictora* Control : {img, original})
        Control->SetOverSize(FFitMode);
    Out.FromQImage(Shown);
}

void TForm1::RefreshView()
{
    // Rendering, adjusting and the effects would each draw the graphs.
    FHoldGraphs = true;
    // An error while showing is reported as a warning. FHoldGraphs is still cleared and the graphs
    // and zoom text are still updated.
    try {
        ShowSource();
    } catch (...) {
        ShowWarnings({ExceptionMessage(std::current_exception())});
    }
    FHoldGraphs = false;
    RedrawGraphs();
    WriteZoomText();
}

// Keys, wheel and mouse on the picture. True when the event was used.
bool TForm1::PictureEvent(QEvent* Event)
{
    const QPointF Frame(1, 1);  // the picture area starts inside the frame
    switch (Event->type()) {
    case QEvent::KeyPress: {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Keys with Ctrl, Alt or Meta are not used here, so shortcuts such as Ctrl+O still work.
        if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Zoomed, the arrows pan and return, so Left and Right browse the folder only in fit mode.
        // Left gives +48 like a drag to the right, bringing the left side into view.
        if (!FFitMode) {
            const struct {
                int Key;
                QPointF Delta;
            } Pans[] = {{Qt::Key_Left, {ArrowPan, 0}},
                        {Qt::Key_Right, {-ArrowPan, 0}},
                        {Qt::Key_Up, {0, ArrowPan}},
                        {Qt::Key_Down, {0, -ArrowPan}}};
            for (const auto& P : Pans)
                if (Key->key() == P.Key) {
                    PanBy(P.Delta);
                    return true;
                }
        }
        const struct {
            int Key;
            std::function<void()> Run;
        } Browse[] = {
            {Qt::Key_Right, [this] { BrowseFolder(1); }},       {Qt::Key_PageDown, [this] { BrowseFolder(1); }},
            {Qt::Key_Space, [this] { BrowseFolder(1); }},       {Qt::Key_Left, [this] { BrowseFolder(-1); }},
            {Qt::Key_PageUp, [this] { BrowseFolder(-1); }},     {Qt::Key_Backspace, [this] { BrowseFolder(-1); }},
            {Qt::Key_Home, [this] { BrowseToEnd(false); }},     {Qt::Key_End, [this] { BrowseToEnd(true); }},
        };
        for (const auto& B : Browse)
            if (Key->key() == B.Key) {
                B.Run();
                return true;
            }
        return false;
    }
    case QEvent::Wheel: {
        const auto* Wheel = static_cast<QWheelEvent*>(Event);
        // Only Ctrl with a vertical wheel zooms. Each event is one step, whatever its size,
        // anchored under the cursor in picture area coordinates.
        if (!(Wheel->modifiers() & Qt::ControlModifier) || Wheel->angleDelta().y() == 0)
            return false;
        ZoomTo(ZoomStep(ZoomScale(), Wheel->angleDelta().y() > 0 ? 1 : -1), Wheel->position() - Frame);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        // In fit mode a double-click goes to 100 % at the point clicked. Zoomed, it fits the
        // picture to the window.
        if (FFitMode)
            ZoomTo(1.0, Mouse->position() - Frame);
        else
            FitToWindow();
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        img->setFocus(Qt::MouseFocusReason);
        // Only the left button starts a drag. False is returned so that the control still sees the
        // press.
        FDragging = Mouse->button() == Qt::LeftButton;
        FDragFrom = Mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (FFullScreen) {
            img->unsetCursor();
            FCursorTimer.start();
        }
        // The drag pans by the distance since the last move, and FDragFrom then takes the new
        // point so distances are never counted twice.
        if (FDragging && (Mouse->buttons() & Qt::LeftButton)) {
            const QPoint Now = Mouse->position().toPoint();
            PanBy(QPointF(Now - FDragFrom));
            FDragFrom = Now;
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        FDragging = false;
        return false;
    default:
        return false;
    }
}

// --- title and settings -------------------------------------------------------

void TForm1::UpdateTitle()
{
    const QString Product = QStringLiteral("TPictora component DEMO");
    if (FFileName.isEmpty()) {
        setWindowTitle(Product);
        return;
    }
    // As in "photo.jpg (3 / 12) — " followed by the product name. With no file, only the product
    // name is shown.
    QString Title = QFileInfo(FFileName).fileName();
    if (FPosition > 0)
        Title += QStringLiteral(" (%1 / %2)").arg(FPosition).arg(FCount);
    setWindowTitle(Title + QStringLiteral(" \u2014 ") + Product);
}

void TForm1::ApplySettings()
{
    FSettings = ReadWindowSettings();
    {
        // Blocked signals keep the setters from laying out at each change. The single
        // LayOutContent at the end does it once.
        const QSignalBlocker QuietOriginal(FOriginalShown), QuietAdjustments(FAdjustmentsShown);
        FOriginalShown->setChecked(FSettings.OriginalShown);
        FAdjustmentsShown->setChecked(FSettings.AdjustmentsShown);
    }
    if (!FSettings.LastFolder.isEmpty())
        OpenDlg->SetInitialDir(FSettings.LastFolder);
    RebuildRecentMenu();
    // The very first start keeps the first size, centred.
    if (FSettings.Remembered && restoreGeometry(FSettings.Geometry)) {
        FCentred = true;
        if (FSettings.Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    LayOutContent();
}

void TForm1::SaveSettings()
{
    // Leaves full screen first, so the saved geometry and maximized flag are those of the normal
    // window.
    if (FFullScreen)
        SetFullScreenView(false);
    FSettings.Geometry = saveGeometry();
    FSettings.Maximized = isMaximized();
    FSettings.OriginalShown = OriginalShown();
    FSettings.AdjustmentsShown = AdjustmentsShown();
    FSettings.LastFolder = OpenDlg->InitialDir();
    // Stops any pending timed write, since everything is written now.
    FSettingsWrite.stop();
    WriteWindowSettings(FSettings);
}

void TForm1::closeEvent(QCloseEvent* Event)
{
    // Cancelling the question about unsaved edits keeps the window open and saves no settings.
    if (!ConfirmDroppingEdits()) {
        Event->ignore();
        return;
    }
    SaveSettings();
    QMainWindow::closeEvent(Event);
}
