#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace nimbral {

namespace job_threads_detail {
// Lets a test program make a job's thread fail as it is started or where it begins; the player defines none.
void probe(bool onNewThread);
} // namespace job_threads_detail

// The threads of one parallel job. An exception that left a thread would end the process, so each body runs
// under a catch that keeps the first failure of any of them; the others see failed() and stop, and whoever waits
// for them rethrows. A thread that cannot be started (no memory left for its stack, a momentary thread limit) is
// no failure of the work: the job goes on with the threads it has, the caller's own included.
class JobThreads {
public:
    // `onFailure` runs once, on the failing thread, after the failure is kept: to wake those who wait.
    explicit JobThreads(std::function<void()> onFailure = {}) : m_onFailure(std::move(onFailure)) {}
    ~JobThreads() { join(); }
    JobThreads(const JobThreads &) = delete;
    JobThreads &operator=(const JobThreads &) = delete;

    // Runs `body` on a thread of its own; false when the thread could not be started, which fails nothing.
    template <typename Body> bool start(Body body) noexcept {
        try {
            job_threads_detail::probe(false);
            m_threads.emplace_back([this, body = std::move(body)]() mutable {
                run([&] {
                    job_threads_detail::probe(true);
                    body();
                });
            });
            return true;
        } catch (const std::system_error &) { // the system would not start another thread
            return false;
        } catch (const std::bad_alloc &) { // no memory for the thread's state or its place in the list
            return false;
        }
    }

    // Runs `body` on the calling thread, keeping what it throws as a failure of the job.
    template <typename Body> void run(Body &&body) noexcept {
        try {
            body();
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void fail(std::exception_ptr failure) noexcept;
    bool failed() const noexcept { return m_failed.load(std::memory_order_acquire); }
    std::size_t started() const noexcept { return m_threads.size(); }

    // Returns when every thread started has ended.
    void join() noexcept { m_threads.clear(); }
    // Rethrows the first failure, if there was one.
    void rethrowFailure();

private:
    std::function<void()> m_onFailure;
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::exception_ptr m_failure;
    std::vector<std::jthread> m_threads; // last, so the threads end before what they use goes
};

} // namespace nimbral
