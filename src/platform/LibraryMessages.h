// Messages that libraries give while a thread works on one file (Qt's image
// readers' warnings, libpng's and libtiff's errors and warnings, which the
// boundaries around them route here instead of to standard error): kept for
// that thread, so that each file's messages are its own however many files
// are worked on at once.
#pragma once

#include <pictora/pictora_export.h>

#include <QString>
#include <QStringList>

namespace pictora {

// While one exists, the library messages given on its thread are kept;
// Take() ends the capture and gives them as lines, each once, in their
// order. One per thread at a time: captures nest (the inner one takes what
// comes while it lasts). A message given with no capture on its thread is
// dropped (nothing is written to standard error).
class PICTORA_EXPORT TLibraryMessages {
public:
    TLibraryMessages();
    ~TLibraryMessages();
    TLibraryMessages(const TLibraryMessages&) = delete;
    TLibraryMessages& operator=(const TLibraryMessages&) = delete;

    QStringList Take();

private:
    void End();
    QStringList FLines;
    TLibraryMessages* FOuter = nullptr;
    bool FActive = true;
    friend bool KeepLibraryMessage(const QString&);
};

// Gives Message (one line or several) to the capture of the calling thread.
// False when that thread has none.
PICTORA_EXPORT bool KeepLibraryMessage(const QString& Message);

// Adds each of Lines that is not empty and not yet in Warnings, in order:
// how a file's warnings from several sources (its load, its save, the
// libraries) are gathered, each once.
PICTORA_EXPORT void AddWarnings(QStringList& Warnings, const QStringList& Lines);

}  // namespace pictora
