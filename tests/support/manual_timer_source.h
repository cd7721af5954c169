#pragma once

#include "core/time/clock.h"
#include "infrastructure/playback/playback_timer.h"

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace nimbral::testing {

// Timers that run only when a test fires them, so an 18 s watchdog expires at once. With a clock, firing
// first moves the clock on by the timer's interval, as if that much time had passed.
class ManualTimerSource final : public PlaybackTimerSource {
public:
    struct State {
        bool active = false;
        bool repeating = false;
        std::chrono::milliseconds interval{0};
        std::function<void()> callback;
    };

    explicit ManualTimerSource(std::shared_ptr<FakeClock> clock = nullptr) : m_clock(std::move(clock)) {}

    std::unique_ptr<PlaybackTimer> createTimer(const QString &name) override {
        auto state = std::make_shared<State>();
        m_states[name] = state;
        return std::make_unique<Timer>(state);
    }

    bool isActive(const QString &name) const {
        const auto found = m_states.find(name);
        return found != m_states.end() && found->second->active;
    }
    std::chrono::milliseconds interval(const QString &name) const { return m_states.at(name)->interval; }

    // Runs the timer's callback as if its time had come; false when it is not armed.
    bool fire(const QString &name) {
        const std::shared_ptr<State> state = m_states.at(name);
        if (!state->active) return false;
        std::function<void()> callback = state->callback;
        if (!state->repeating) {
            state->active = false;
            state->callback = nullptr;
        }
        if (m_clock) m_clock->advance(state->interval);
        callback();
        return true;
    }

private:
    class Timer final : public PlaybackTimer {
    public:
        explicit Timer(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        ~Timer() override { stop(); }
        void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> onTimeout) override {
            *m_state = State{true, repeating, interval, std::move(onTimeout)};
        }
        void stop() override {
            m_state->active = false;
            m_state->callback = nullptr;
        }
        bool isActive() const override { return m_state->active; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<FakeClock> m_clock;
    std::map<QString, std::shared_ptr<State>> m_states;
};

} // namespace nimbral::testing
