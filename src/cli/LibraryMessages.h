// Messages that libraries print while a file is read or written (libpng's
// "libpng error: ..." straight to standard error, Qt's image readers' warnings)
// become that file's warnings instead of unattributed lines on the terminal.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pictora::cli {

// While one exists, what is written to the process's standard error (file
// descriptor 2) and Qt's warnings are kept; Take() ends the capture and gives
// them as lines, each once, in their order. One at a time per process, on
// the thread that works on the file; captures nest (the inner one takes what
// comes while it lasts). Output of the tool itself must not be written
// meanwhile.
class TLibraryMessages {
public:
    TLibraryMessages();
    ~TLibraryMessages();
    TLibraryMessages(const TLibraryMessages&) = delete;
    TLibraryMessages& operator=(const TLibraryMessages&) = delete;

    QStringList Take();

private:
    void Restore();
    int FSaved = -1;
    int FCapture = -1;
    QStringList FQtMessages;
    TLibraryMessages* FOuter = nullptr;
    friend bool KeepQtMessage(QtMsgType, const QString&);
};

// For the program's Qt message handler: true when Message was kept by the
// capture in progress.
bool KeepQtMessage(QtMsgType Type, const QString& Message);

// Adds each of Lines not yet in Warnings.
void AddWarnings(QStringList& Warnings, const QStringList& Lines);

}  // namespace pictora::cli
