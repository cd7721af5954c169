/*
 * Keeps the first failure of a job's threads for the waiting caller to rethrow, and calls the test
 * hook where one is defined.
 */
#include "core/async/job_threads.h"

// Defined only by test programs; unresolved, and so null, in the player.
extern "C" __attribute__((weak)) void nimbral_job_thread_probe(bool onNewThread);

namespace nimbral {

void job_threads_detail::probe(bool onNewThread) {
    if (nimbral_job_thread_probe != nullptr) nimbral_job_thread_probe(onNewThread);
}

void JobThreads::fail(std::exception_ptr failure) noexcept {
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure) return;
        m_failure = std::move(failure);
        m_failed.store(true, std::memory_order_release);
    }
    // Called without the lock, so a waiter it wakes can take the mutex at once. An exception from
    // it would end the process, as fail() is noexcept.
    if (m_onFailure) m_onFailure();
}

void JobThreads::rethrowFailure() {
    std::exception_ptr failure;
    {
        const std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace nimbral
