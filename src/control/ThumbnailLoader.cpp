#include "control/ThumbnailLoader.h"

#include "control/ThumbnailMaker.h"
#include "platform/SysUtils.h"

#include <QMetaObject>

#include <atomic>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pictora {

// The state of one list of files, shared with the tasks made for it: a task
// whose batch was cancelled, or whose file another task has taken, does
// nothing.
struct TThumbnailLoader::TBatch {
    explicit TBatch(qsizetype Count) : Taken(size_t(Count)), Asked(size_t(Count), -1) {}
    std::atomic<bool> Cancelled{false};
    std::vector<std::atomic<bool>> Taken;  // a worker has started on the file
    std::vector<int> Asked;                // the highest priority queued so far (GUI thread only)

    bool Take(int Index) { return !Cancelled && !Taken[size_t(Index)].exchange(true); }
};

namespace {

constexpr int UrgentPriority = 1;
constexpr int WorkerNice = 10;
constexpr int BackgroundPriority = 0;

// The workers yield to the GUI thread: a folder of new pictures keeps every
// core busy for seconds, and at equal priority the GUI thread waits behind
// them for a core (tens of milliseconds on a busy machine) though it has
// almost nothing to do. Linux gives each thread its own nice value; once per
// pool thread.
void YieldToGuiThread()
{
#if defined(Q_OS_LINUX)
    thread_local bool Lowered = false;
    if (!Lowered) {
        Lowered = true;
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), WorkerNice);
    }
#endif
}

struct TOutcome {
    QImage Image;
    QString Reason;  // empty when Image is the thumbnail
};

// The cache first, then the maker; the result goes back into the cache.
TOutcome ThumbnailOf(const QString& FileName, TThumbnailSize Size)
{
    const std::optional<TThumbnailKey> Key = ThumbnailKeyOfFile(FileName);
    if (!Key)
        return {{}, QStringLiteral("The file is missing or not a regular file")};
    if (HasFailEntry(*Key))
        return {{}, QStringLiteral("The picture could not be read before and has not changed since")};
    if (QImage Cached = ReadCachedThumbnail(*Key, Size); !Cached.isNull())
        return {Cached, {}};
    try {
        TMadeThumbnail Made = MakeThumbnail(FileName, ThumbnailPixels(Size));
        StoreThumbnail(Made.Image, *Key, Size, Made.Original);
        return {std::move(Made.Image), {}};
    } catch (...) {
        StoreFailEntry(*Key);
        return {{}, ExceptionMessage(std::current_exception())};
    }
}

// The thumbnail as it will be shown: reduced to fit Side (smoothly, once, on
// the worker rather than by the view at every paint), as 32-bit RGB, or
// premultiplied when it has alpha (a raster pixmap's own formats).
QImage ShownImage(QImage Image, int Side)
{
    if (Side > 0 && (Image.width() > Side || Image.height() > Side))
        Image = Image.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

}  // namespace

TThumbnailLoader::TThumbnailLoader(TThumbnailSize Size, QObject* Parent)
    : QObject(Parent), FSize(Size), FBatch(std::make_shared<TBatch>(0))
{
}

TThumbnailLoader::~TThumbnailLoader()
{
    FBatch->Cancelled = true;
    FPool.clear();
    FPool.waitForDone();
}

void TThumbnailLoader::SetFiles(const QStringList& Files)
{
    FBatch->Cancelled = true;
    FPool.clear();
    FFiles = Files;
    FBatch = std::make_shared<TBatch>(Files.size());
}

void TThumbnailLoader::RequestUrgent(int First, int Last)
{
    First = std::max(First, 0);
    Last = std::min(Last, int(FFiles.size()) - 1);
    for (int I = First; I <= Last; ++I)
        Enqueue(I, UrgentPriority);
}

void TThumbnailLoader::RequestAll()
{
    for (int I = 0; I < FFiles.size(); ++I)
        Enqueue(I, BackgroundPriority);
}

void TThumbnailLoader::Enqueue(int Index, int Priority)
{
    int& Asked = FBatch->Asked[size_t(Index)];
    if (Asked >= Priority || FBatch->Taken[size_t(Index)])
        return;
    Asked = Priority;
    // A file asked for again with a higher priority gets a second task ahead
    // of the first; whichever starts first takes the file.
    FPool.start(
        [this, Batch = FBatch, Index, FileName = FFiles[Index], Size = FSize, Side = FShownSide] {
            if (!Batch->Take(Index))
                return;
            YieldToGuiThread();
            TOutcome Outcome = ThumbnailOf(FileName, Size);
            if (!Outcome.Image.isNull())
                Outcome.Image = ShownImage(std::move(Outcome.Image), Side);
            if (Batch->Cancelled)
                return;
            QMetaObject::invokeMethod(
                this, [this, Batch, Index, Outcome] { Deliver(Batch, Index, Outcome.Image, Outcome.Reason); },
                Qt::QueuedConnection);
        },
        Priority);
}

void TThumbnailLoader::Deliver(const std::shared_ptr<TBatch>& Batch, int Index, const QImage& Image,
                               const QString& Reason)
{
    if (Batch != FBatch)
        return;
    if (Reason.isEmpty())
        emit ThumbnailReady(Index, Image);
    else
        emit ThumbnailFailed(Index, Reason);
}

}  // namespace pictora
