// Running the event loop in a test until something has happened.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace testsupport {

// Processes events until Done answers true or Milliseconds have passed;
// Done's last answer.
inline bool RunEventsUntil(const std::function<bool()>& Done, int Milliseconds)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < Milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return Done();
}

// Processes the events that arrive within Milliseconds.
inline void RunEventsFor(int Milliseconds)
{
    RunEventsUntil([] { return false; }, Milliseconds);
}

}  // namespace testsupport
