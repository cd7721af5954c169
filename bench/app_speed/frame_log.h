#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

// Timestamps of a window's frames and the gaps of a 1 ms timer on the UI thread, on the monotonic clock
// that the driver also reads when it starts the process.
namespace nimbral::bench {

inline int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// beforeSynchronizing and afterRendering arrive on the render thread.
class FrameLog {
public:
    explicit FrameLog(QQuickWindow *window) {
        // The UI thread waits while a frame synchronises, so a frame whose synchronising began after a change
        // of the UI's state draws that state.
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [this] { m_syncStart = monotonicNs(); },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterRendering, window,
            [this] {
                const std::lock_guard lock(m_lock);
                m_times.push_back(monotonicNs());
                m_syncStarts.push_back(m_syncStart);
                ++m_count;
            },
            Qt::DirectConnection);
    }
    int count() const { return m_count.load(); }
    // The time of frame `index` (0 is the first), or -1 before it.
    int64_t timeOf(int index) const {
        const std::lock_guard lock(m_lock);
        return index < int(m_times.size()) ? m_times[std::size_t(index)] : -1;
    }
    // The time of the first frame that began synchronising after `ns`, or -1 before there is one.
    int64_t firstSyncedAfter(int64_t ns) const {
        const std::lock_guard lock(m_lock);
        for (std::size_t i = 0; i < m_times.size(); ++i)
            if (m_syncStarts[i] > ns) return m_times[i];
        return -1;
    }
    // The longest a frame took from the start of its synchronising to its end of rendering, among the frames
    // that ended within [fromNs, toNs], in milliseconds.
    double longestFrameMs(int64_t fromNs, int64_t toNs) const {
        const std::lock_guard lock(m_lock);
        int64_t longest = 0;
        for (std::size_t i = 0; i < m_times.size(); ++i)
            if (m_times[i] >= fromNs && m_times[i] <= toNs) longest = std::max(longest, m_times[i] - m_syncStarts[i]);
        return double(longest) / 1e6;
    }
    // The intervals between the frames from `first` on, in milliseconds.
    std::vector<double> intervalsFrom(int first) const {
        const std::lock_guard lock(m_lock);
        std::vector<double> intervals;
        for (std::size_t i = std::size_t(std::max(first, 0)) + 1; i < m_times.size(); ++i)
            intervals.push_back(double(m_times[i] - m_times[i - 1]) / 1e6);
        return intervals;
    }

private:
    mutable std::mutex m_lock;
    std::vector<int64_t> m_times;
    std::vector<int64_t> m_syncStarts;
    int64_t m_syncStart = 0; // render thread only
    std::atomic<int> m_count{0};
};

// The longest wait of a 1 ms timer since the last reset: how long the UI thread was busy at a stretch.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const int64_t now = monotonicNs();
            m_longestNs = std::max(m_longestNs, now - m_last);
            m_last = now;
        });
        m_timer.start();
        m_last = monotonicNs();
    }
    void reset() {
        m_last = monotonicNs();
        m_longestNs = 0;
    }
    double longestMs() const { return double(std::max(m_longestNs, monotonicNs() - m_last)) / 1e6; }

private:
    QTimer m_timer;
    int64_t m_last = 0;
    int64_t m_longestNs = 0;
};

} // namespace nimbral::bench
