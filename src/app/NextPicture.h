// The next picture, decoded ahead: after a load, the picture that follows in
// browsing order is decoded on a worker thread, so that going forward shows
// it at once. The same worker makes what the window shows of it that depends
// on the picture alone: its pyramid of halvings and, for the box the window
// fits pictures into and the sliders' amounts, the fitted picture, adjusted,
// and the graphs' bins of both. Only JPEGs
// that fit the bitmap limit at full size are decoded ahead, and only one at a
// time: with the picture shown, two pictures (each with its pyramid, a third
// of its size) at most are in memory.
#pragma once

#include "app/FittedView.h"
#include "jpeg/JPEGLoadReport.h"
#include "pixels/Pyramid.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

// A picture decoded ahead, with what was made of it.
struct TDecodedAhead {
    QImage Image;  // full size, upright and converted as the load options asked
    pictora::TJPEGLoadReport Report;
    pictora::TPyramid Pyramid;  // Image's halvings
    TFittedView View;           // Image as the view asked for shows it (none for an empty box)
};

class TNextPicture {
public:
    TNextPicture() = default;
    // Stops the decode under way and waits for it.
    ~TNextPicture();
    TNextPicture(const TNextPicture&) = delete;
    TNextPicture& operator=(const TNextPicture&) = delete;

    // Drops what was decoded ahead and starts decoding the picture after
    // Current in its folder (with Options: turned upright, converted),
    // when there is one and it is a JPEG that fits at full size; its pyramid
    // follows, then its view as View asks (none for an empty box).
    void Prepare(const QString& Current, const pictora::TJPEGLoadOptions& Options, const TViewRequest& View = {});
    // Drops what was decoded ahead, stopping a decode under way.
    void Drop();
    // The view changed (the window's size, the sliders): a decode still under
    // way makes its view as View asks; one already made is dropped at Take
    // by the window when it no longer fits.
    void SetView(const TViewRequest& View);

    // The file being decoded or decoded ahead (full path); empty when none.
    const QString& Prepared() const { return FFileName; }
    // True when the work on Prepared() has ended (well or not).
    bool Finished() const;

    // Hands over the decoded picture of FileName and what was made of it,
    // waiting for work still under way (it has a head start on a new
    // decode): true with Ahead set when FileName is Prepared(), unchanged on
    // disk since, and decoded well. Either way nothing stays decoded ahead.
    bool Take(const QString& FileName, TDecodedAhead& Ahead);

private:
    struct TResult {
        TDecodedAhead Ahead;
        bool Ok = false;
    };
    QString FFileName;
    QDateTime FModified;
    qint64 FSize = -1;
    std::shared_ptr<std::atomic<bool>> FStop;
    // The view asked for, read by the worker once it has decoded.
    struct TViewSlot {
        std::mutex Lock;
        TViewRequest View;
    };
    std::shared_ptr<TViewSlot> FView;
    std::future<TResult> FDecode;
};
