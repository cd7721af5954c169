#pragma once

#include "infrastructure/playback/playback_timer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace nimbral::testing {

// Timers whose time passes at once: each fires in the next turn of the event loop. Every interval asked for
// is recorded in order, and `beforeFiring` can change the world as if that time had passed.
class ImmediateTimerSource final : public PlaybackTimerSource {
public:
    std::vector<std::chrono::milliseconds> intervals;
    std::function<void(std::chrono::milliseconds)> beforeFiring;

    std::unique_ptr<PlaybackTimer> createTimer(const QString &) override { return std::make_unique<Timer>(*this); }

private:
    class Timer final : public PlaybackTimer {
    public:
        explicit Timer(ImmediateTimerSource &source) : m_source(source) {}
        ~Timer() override { stop(); }
        void start(std::chrono::milliseconds interval, bool, std::function<void()> onTimeout) override {
            stop();
            m_source.intervals.push_back(interval);
            auto armed = std::make_shared<bool>(true);
            m_armed = armed;
            ImmediateTimerSource &source = m_source;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [armed, interval, &source, callback = std::move(onTimeout)] {
                    if (!*armed) return;
                    *armed = false;
                    if (source.beforeFiring) source.beforeFiring(interval);
                    callback();
                },
                Qt::QueuedConnection);
        }
        void stop() override {
            if (m_armed) *m_armed = false;
        }
        bool isActive() const override { return m_armed && *m_armed; }

    private:
        ImmediateTimerSource &m_source;
        std::shared_ptr<bool> m_armed;
    };
};

} // namespace nimbral::testing
