// A time by which a piece of work must end (a batch's limit per file). The
// work checks it where it can stop cleanly and raises EStopped there, so that
// a thread gives up its file by itself: nothing else can stop a thread.
#pragma once

#include "platform/SysUtils.h"

#include <cstdint>

namespace pictora {

PICTORA_EXCEPTION(EStopped, Exception);  // the work ran past its deadline

class PICTORA_EXPORT TDeadline {
public:
    TDeadline() = default;  // none: never passes
    // Milliseconds from now, on the monotonic clock; 0 or less: none.
    static TDeadline In(int64_t Milliseconds);
    bool IsSet() const { return FEnd != 0; }
    bool Passed() const;
    // Raises EStopped ("the time limit has passed") once it has passed.
    void Check() const;

private:
    int64_t FEnd = 0;  // steady clock, nanoseconds; 0: none
};

}  // namespace pictora
