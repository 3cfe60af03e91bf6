// The thumbnail strip along the bottom of the window: the pictures of the
// current picture's folder in browsing order (FolderBrowsing's), the current
// one highlighted and scrolled into view. A click loads a picture, the wheel
// scrolls. Thumbnails come from the shared cache or are made on worker
// threads (TThumbnailLoader), the visible ones first; a file that cannot be
// read shows a broken-picture mark.
#pragma once

#include "control/ThumbnailLoader.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

class TThumbnailStrip : public QListWidget {
    Q_OBJECT
public:
    explicit TThumbnailStrip(QWidget* Parent = nullptr);

    // Side of the square each thumbnail is shown in, in pixels.
    static constexpr int ThumbnailSide = 96;

    // Shows the pictures of FileName's folder with FileName current. The same
    // folder with the same pictures only moves the highlight; another folder
    // (or a changed one) starts over and drops the work for the old one.
    void ShowFolderOf(const QString& FileName);
    // The pictures shown, as full paths in their order.
    QStringList Files() const { return FLoader.Files(); }
    // The highlighted picture's full path; empty when none.
    QString CurrentFile() const;
    // True when the picture at Index could not be read.
    bool IsBroken(int Index) const;
    // True when the thumbnail (or the broken mark) of Index has arrived.
    bool HasThumbnail(int Index) const;

    pictora::TThumbnailLoader& Loader() { return FLoader; }

signals:
    // The user clicked (or pressed Enter on) the picture FileName.
    void PictureChosen(const QString& FileName);

protected:
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Rebuild(const QString& Folder, const QStringList& Names);
    void Highlight(const QString& FileName);
    // Asks for the visible thumbnails (and a few either side) first, then all.
    void RequestVisible();
    void ShowThumbnail(int Index, const QImage& Image);
    void ShowBroken(int Index, const QString& Reason);

    QString FFolder;
    QStringList FNames;
    pictora::TThumbnailLoader FLoader;
};
