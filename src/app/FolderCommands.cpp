/*
 * Connects the main window to the folder commands: it adds the file and view menu items, builds
 * the thumbnail and information docks, and keeps both in step with the picture the window shows.
 * Every load, every full-screen change and every toggle ends in Follow. Follow enables the file
 * items, sets which docks show, refreshes them, and starts decoding the next picture ahead. The
 * file commands each compute the picture to show next before the current file leaves its folder,
 * then hand it to ShowNeighbourOf. Toggles, interval, trash confirmation and last folder live in
 * QSettings under the keys below, read afresh on each use.
 */
#include "app/FolderCommands.h"

#include "app/FileCommands.h"
#include "app/FolderBrowsing.h"
#include "app/InfoPanel.h"
#include "app/PrintLayout.h"
#include "app/Slideshow.h"
#include "app/ThumbnailReaders.h"
#include "app/ThumbnailStrip.h"
#include "app/Unit1.h"
#include "platform/ContentSniffing.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

using namespace pictora;

namespace {

const QString ThumbnailsKey = QStringLiteral("View/Thumbnails");
const QString InformationKey = QStringLiteral("View/Information");
const QString IntervalKey = QStringLiteral("Slideshow/Interval");
const QString ConfirmTrashKey = QStringLiteral("Files/ConfirmTrash");
const QString LastFolderKey = QStringLiteral("Files/LastFolder");

// Creates an action owned by Owner and appends it to the end of Menu.
QAction* AddItem(QMenu* Menu, const QString& Text, const QKeySequence& Keys, QObject* Owner)
{
    auto* Item = new QAction(Text, Owner);
    Item->setShortcut(Keys);
    Menu->addAction(Item);
    return Item;
}

}  // namespace

TFolderCommands::TFolderCommands(TForm1& Window) : QObject(&Window), FWindow(Window)
{
    setObjectName(QStringLiteral("FolderCommands"));
    CreateDocks();
    CreateItems();
    // As remembered; nothing is written until the user changes it.
    const QSettings Settings;
    // The blockers keep setChecked from emitting toggled, so restoring the saved state does not
    // call SetThumbnailsShown or SetInformationShown and writes nothing back.
    const QSignalBlocker QuietThumbnails(ThumbnailsItem), QuietInformation(InformationItem);
    ThumbnailsItem->setChecked(Settings.value(ThumbnailsKey, false).toBool());
    InformationItem->setChecked(Settings.value(InformationKey, false).toBool());
    connect(&Window, &TForm1::PictureLoaded, this, &TFolderCommands::Follow);
    connect(&Window, &TForm1::FullScreenViewChanged, this, [this] { Follow(FWindow.FileName()); });
    // A choice in the strip reloads only when it names a file other than the one shown, so
    // clicking the current thumbnail does nothing.
    connect(FStrip, &TThumbnailStrip::PictureChosen, &Window, [this](const QString& FileName) {
        if (FileName != FWindow.FileName())
            FWindow.LoadPicture(FileName);
    });
    // The docks and the enabled state are set once here for the picture already shown; later they
    // change only through the connected signals.
    Follow(Window.FileName());
}

void TFolderCommands::CreateDocks()
{
    // Each dock has no features and an empty title bar widget, so it cannot be moved, floated or
    // closed, and its visibility is left to Follow alone.
    const auto Dock = [this](const QString& Name, QWidget* Content, Qt::DockWidgetArea Area) {
        auto* D = new QDockWidget(&FWindow);
        D->setObjectName(Name);
        D->setFeatures(QDockWidget::NoDockWidgetFeatures);
        D->setTitleBarWidget(new QWidget(D));  // no title: it is part of the window
        D->setWidget(Content);
        FWindow.addDockWidget(Area, D);
        return D;
    };
    RegisterThumbnailReaders();
    FStrip = new TThumbnailStrip(&FWindow);
    FPanel = new TInfoPanel(&FWindow);
    FStripDock = Dock(QStringLiteral("ThumbnailDock"), FStrip, Qt::BottomDockWidgetArea);
    FPanelDock = Dock(QStringLiteral("InformationDock"), FPanel, Qt::RightDockWidgetArea);
}

