#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace nimbral {

// A timer the engine arms and cancels. Destroying it cancels it; a callback never runs after stop().
class PlaybackTimer {
public:
    virtual ~PlaybackTimer() = default;

    // Replaces any earlier arming.
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where the engine gets its timers, so tests can expire an 18 s watchdog at once. `name` says which
// of the engine's timers asks ("openingWatchdog", "telemetryTimer", "hardwareSampleDelay").
class PlaybackTimerSource {
public:
    virtual ~PlaybackTimerSource() = default;
    virtual std::unique_ptr<PlaybackTimer> createTimer(const QString &name) = 0;
};

// Timers on the calling thread's event loop.
class QtPlaybackTimerSource final : public PlaybackTimerSource {
public:
    std::unique_ptr<PlaybackTimer> createTimer(const QString &name) override;
};

} // namespace nimbral
