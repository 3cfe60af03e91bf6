// The desktop's shared thumbnail cache (the freedesktop Thumbnail Managing
// Standard): PNG files under $XDG_CACHE_HOME/thumbnails, named by the MD5 of
// the picture's URI, carrying the URI and the picture's modification time in
// tEXt chunks. Thumbnails that other programs made are used as they are, and
// ours serve them too. No widgets: every function here may run on any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace pictora {

// The standard's two sizes: the longer side of a thumbnail is at most 128
// pixels in "normal" and 256 in "large".
enum class TThumbnailSize { Normal, Large };

// Largest side in pixels: 128 or 256.
int ThumbnailPixels(TThumbnailSize Size);
// The folder's name under the cache: "normal" or "large".
QString ThumbnailFolderName(TThumbnailSize Size);

// What identifies one version of a picture file in the cache.
struct TThumbnailKey {
    QString Uri;         // "file://" and the absolute path, percent-encoded (RFC 3986)
    int64_t MTime = 0;   // modification time, whole seconds since the epoch
    int64_t Size = -1;   // bytes; -1 when unknown (not part of the match)

    bool operator==(const TThumbnailKey&) const = default;
};

// The URI the standard hashes: "file://" followed by the absolute path with
// every byte outside the unreserved set and "/" percent-encoded ("a b.jpg"
// becomes "a%20b.jpg", "é" "%C3%A9").
QString ThumbnailUri(const QString& AbsolutePath);
// The key of the file as it is now on disk; nullopt when it cannot be read
// (missing, not a regular file).
std::optional<TThumbnailKey> ThumbnailKeyOfFile(const QString& FileName);
// The cache file's name: the lower-case MD5 of the URI's bytes, then ".png".
QString ThumbnailFileName(const QString& Uri);

// The cache's root: $XDG_CACHE_HOME/thumbnails ($HOME/.cache/thumbnails when
// the variable is unset or empty), read anew at each call.
QString ThumbnailCacheRoot();
// Where Key's thumbnail of Size lives, and where our fail entry for it does
// (fail/pictora-VERSION/).
QString ThumbnailPath(const TThumbnailKey& Key, TThumbnailSize Size);
QString FailEntryPath(const TThumbnailKey& Key);
// The fail folder's name under "fail": "pictora-" and the program's version.
QString FailFolderName();

// How a cache file read back relates to the picture it should describe.
enum class TThumbnailEntry {
    Fresh,    // Thumb::URI and Thumb::MTime match: usable
    Stale,    // same URI, another modification time: the picture changed since
    Foreign,  // no Thumb::URI, or another one (a hash collision, a broken file)
};

// Classifies an entry by the text chunks of Image (as QImage reads tEXt,
// zTXt and iTXt alike).
TThumbnailEntry ClassifyThumbnail(const QImage& Image, const TThumbnailKey& Key);

// A PNG of Image with the standard's tEXt chunks: Thumb::URI, Thumb::MTime,
// Thumb::Size (when known), Thumb::Image::Width and ::Height (when Original
// is valid) and Software. The chunks are written as plain tEXt after the
// header chunk, where every reader finds them before the pixels.
QByteArray EncodeThumbnailPng(const QImage& Image, const TThumbnailKey& Key, QSize Original = {});

// Writes Data to Path atomically: a temporary file in the same folder with
// mode 0600, renamed over Path once complete. The folders on the way that do
// not exist yet are made with mode 0700. False (nothing left behind) when any
// step fails; a cache that cannot be written is not an error a user sees.
bool WriteCacheFile(const QString& Path, const QByteArray& Data);

// The fresh thumbnail of Key in the cache: Size's folder, then the large one
// (scaled down) when Size is Normal. Null when there is none or it is stale
// or foreign.
QImage ReadCachedThumbnail(const TThumbnailKey& Key, TThumbnailSize Size);
// Stores Image (at most Size's pixels on its longer side) for Key.
bool StoreThumbnail(const QImage& Image, const TThumbnailKey& Key, TThumbnailSize Size, QSize Original = {});

// True when our fail entry for Key exists and matches its modification time.
bool HasFailEntry(const TThumbnailKey& Key);
// Writes our fail entry for Key: a 1 x 1 PNG with the same text chunks.
bool StoreFailEntry(const TThumbnailKey& Key);

}  // namespace pictora