void TFolderCommands::CreateItems()
{
    QMenu* File = FWindow.Loadpicture1;
    QMenu* View = FWindow.View1;
    // File: after Save picture as, before the browsing items.
    File->insertSeparator(FWindow.N2);
    // Every item is inserted before N2, so the items keep their call order: separator, Rename,
    // Copy to, Move to, Move to trash, separator, Print, then N2.
    QAction* Before = FWindow.N2;
    const auto FileItem = [&](const QString& Text, const QKeySequence& Keys) {
        auto* Item = new QAction(Text, this);
        Item->setShortcut(Keys);
        File->insertAction(Before, Item);
        return Item;
    };
    RenameItem = FileItem(QStringLiteral("&Rename..."), Qt::Key_F2);
    CopyToItem = FileItem(QStringLiteral("&Copy to..."), {});
    MoveToItem = FileItem(QStringLiteral("&Move to..."), {});
    TrashItem = FileItem(QStringLiteral("Move to &trash"), Qt::Key_Delete);
    File->insertSeparator(Before);
    PrintItem = FileItem(QStringLiteral("Pr&int..."), QKeySequence::Print);

    View->addSeparator();
    ThumbnailsItem = AddItem(View, QStringLiteral("&Thumbnails"), Qt::Key_T, this);
    ThumbnailsItem->setCheckable(true);
    InformationItem = AddItem(View, QStringLiteral("&Information"), QKeySequence(Qt::CTRL | Qt::Key_I), this);
    InformationItem->setCheckable(true);
    View->addSeparator();
    SlideshowItem = AddItem(View, QStringLiteral("&Slideshow"), Qt::Key_F5, this);
    IntervalItem = AddItem(View, QStringLiteral("Slideshow inter&val..."), {}, this);

    connect(ThumbnailsItem, &QAction::toggled, this, &TFolderCommands::SetThumbnailsShown);
    connect(InformationItem, &QAction::toggled, this, &TFolderCommands::SetInformationShown);
    connect(SlideshowItem, &QAction::triggered, this, [this] { StartSlideshow(); });
    connect(IntervalItem, &QAction::triggered, this, &TFolderCommands::IntervalClick);
    connect(RenameItem, &QAction::triggered, this, &TFolderCommands::RenameClick);
    connect(CopyToItem, &QAction::triggered, this, [this] { TransferClick(false); });
    connect(MoveToItem, &QAction::triggered, this, [this] { TransferClick(true); });
    connect(TrashItem, &QAction::triggered, this, [this] {
        // With confirmation off, or with no file shown, no dialog opens; TrashCurrent then returns
        // false at once on an empty name.
        if (!ConfirmTrash() || FWindow.FileName().isEmpty()) {
            TrashCurrent();
            return;
        }
        QMessageBox Ask(QMessageBox::Question, QStringLiteral("Move to trash"),
                        QStringLiteral("Move \"%1\" to the trash?").arg(QFileInfo(FWindow.FileName()).fileName()),
                        QMessageBox::Yes | QMessageBox::No, &FWindow);
        auto* DontAsk = new QCheckBox(QStringLiteral("Do not ask again"), &Ask);
        Ask.setCheckBox(DontAsk);
        // Closing the box or answering No leaves the setting untouched, even when the check box
        // was ticked.
        if (Ask.exec() != QMessageBox::Yes)
            return;
        if (DontAsk->isChecked())
            SetConfirmTrash(false);
        TrashCurrent();
    });
    connect(PrintItem, &QAction::triggered, this, [this] {
        QString Reason;
        // A false result with an empty Reason shows no box; only a failure that comes with a
        // reason is reported.
        if (!PrintPicture(&FWindow, FWindow.FullSizePicture(), &Reason) && !Reason.isEmpty())
            ReportFailure(QStringLiteral("Error printing"), FWindow.FileName(), Reason);
    });
}

void TFolderCommands::SetThumbnailsShown(bool Value)
{
    QSettings().setValue(ThumbnailsKey, Value);
    // The blocker makes the method usable from code as well as from the toggled signal: setting
    // the check here cannot call it again.
    const QSignalBlocker Quiet(ThumbnailsItem);
    ThumbnailsItem->setChecked(Value);
    // Follow applies the new state at once, showing or hiding the strip and filling it if it is
    // now visible.
    Follow(FWindow.FileName());
}

void TFolderCommands::SetInformationShown(bool Value)
{
    QSettings().setValue(InformationKey, Value);
    const QSignalBlocker Quiet(InformationItem);
    InformationItem->setChecked(Value);
    Follow(FWindow.FileName());
}

int TFolderCommands::SlideshowInterval() const
{
    const int Value = QSettings().value(IntervalKey, TSlideshow::DefaultInterval).toInt();
    // A stored value of zero, a negative one, or one that is not a number (toInt gives 0) falls
    // back to the default.
    return Value > 0 ? Value : TSlideshow::DefaultInterval;
}

void TFolderCommands::SetSlideshowInterval(int Milliseconds)
{
    QSettings().setValue(IntervalKey, Milliseconds);
}

