#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace nimbral::testing {

// Watches the event loop of the thread it is made on through a 1 ms timer, from construction on.
// longestGap() is the longest wall-clock time between two turns of that loop: how long a window would have
// frozen. busiestStretch() is the most CPU time the thread itself spent between two turns: the work that
// froze it. A loaded machine that takes the thread away lengthens the first, never the second.
class EventLoopProbe {
public:
    EventLoopProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_last = now();
        m_timer.start();
    }

    std::chrono::milliseconds longestGap() {
        tick();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longestGap);
    }
    std::chrono::milliseconds busiestStretch() {
        tick();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_busiest);
    }

private:
    struct Reading {
        std::chrono::nanoseconds wall;
        std::chrono::nanoseconds cpu;
    };

    static std::chrono::nanoseconds read(clockid_t clock) {
        timespec value{};
        clock_gettime(clock, &value);
        return std::chrono::seconds(value.tv_sec) + std::chrono::nanoseconds(value.tv_nsec);
    }
    static Reading now() { return {read(CLOCK_MONOTONIC), read(CLOCK_THREAD_CPUTIME_ID)}; }

    void tick() {
        const Reading reading = now();
        m_longestGap = std::max(m_longestGap, reading.wall - m_last.wall);
        m_busiest = std::max(m_busiest, reading.cpu - m_last.cpu);
        m_last = reading;
    }

    QTimer m_timer;
    Reading m_last{};
    std::chrono::nanoseconds m_longestGap{0};
    std::chrono::nanoseconds m_busiest{0};
};

} // namespace nimbral::testing
