// Thumbnails made cheaply, each the cheapest way its format allows: a JPEG
// from the thumbnail its Exif block carries when that is big enough, else
// from a decode at 1/8 scale (the library's DCT scaling); a format whose
// file holds its own thumbnail item (HEIC, AVIF) through the reader
// registered for it; anything else by a reduced load. Works on QImage only,
// so it runs on any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace pictora {

// How a thumbnail was made (for tests and measurements).
enum class TThumbnailSource { ExifThumbnail, ScaledDecode, EmbeddedItem, ReducedLoad };

struct TMadeThumbnail {
    QImage Image;                 // upright, at most Pixels on its longer side
    QSize Original;               // the picture's upright size when it was learnt; invalid otherwise
    TThumbnailSource Source = TThumbnailSource::ReducedLoad;
};

// Makes the thumbnail of FileName with at most Pixels on its longer side
// (smaller pictures keep their size), upright by the Exif orientation and, for
// JPEG, converted from the embedded colour profile to sRGB. Raises the
// library's typed exceptions (EFOpenError, EJPEGError, EInvalidGraphic) for a
// file that cannot be read.
TMadeThumbnail MakeThumbnail(const QString& FileName, int Pixels);

// The thumbnail item a file of some format holds, read by a decoder that
// knows the format; a null image when the file has none (a reduced load is
// made instead). May raise for a damaged file.
using TEmbeddedThumbnailReader = std::function<QImage(const QString& FileName)>;
// Registers Reader for the files whose content is Format (as the content
// sniffer names it, lower case: "heic", "avif"), or, when nothing in this
// build recognises a file's content, whose extension is Format; an empty
// Reader removes it.
// Thread-safe; meant to be called once at start-up by the decoder's
// registration.
void SetEmbeddedThumbnailReader(const QString& Format, TEmbeddedThumbnailReader Reader);

}  // namespace pictora