bool TFolderCommands::ConfirmTrash() const
{
    return QSettings().value(ConfirmTrashKey, true).toBool();
}

void TFolderCommands::SetConfirmTrash(bool Value)
{
    QSettings().setValue(ConfirmTrashKey, Value);
}

void TFolderCommands::Follow(const QString& FileName)
{
    const bool HasFile = !FileName.isEmpty();
    // The decode ahead restarts only for a new file; a repeated Follow for the same file, from a
    // toggle or a full-screen change, keeps the one already running.
    if (HasFile && FileName != FFollowed) {
        FFollowed = FileName;
        FNext.Prepare(FileName, {FWindow.temp->AutoOrient(), FWindow.temp->ColorManagement()},
                      FWindow.NewPictureView());
    }
    // Print and the interval item stay enabled without a file; every other command needs a file
    // name.
    for (QAction* Item : {TrashItem, RenameItem, CopyToItem, MoveToItem, SlideshowItem})
        Item->setEnabled(HasFile);
    // The start-up picture has no folder: the strip waits for a file.
    // Full screen shows the picture alone; the docks come back after it.
    const bool Room = !FWindow.FullScreenView();
    // The strip needs a file, but the panel can show for the start-up picture, with its pixel size
    // alone.
    FStripDock->setVisible(Room && ThumbnailsItem->isChecked() && HasFile);
    FPanelDock->setVisible(Room && InformationItem->isChecked());
    // isVisibleTo asks only about the dock itself, so the strip and the panel are refilled when
    // they would show, even before the window is on screen.
    if (FStripDock->isVisibleTo(&FWindow))
        FStrip->ShowFolderOf(FileName);
    if (FPanelDock->isVisibleTo(&FWindow)) {
        TPictureFacts Facts;
        Facts.FileName = FileName;
        Facts.PixelSize = QSize(FWindow.Source().Width(), FWindow.Source().Height());
        // With no file, format, load report and camera fields stay empty, and InfoRows leaves
        // their rows out.
        if (HasFile) {
            Facts.Format = PictureFormatName(QString::fromLatin1(SniffPictureFile(FileName)));
            Facts.Load = FWindow.temp->LastLoadReport();
            Facts.Camera = ReadCameraFacts(FileName);
        }
        FPanel->ShowFacts(Facts);
    }
}

// --- files --------------------------------------------------------------------

void TFolderCommands::ReportFailure(const QString& What, const QString& FileName, const QString& Reason)
{
    // The box reads the action and the file name on one line and the system's reason on the next,
    // as in "Error copying /a/b.jpg" then the reason.
    MessageDlg(QStringLiteral("%1 %2\n%3").arg(What, FileName, Reason), mtError, mbOK, 0);
}

void TFolderCommands::ShowNeighbourOf(const QString& Gone, const QString& Next)
{
    // Next was looked up by the caller while the file was still in its folder; it is empty when
    // the file was the last one there.
    if (!Next.isEmpty()) {
        FWindow.LoadPicture(Next);
        return;
    }
    // Without a next picture the one before it is shown; when the folder is now empty of pictures
    // the window keeps the gone file's picture and Follow only updates the docks and items.
    if (const QString Previous = NeighbourPicture(Gone, -1); !Previous.isEmpty())
        FWindow.LoadPicture(Previous);
    else
        Follow(FWindow.FileName());  // the last picture of its folder: it stays shown
}

bool TFolderCommands::TrashCurrent()
{
    const QString Current = FWindow.FileName();
    if (Current.isEmpty())
        return false;
    // The neighbour is found before the file is trashed, while it still has a place in the
    // folder's order.
    const QString Next = NeighbourPicture(Current, 1);
    if (const QString Reason = TrashFile(Current); !Reason.isEmpty()) {
        ReportFailure(QStringLiteral("Error moving to the trash"), Current, Reason);
        return false;
    }
    ShowNeighbourOf(Current, Next);
    return true;
}

bool TFolderCommands::RenameCurrent(const QString& NewName)
{
    const QString Current = FWindow.FileName();
    QString NewPath;
    if (const QString Reason = RenameFile(Current, NewName, &NewPath); !Reason.isEmpty()) {
        ReportFailure(QStringLiteral("Error renaming"), Current, Reason);
        return false;
    }
    // After a rename the window takes the new path; no other picture is loaded.
    FWindow.FileRenamed(NewPath);
    return true;
}

