#include "cli/Warnings.h"

#include "platform/LibraryMessages.h"

namespace pictora::cli {

bool KeepQtMessage(QtMsgType Type, const QString& Message)
{
    if (Type == QtDebugMsg || Type == QtInfoMsg)
        return false;
    return KeepLibraryMessage(Message);
}

void AddWarnings(QStringList& Warnings, const QStringList& Lines)
{
    for (const QString& Line : Lines)
        if (!Line.isEmpty() && !Warnings.contains(Line))
            Warnings << Line;
}

}  // namespace pictora::cli
