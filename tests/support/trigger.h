#pragma once

#include <coroutine>
#include <vector>

namespace nimbral::testing {

// Holds the coroutines that await it until fire(), so a test decides when a step ends.
class Trigger {
public:
    auto wait() {
        struct Awaiter {
            Trigger *trigger;
            bool await_ready() const noexcept { return trigger->m_fired; }
            void await_suspend(std::coroutine_handle<> handle) { trigger->m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }
    void fire() {
        m_fired = true;
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        for (auto handle : waiters)
            handle.resume();
    }

private:
    bool m_fired = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace nimbral::testing
