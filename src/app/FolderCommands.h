// The window's folder commands, kept apart from the form: the thumbnail strip
// (View > Thumbnails, T), the information panel (View > Information,
// Ctrl+I), the slideshow (View > Slideshow, F5, and its interval), Move to
// trash (Delete), Rename (F2), Copy to and Move to, and Print (Ctrl+P). It
// adds its menu items and docks to the window and follows its loads.
// Settings (toggles, interval, confirmation, last folder) are remembered.
#pragma once

#include "app/NextPicture.h"

#include <QImage>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QDockWidget;
class TForm1;
class TInfoPanel;
class TSlideshow;
class TThumbnailStrip;

class TFolderCommands : public QObject {
    Q_OBJECT
public:
    explicit TFolderCommands(TForm1& Window);

    TThumbnailStrip* Strip() const { return FStrip; }
    TInfoPanel* Panel() const { return FPanel; }

    QAction* ThumbnailsItem = nullptr;
    QAction* InformationItem = nullptr;
    QAction* SlideshowItem = nullptr;
    QAction* IntervalItem = nullptr;
    QAction* TrashItem = nullptr;
    QAction* RenameItem = nullptr;
    QAction* CopyToItem = nullptr;
    QAction* MoveToItem = nullptr;
    QAction* PrintItem = nullptr;

    // Shows or hides the strip and the panel; remembered.
    void SetThumbnailsShown(bool Value);
    void SetInformationShown(bool Value);
    // The slideshow's interval in milliseconds; remembered.
    int SlideshowInterval() const;
    void SetSlideshowInterval(int Milliseconds);
    // Whether Move to trash asks first; remembered.
    bool ConfirmTrash() const;
    void SetConfirmTrash(bool Value);

    // The commands without their dialogs (the menu items ask first). Each
    // shows the system's reason in a box when it fails and leaves the
    // picture shown; true on success.
    bool TrashCurrent();
    bool RenameCurrent(const QString& NewName);
    bool CopyCurrentTo(const QString& Folder);
    bool MoveCurrentTo(const QString& Folder);
    // Starts the slideshow from the picture shown; null when there is none.
    TSlideshow* StartSlideshow(bool FullScreen = true);

    // Brings the strip and the panel up to date with the window's picture,
    // and starts decoding the next picture ahead after a load.
    void Follow(const QString& FileName);
    // The picture of FileName and what was made of it, when it was decoded
    // ahead (see TNextPicture).
    bool TakeDecodedAhead(const QString& FileName, TDecodedAhead& Ahead) { return FNext.Take(FileName, Ahead); }
    // True when FileName is the picture being decoded ahead or decoded ahead
    // (TakeDecodedAhead may still refuse it: changed on disk, or failed).
    bool DecodedAheadFor(const QString& FileName) const
    {
        return !FNext.Prepared().isEmpty() && QFileInfo(FileName).absoluteFilePath() == FNext.Prepared();
    }
    TNextPicture& DecodedAhead() { return FNext; }

private:
    void CreateItems();
    void CreateDocks();
    void RenameClick();
    void TransferClick(bool Move);
    void IntervalClick();
    // After the picture's file left its folder: the next picture (or the
    // previous one) is shown.
    void ShowNeighbourOf(const QString& Gone, const QString& Next);
    static void ReportFailure(const QString& What, const QString& FileName, const QString& Reason);

    TForm1& FWindow;
    TThumbnailStrip* FStrip = nullptr;
    TInfoPanel* FPanel = nullptr;
    QDockWidget* FStripDock = nullptr;
    QDockWidget* FPanelDock = nullptr;
    QPointer<TSlideshow> FSlideshow;
    TNextPicture FNext;
    QString FFollowed;  // the file the next picture was prepared after
};
