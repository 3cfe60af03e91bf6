/*
 * Measures a deadline as an end time in nanoseconds on the steady clock, where an end of 0 means
 * no deadline. Passed and Check compare that end with the current time.
 */
#include "platform/Deadline.h"

#include <chrono>

namespace pictora {

namespace {

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TDeadline TDeadline::In(int64_t Milliseconds)
{
    TDeadline D;
    if (Milliseconds > 0)
        D.FEnd = Now() + Milliseconds * 1000000;
    return D;
}

bool TDeadline::Passed() const { return FEnd != 0 && Now() >= FEnd; }

void TDeadline::Check() const
{
    if (Passed())
        throw EStopped(QStringLiteral("the time limit has passed"));
}

}  // namespace pictora
