#include "platform/LibraryMessages.h"

namespace pictora {

namespace {

thread_local TLibraryMessages* Active = nullptr;
// More than any library says about one file; the rest is left out.
constexpr qsizetype MaxLines = 1000;

}  // namespace

TLibraryMessages::TLibraryMessages() : FOuter(Active) { Active = this; }

TLibraryMessages::~TLibraryMessages() { End(); }

void TLibraryMessages::End()
{
    if (!FActive)
        return;
    FActive = false;
    // Captures end in the reverse order of their start on one thread.
    if (Active == this)
        Active = FOuter;
}

QStringList TLibraryMessages::Take()
{
    End();
    QStringList Result;
    AddWarnings(Result, FLines);
    return Result;
}

bool KeepLibraryMessage(const QString& Message)
{
    if (!Active)
        return false;
    for (const QString& Line : Message.split(u'\n'))
        if (Active->FLines.size() < MaxLines)
            Active->FLines << Line.trimmed();
    return true;
}

void AddWarnings(QStringList& Warnings, const QStringList& Lines)
{
    for (const QString& Line : Lines)
        if (!Line.isEmpty() && !Warnings.contains(Line))
            Warnings << Line;
}

}  // namespace pictora
