// An input opened for reading before anything else touches it: only a
// regular file is read (a FIFO or a device would block or never end), and a
// name that is not UTF-8 gets a stand-in that the libraries can open.
#pragma once

#include <QString>

namespace pictora::cli {

class TOpenInput {
public:
    // Opens Name (kept bytes included, see NameBytes.h). Raises EFOpenError
    // "Can't open NAME: REASON" when it cannot be opened and Exception "not a
    // regular file" for a FIFO, a socket, a device or a folder.
    explicit TOpenInput(const QString& Name);
    ~TOpenInput();
    TOpenInput(const TOpenInput&) = delete;
    TOpenInput& operator=(const TOpenInput&) = delete;

    // A name that reaches the opened file: Name itself when it is UTF-8,
    // otherwise a link in a private folder of this process, ending with the
    // same extension.
    const QString& Path() const { return FPath; }
    // Text (an error, a warning) with the stand-in replaced by the input's name.
    QString Named(QString Text) const;

private:
    QString FName;
    QString FPath;
    int FDescriptor = -1;
    bool FLinked = false;
};

// Raises Exception "not a regular file" when Name exists and is anything but
// a regular file (links followed); other faults are left to the open.
void RequireRegularFile(const QString& Name);

}  // namespace pictora::cli
