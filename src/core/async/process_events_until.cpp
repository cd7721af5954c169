#include "core/async/process_events_until.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace nimbral::async {

bool processEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&timedOut] { timedOut = true; });
    deadline.start(limit);
    // Not a QEventLoop: once quit() has been called, a new loop's exec() returns at once without handling events.
    while (!done() && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace nimbral::async
