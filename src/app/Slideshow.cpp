/*
 * Shows a list of pictures one by one on a black window, advanced by a timer that calls ShowNext.
 * Each file goes through the loader; the default builds a picture object with the window's load
 * options. Pausing and resuming just stop and start the timer. Closing, by Esc or when no file can
 * be read, stops the timer and emits Finished once; the widget then deletes itself.
 */
#include "app/Slideshow.h"

#include "control/PictoraImage.h"

#include <QKeyEvent>
#include <QPainter>

#include <memory>

using namespace pictora;

namespace {

// A picture object with the window's load options: JPEGs upright and in
// sRGB.
QImage LoadPicture(const QString& FileName)
{
    TPictoraImage Image;
    TLoadOptions Options;
    Options.AutoOrient = true;
    Options.ColorManagement = true;
    Image.Load(FileName, Options);
    // Any error Load raises passes to ShowNext, which then skips the file.
    const TBitmap* Bitmap = Image.Bitmap();
    if (!Bitmap || Bitmap->Image().isNull())
        throw EInvalidGraphic(QStringLiteral("The picture holds no pixels"));
    return Bitmap->Image();
}

}  // namespace

TSlideshow::TSlideshow(QStringList Files, int Start, int Interval, QWidget* Parent, TLoader Loader)
    : QWidget(Parent, Qt::Window),
      FFiles(std::move(Files)),
      FStart(Start),
      FLoader(Loader ? std::move(Loader) : TLoader(LoadPicture))
{
    setObjectName(QStringLiteral("Slideshow"));
    // The widget is freed once closed, so no pointer to it may be kept after Finished.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::BlankCursor);
    QPalette Black = palette();
    Black.setColor(QPalette::Window, Qt::black);
    setPalette(Black);
    setAutoFillBackground(true);
    // An interval of 0 or below becomes 1 ms.
    FTimer.setInterval(std::max(Interval, 1));
    connect(&FTimer, &QTimer::timeout, this, &TSlideshow::ShowNext);
}

void TSlideshow::Begin(bool FullScreen)
{
    if (FullScreen)
        showFullScreen();
    else
        show();
    // ShowNext moves on from the current index: start just before Start.
    FIndex = FStart - 1;
    ShowNext();
    // When ShowNext found nothing, it has already closed the window and closeEvent has set FEnded.
    if (!FEnded)
        FTimer.start();
}

void TSlideshow::ShowNext()
{
    const int Count = int(FFiles.size());
    // Each file is tried at most once per call; an empty list skips the loop and ends the show.
    for (int Tried = 0; Tried < Count; ++Tried) {
        // Wraps round: with 5 files and index 4, the next is 0.
        const int Next = (FIndex + 1 + Count) % Count;
        FIndex = Next;
        try {
            FImage = FLoader(FFiles[Next]);
            update();
            return;
        } catch (...) {
            // Skipped, as browsing skips it; the next file is tried at once.
        }
    }
    // Reset before closing, so Finished reports an empty name.
    FIndex = -1;
    close();
}

void TSlideshow::SetPaused(bool Value)
{
    if (Value)
        FTimer.stop();
    else
        FTimer.start();
}

void TSlideshow::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    if (FImage.isNull())
        return;
    // Fitted whole, never enlarged beyond twice its size, centred.
    QSize Shown = FImage.size().scaled(size(), Qt::KeepAspectRatio);
    // Since the fit keeps proportions, checking the width is enough: 400×300 in 1920×1080 fits to
    // 1440×1080, which is capped at 800×600.
    if (Shown.width() > 2 * FImage.width())
        Shown = FImage.size() * 2;
    const QRect Target(QPoint((width() - Shown.width()) / 2, (height() - Shown.height()) / 2), Shown);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.drawImage(Target, FImage);
}

void TSlideshow::keyPressEvent(QKeyEvent* Event)
{
    // Any other key, modifiers included, toggles the pause.
    if (Event->key() == Qt::Key_Escape)
        close();
    else
        SetPaused(!Paused());
}

void TSlideshow::mousePressEvent(QMouseEvent*)
{
    SetPaused(!Paused());
}

void TSlideshow::closeEvent(QCloseEvent* Event)
{
    FTimer.stop();
    // Guards against a second Finished and tells Begin not to start the timer.
    if (!FEnded) {
        FEnded = true;
        emit Finished(CurrentFile());
    }
    QWidget::closeEvent(Event);
}
