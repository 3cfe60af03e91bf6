// A file's warnings: what its load reported, what the libraries said while it
// was worked on (platform/LibraryMessages.h, whose AddWarnings gathers them
// each once).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pictora::cli {

// For the program's Qt message handler: true when Message (a warning or
// worse) was kept by the capture of library messages on the calling thread.
bool KeepQtMessage(QtMsgType Type, const QString& Message);

}  // namespace pictora::cli
