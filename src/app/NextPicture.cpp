#include "app/NextPicture.h"

#include "app/FolderBrowsing.h"
#include "jpeg/DirectLoader.h"
#include "jpeg/JPEGFit.h"
#include "jpeg/JPEGLoadOptions.h"
#include "platform/ContentSniffing.h"
#include "platform/SysUtils.h"

#include <QFileInfo>

using namespace pictora;

TNextPicture::~TNextPicture()
{
    Drop();
}

void TNextPicture::Drop()
{
    if (FStop)
        *FStop = true;
    if (FDecode.valid())
        FDecode.wait();
    FDecode = {};
    FStop.reset();
    FView.reset();
    FFileName.clear();
}

void TNextPicture::SetView(const TViewRequest& View)
{
    if (!FView)
        return;
    const std::lock_guard Hold(FView->Lock);
    FView->View = View;
}

bool TNextPicture::Finished() const
{
    return FDecode.valid() && FDecode.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void TNextPicture::Prepare(const QString& Current, const TJPEGLoadOptions& Options, const TViewRequest& View)
{
    Drop();
    const QString Next = NeighbourPicture(Current, 1);
    if (Next.isEmpty() || SniffPictureFile(Next) != "jpg")
        return;
    try {
        // A picture that fits only reduced goes the window's own way.
        if (FittingScaleDenominatorForFile(Next) != 1)
            return;
    } catch (const Exception&) {
        return;  // a damaged header: the load will say so
    }
    const QFileInfo Info(Next);
    FFileName = Info.absoluteFilePath();
    FModified = Info.lastModified();
    FSize = Info.size();
    FStop = std::make_shared<std::atomic<bool>>(false);
    FView = std::make_shared<TViewSlot>();
    FView->View = View;
    FDecode = std::async(std::launch::async, [FileName = FFileName, Options, Slot = FView, Stop = FStop] {
        TResult Result;
        TDecodedAhead& Ahead = Result.Ahead;
        const auto CheckStop = [&Stop] {
            if (*Stop)
                throw EAbort(QStringLiteral("dropped"));
        };
        try {
            TBitmap Bitmap;
            TDirectJPEGOptions Direct;
            Direct.Load = Options;
            // Checked every 32 rows: a dropped decode ends soon.
            Direct.Progress = CheckStop;
            DecodeJPEGFile(FileName, Direct, [&]() -> TBitmap& { return Bitmap; }, &Ahead.Report);
            Ahead.Image = Bitmap.Image();
            // What the window would make of the picture on its own thread.
            CheckStop();
            Ahead.Pyramid.Build(Ahead.Image);
            CheckStop();
            // The view as it is now: the window may have settled its layout
            // or moved a slider while the picture was decoded.
            const TViewRequest View = [&] {
                const std::lock_guard Hold(Slot->Lock);
                return Slot->View;
            }();
            if (!View.Box.isEmpty())
                Ahead.View = MakeFittedView(Ahead.Image, Ahead.Pyramid, View);
            Result.Ok = true;
        } catch (...) {
            // The window's own load reports whatever went wrong.
        }
        return Result;
    });
}

bool TNextPicture::Take(const QString& FileName, TDecodedAhead& Ahead)
{
    const QFileInfo Info(FileName);
    const bool Same = !FFileName.isEmpty() && Info.absoluteFilePath() == FFileName &&
                      Info.lastModified() == FModified && Info.size() == FSize;
    if (!Same) {
        Drop();
        return false;
    }
    TResult Result = FDecode.get();
    FDecode = {};
    Drop();
    if (!Result.Ok)
        return false;
    Ahead = std::move(Result.Ahead);
    return true;
}