bool TFolderCommands::CopyCurrentTo(const QString& Folder)
{
    const QString Current = FWindow.FileName();
    if (const QString Reason = CopyFileTo(Current, Folder); !Reason.isEmpty()) {
        ReportFailure(QStringLiteral("Error copying"), Current, Reason);
        return false;
    }
    // A copy leaves the current file where it is, so the picture shown does not change.
    return true;
}

bool TFolderCommands::MoveCurrentTo(const QString& Folder)
{
    const QString Current = FWindow.FileName();
    // As with trash, the next picture is found while the file is still in its folder.
    const QString Next = NeighbourPicture(Current, 1);
    if (const QString Reason = MoveFileTo(Current, Folder); !Reason.isEmpty()) {
        ReportFailure(QStringLiteral("Error moving"), Current, Reason);
        return false;
    }
    ShowNeighbourOf(Current, Next);
    return true;
}

void TFolderCommands::RenameClick()
{
    const QString Current = FWindow.FileName();
    if (Current.isEmpty())
        return;
    const QString Name = QFileInfo(Current).fileName();
    QInputDialog Dialog(&FWindow);
    Dialog.setWindowTitle(QStringLiteral("Rename"));
    Dialog.setLabelText(QStringLiteral("New name:"));
    Dialog.setTextValue(Name);
    // The name is selected without its extension once the dialog has laid
    // out its line edit.
    QTimer::singleShot(0, &Dialog, [&Dialog, Name] {
        if (auto* Edit = Dialog.findChild<QLineEdit*>())
            Edit->setSelection(0, RenameSelectionLength(Name));
    });
    // A refused name shows its reason and opens the dialog again with the text typed; only Cancel,
    // an accepted name or the unchanged name ends the loop.
    while (Dialog.exec() == QDialog::Accepted) {
        const QString Refusal = RenameRefusal(Current, Dialog.textValue());
        if (Refusal.isEmpty()) {
            RenameCurrent(Dialog.textValue());
            return;
        }
        // Keeping the old name is refused by RenameRefusal, but it counts as a quiet cancel rather
        // than an error.
        if (Dialog.textValue() == Name)
            return;
        MessageDlg(Refusal, mtWarning, mbOK, 0);
    }
}

void TFolderCommands::TransferClick(bool Move)
{
    if (FWindow.FileName().isEmpty())
        return;
    QSettings Settings;
    // The first transfer starts in the current file's folder; after that, in the last folder
    // picked for copy or move alike.
    const QString Start = Settings.value(LastFolderKey, QFileInfo(FWindow.FileName()).absolutePath()).toString();
    const QString Folder =
        QFileDialog::getExistingDirectory(&FWindow, Move ? QStringLiteral("Move to") : QStringLiteral("Copy to"), Start);
    // Cancelling the folder dialog returns an empty name: nothing is saved or transferred.
    if (Folder.isEmpty())
        return;
    Settings.setValue(LastFolderKey, Folder);
    Move ? MoveCurrentTo(Folder) : CopyCurrentTo(Folder);
}

// --- slideshow ----------------------------------------------------------------

void TFolderCommands::IntervalClick()
{
    bool Ok = false;
    const double Seconds = QInputDialog::getDouble(&FWindow, QStringLiteral("Slideshow interval"),
                                                   QStringLiteral("Seconds per picture:"),
                                                   SlideshowInterval() / 1000.0, 0.5, 3600.0, 1, &Ok);
    if (Ok)
        SetSlideshowInterval(int(Seconds * 1000.0 + 0.5));
}

TSlideshow* TFolderCommands::StartSlideshow(bool FullScreen)
{
    const QString Current = FWindow.FileName();
    // FSlideshow is a QPointer, so it becomes null once the slideshow object is deleted; until
    // then a second start returns null.
    if (Current.isEmpty() || FSlideshow)
        return nullptr;
    const QFileInfo Info(Current);
    QStringList Files;
    for (const QString& Name : PictureFilesInOrder(Info.absolutePath()))
        Files << Info.dir().filePath(Name);
    // When the current file is missing from the folder's list, indexOf gives -1 and the slideshow
    // starts at the first picture.
    const int Start = std::max(0, int(Files.indexOf(Info.absoluteFilePath())));
    FSlideshow = new TSlideshow(Files, Start, SlideshowInterval(), &FWindow);
    // Back in the window, the picture the slideshow ended on is shown.
    connect(FSlideshow, &TSlideshow::Finished, this, [this](const QString& Last) {
        // The window reloads only when the slideshow ended on a picture other than the one it
        // already shows.
        if (!Last.isEmpty() && Last != FWindow.FileName())
            FWindow.LoadPicture(Last);
    });
    FSlideshow->Begin(FullScreen);
    return FSlideshow;
}
