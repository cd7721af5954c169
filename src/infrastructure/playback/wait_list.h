#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nimbral {

// Coroutines parked until someone releases them; each learns the value it was released with.
// UI thread only. Await the awaiter through a named local: GCC 12 destroys a temporary in a co_await
// operand twice.
class WaitList {
public:
    struct Entry {
        std::optional<bool> value;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter {
        std::shared_ptr<Entry> entry;
        bool await_ready() const noexcept { return entry->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { entry->waiter = waiter; }
        bool await_resume() const noexcept { return *entry->value; }
    };

    WaitList() = default;
    WaitList(const WaitList &) = delete;
    WaitList &operator=(const WaitList &) = delete;

    Awaiter wait() {
        auto entry = std::make_shared<Entry>();
        m_entries.push_back(entry);
        return Awaiter{entry};
    }

    // Resumes every parked coroutine at once, in the order they parked. A coroutine that parks while
    // this runs waits for the next release.
    void releaseAll(bool value) {
        std::vector<std::shared_ptr<Entry>> entries;
        entries.swap(m_entries);
        for (const std::shared_ptr<Entry> &entry : entries) {
            entry->value = value;
            if (std::coroutine_handle<> waiter = std::exchange(entry->waiter, {})) waiter.resume();
        }
    }

private:
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace nimbral
