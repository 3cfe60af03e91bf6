// The next picture, decoded ahead: after a load, the picture that follows in
// browsing order is decoded on a worker thread, so that going forward shows
// it at once. Only JPEGs that fit the bitmap limit at full size are decoded
// ahead, and only one at a time: with the picture shown, two pictures at
// most are in memory.
#pragma once

#include "jpeg/JPEGLoadReport.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <future>
#include <memory>

class TNextPicture {
public:
    TNextPicture() = default;
    // Stops the decode under way and waits for it.
    ~TNextPicture();
    TNextPicture(const TNextPicture&) = delete;
    TNextPicture& operator=(const TNextPicture&) = delete;

    // Drops what was decoded ahead and starts decoding the picture after
    // Current in its folder (with Options: turned upright, converted),
    // when there is one and it is a JPEG that fits at full size.
    void Prepare(const QString& Current, const pictora::TJPEGLoadOptions& Options);
    // Drops what was decoded ahead, stopping a decode under way.
    void Drop();

    // The file being decoded or decoded ahead (full path); empty when none.
    const QString& Prepared() const { return FFileName; }
    // True when the decode of Prepared() has ended (well or not).
    bool Finished() const;

    // Hands over the decoded picture of FileName, waiting for a decode still
    // under way (it has a head start on a new one): true with Image and
    // Report set when FileName is Prepared(), unchanged on disk since, and
    // decoded well. Either way nothing stays decoded ahead.
    bool Take(const QString& FileName, QImage& Image, pictora::TJPEGLoadReport& Report);

private:
    struct TResult {
        QImage Image;
        pictora::TJPEGLoadReport Report;
        bool Ok = false;
    };
    QString FFileName;
    QDateTime FModified;
    qint64 FSize = -1;
    std::shared_ptr<std::atomic<bool>> FStop;
    std::future<TResult> FDecode;
};
