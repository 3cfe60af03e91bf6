/*
 * Drops Qt debug and info messages and leaves the rest to the library-message capture.
 */
#include "cli/Warnings.h"

#include "platform/LibraryMessages.h"

namespace pictora::cli {

bool KeepQtMessage(QtMsgType Type, const QString& Message)
{
    if (Type == QtDebugMsg || Type == QtInfoMsg)
        return false;
    return KeepLibraryMessage(Message);
}

}  // namespace pictora::cli
