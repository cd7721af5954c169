#pragma once

#include <future>

namespace nimbral::testing {

// Holds a worker job until opened, so a test can be certain the job is waiting; opening on destruction
// keeps a failed test from hanging the pool.
class WorkerGate {
public:
    WorkerGate() = default;
    explicit WorkerGate(bool open) {
        if (open) this->open();
    }
    WorkerGate(const WorkerGate &) = delete;
    WorkerGate &operator=(const WorkerGate &) = delete;
    ~WorkerGate() { open(); }

    void open() {
        if (m_open) return;
        m_open = true;
        m_promise.set_value();
    }
    std::shared_future<void> waiter() const { return m_future; }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_future = m_promise.get_future().share();
    bool m_open = false;
};

} // namespace nimbral::testing
