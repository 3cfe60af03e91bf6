// The screen: the cursor shape shown over the application, with a guard that
// puts the previous shape back however a scope ends.
#pragma once

#include "platform/Controls.h"

#include <functional>

namespace pictora {

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    // Shows the shape (crHourGlass as the busy cursor) until set again.
    void SetCursor(TCursor Value);

    // Observer of every change of the cursor shape, for tests; returns the
    // previous observer.
    using TCursorHook = std::function<void(TCursor)>;
    TCursorHook SetCursorHook(TCursorHook Hook);

private:
    TCursor FCursor = crDefault;
    bool FOverride = false;
    TCursorHook FHook;
};

TScreen* Screen();

// Remembers the cursor, sets Shape, and restores the remembered one at the end
// of the scope.
class TCursorGuard {
public:
    explicit TCursorGuard(TCursor Shape) : FSaved(Screen()->Cursor()) { Screen()->SetCursor(Shape); }
    ~TCursorGuard() { Screen()->SetCursor(FSaved); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    TCursor FSaved;
};

}  // namespace pictora
