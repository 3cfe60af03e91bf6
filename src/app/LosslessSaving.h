// The window's lossless JPEG save. A JPEG whose only edits are turns and
// mirrors is saved by moving its compressed blocks (jpeg/LosslessTransform.h)
// instead of encoding the pixels again, with the same function and so the
// same bytes as "pictora transform". The loaded file's bytes are kept at the
// load, so a later change of the file on disk does not leak into a save.
#pragma once

#include "app/PictureSaving.h"

#include <QByteArray>
#include <QString>
#include <vector>

// What a save did: Written when the blocks were moved and the file written;
// Notice for the status line ("saved losslessly", or why the picture had to
// be encoded again), empty when a lossless save was never in question.
struct TLosslessSave {
    bool Written = false;
    QString Notice;
};

class TLosslessSource {
public:
    // Keeps FileName's bytes when its content is JPEG and it was loaded at
    // full size (Denominator 1); forgets them otherwise. Never raises: a file
    // that cannot be read again is simply saved as before.
    void Remember(const QString& FileName, int Denominator);
    void Forget() { FData.clear(); }

    // When a JPEG is kept, FileName is a ".jpg" or ".jpeg" name, Amounts are
    // all 0 and Effects are turns and flips only (at least one): writes the
    // kept file transformed upright by them (see TransformJPEGWithMetadata) to
    // FileName atomically. A size that does not allow the transform writes
    // nothing and gives the notice "saved re-encoded: the size is not a
    // multiple of 16" (the file's block size). Raises the writer's errors.
    TLosslessSave Save(const QString& FileName, const TAdjustment& Amounts, const std::vector<TEffect>& Effects) const;

private:
    QByteArray FData;
};
