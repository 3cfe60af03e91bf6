/*
 * Keeps one process-wide screen whose cursor setter maps the busy shape onto Qt's override cursor
 * and reports every change to an optional observer.
 */
#include "platform/Forms.h"

#include <QGuiApplication>

namespace pictora {

TScreen* Screen()
{
    static TScreen Instance;
    return &Instance;
}

void TScreen::SetCursor(TCursor Value)
{
    FCursor = Value;
    // Without a GUI application, only the stored shape and the observer change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const bool Busy = Value == crHourGlass;
        // FOverride keeps at most one override pushed, so repeated busy settings need a single
        // restore.
        if (Busy && !FOverride) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            FOverride = true;
        } else if (!Busy && FOverride) {
            QGuiApplication::restoreOverrideCursor();
            FOverride = false;
        }
    }
    if (FHook)
        FHook(Value);
}

TScreen::TCursorHook TScreen::SetCursorHook(TCursorHook Hook)
{
    TCursorHook Old = std::move(FHook);
    FHook = std::move(Hook);
    return Old;
}

}  // namespace pictora
