/*
 * Runs the engine's timers on QTimer. start stores the callback and arms the timer, the timeout
 * handler calls it, and stop drops both. A one-shot callback is released when it fires, a
 * repeating one is kept for the next timeout.
 */
#include "infrastructure/playback/playback_timer.h"

#include <QTimer>

namespace nimbral {

namespace {

class QtPlaybackTimer final : public PlaybackTimer {
public:
    QtPlaybackTimer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Copied first: the callback may stop, re-arm or destroy this timer.
            std::function<void()> callback = m_callback;
            if (!m_timer.isSingleShot()) {
                if (callback) callback();
                return;
            }
            // Cleared before the call: the callback may arm the timer again, and clearing
            // afterwards would wipe the new callback or touch a destroyed timer.
            m_callback = nullptr;
            if (callback) callback();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> onTimeout) override {
        m_callback = std::move(onTimeout);
        m_timer.setSingleShot(!repeating);
        m_timer.start(interval);
    }
    void stop() override {
        m_timer.stop();
        m_callback = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

std::unique_ptr<PlaybackTimer> QtPlaybackTimerSource::createTimer(const QString &) {
    return std::make_unique<QtPlaybackTimer>();
}

} // namespace nimbral
