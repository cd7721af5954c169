/*
 * Lets a coroutine pause on an injected timer: harnessWait creates the timer and awaits a
 * TimerAwaiter, which starts it and resumes the coroutine through a queued call.
 */
#include "harness/harness_wait.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>

namespace nimbral {

namespace {

class TimerAwaiter {
public:
    TimerAwaiter(PlaybackTimer &timer, std::chrono::milliseconds duration) : m_timer(timer), m_duration(duration) {}

    // Suspends even for a zero duration, so each wait goes through the timer.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        // Resuming inside the callback would let the run destroy the timer that is calling it.
        m_timer.start(m_duration, false, [waiter] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}

private:
    PlaybackTimer &m_timer;
    std::chrono::milliseconds m_duration;
};

} // namespace

QCoro::Task<> harnessWait(PlaybackTimerSource &timers, std::chrono::milliseconds duration) {
    // Owned by the coroutine frame, so the timer outlives the awaiter that refers to it.
    const std::unique_ptr<PlaybackTimer> timer = timers.createTimer(QStringLiteral("harnessWait"));
    co_await TimerAwaiter(*timer, duration);
}

} // namespace nimbral
