// Thumbnails of a list of files, made on a pool of worker threads and handed
// to the thread that owns the loader (the GUI thread) as queued signals, so
// that thread never waits for a file. Each file is looked up in the shared
// cache first, made when missing or stale and stored back; a file that
// cannot be read gets the cache's fail entry.
#pragma once

#include "control/ThumbnailCache.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

namespace pictora {

class TThumbnailLoader : public QObject {
    Q_OBJECT
public:
    explicit TThumbnailLoader(TThumbnailSize Size = TThumbnailSize::Normal, QObject* Parent = nullptr);
    // Drops the queued work and waits for the thumbnails being made.
    ~TThumbnailLoader() override;

    // Starts over with Files (full paths): the work queued for the previous
    // list is dropped and the results of work still running for it are never
    // delivered. Nothing is made until asked for.
    void SetFiles(const QStringList& Files);
    const QStringList& Files() const { return FFiles; }

    // Asks for the thumbnails of Files()[First..Last] (clamped) ahead of
    // everything asked for before: the visible ones first. A file is made
    // once however often it is asked for.
    void RequestUrgent(int First, int Last);
    // Asks for every thumbnail not asked for yet, behind the urgent ones.
    void RequestAll();

    // The side, in device pixels, of the square thumbnails are shown in: the
    // workers reduce each one to fit it (the cache keeps the size's pixels)
    // and hand it over in the format a pixmap is made from without a
    // conversion, so the receiving thread only wraps it. 0 (the default):
    // delivered as made. Applies to thumbnails made after the call.
    void SetShownSide(int Pixels) { FShownSide = Pixels; }
    int ShownSide() const { return FShownSide; }

    // The workers (tests and measurements wait on it).
    QThreadPool& Pool() { return FPool; }

signals:
    // Index into Files(); Image is upright and at most the size's pixels (and
    // ShownSide() a side when that is set).
    void ThumbnailReady(int Index, const QImage& Image);
    // The file cannot be read (or its fail entry says so); Reason says why.
    void ThumbnailFailed(int Index, const QString& Reason);

private:
    struct TBatch;
    void Enqueue(int Index, int Priority);
    void Deliver(const std::shared_ptr<TBatch>& Batch, int Index, const QImage& Image, const QString& Reason);

    TThumbnailSize FSize;
    int FShownSide = 0;
    QStringList FFiles;
    std::shared_ptr<TBatch> FBatch;
    QThreadPool FPool;
};

}  // namespace pictora
