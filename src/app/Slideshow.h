// The slideshow (View > Slideshow, F5): the pictures of a folder in browsing
// order, full screen on black, one every Interval. Any key or click pauses
// and resumes; Esc ends it. A file that cannot be read is skipped, as in
// browsing.
#pragma once

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class TSlideshow : public QWidget {
    Q_OBJECT
public:
    // The picture of a file, upright and in sRGB; raises when it cannot be
    // read.
    using TLoader = std::function<QImage(const QString& FileName)>;

    // Files in order, starting at Files[Start]; Interval in milliseconds.
    // The default loader is a picture object with the window's load options.
    TSlideshow(QStringList Files, int Start, int Interval, QWidget* Parent = nullptr, TLoader Loader = {});

    // Shows the first readable picture from Start on, full screen (or as a
    // plain window with FullScreen false, for tests), and starts the timer.
    void Begin(bool FullScreen = true);

    bool Paused() const { return !FTimer.isActive(); }
    void SetPaused(bool Value);
    // The picture shown (full path); empty before the first one.
    QString CurrentFile() const { return FIndex >= 0 ? FFiles[FIndex] : QString(); }
    const QImage& CurrentImage() const { return FImage; }

    // The first setting and the slideshow's default: 4 seconds.
    static constexpr int DefaultInterval = 4000;

signals:
    // The slideshow ended (Esc, or no picture could be read); LastFile is the
    // picture shown last, empty when none was.
    void Finished(const QString& LastFile);

public slots:
    // The next readable picture after the current one, wrapping round at the
    // end; the slideshow ends when none of the files can be read.
    void ShowNext();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QStringList FFiles;
    int FStart;
    int FIndex = -1;
    QImage FImage;
    QTimer FTimer;
    TLoader FLoader;
    bool FEnded = false;
};
