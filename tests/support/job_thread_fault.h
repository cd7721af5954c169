#pragma once

#include <atomic>
#include <functional>

namespace nimbral::testing {

// While it lives, the threads of parallel jobs fail: each thread as it is started (as when no memory is left
// for its stack) or as it begins its work on the new thread, with what `fault` throws; the first `spared`
// threads are left alone.
class JobThreadFault {
public:
    enum class Where { asStarted, onNewThread };

    JobThreadFault(Where where, std::function<void()> fault, int spared = 0);
    ~JobThreadFault();
    JobThreadFault(const JobThreadFault &) = delete;
    JobThreadFault &operator=(const JobThreadFault &) = delete;

    // How many threads failed so far.
    int failures() const { return m_failures.load(); }

    void probe(bool onNewThread);

private:
    Where m_where;
    std::function<void()> m_fault;
    std::atomic<int> m_spared;
    std::atomic<int> m_failures{0};
};

} // namespace nimbral::testing
