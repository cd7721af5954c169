#pragma once

#include "core/async/operation_token.h"
#include "presentation/dialogs/search/global_search_runner.h"
#include "support/trigger.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

namespace nimbral::testing {

// Runs a job of the global search runner at once, in the calling thread.
inline QCoro::Task<> runJobInline(GlobalSearchRunner::Job job) {
    job();
    co_return;
}

// A worker for the global search runner that runs each job only when the test releases it, in any order.
class HeldWorker {
public:
    using Job = GlobalSearchRunner::Job;

    GlobalSearchRunner::Worker worker() {
        return [this](Job job) { return hold(std::move(job)); };
    }
    std::size_t jobCount() const { return m_jobs.size(); }
    void release(std::size_t job) { m_jobs.at(job)->fire(); }
    // Releases every job not yet released, also those the released ones start.
    void releaseAll() {
        for (std::size_t job = m_released; job < m_jobs.size(); job = m_released) {
            m_released = job + 1;
            m_jobs[job]->fire();
        }
    }
    int canceledJobs = 0;

private:
    QCoro::Task<> hold(Job job) {
        Trigger &trigger = *m_jobs.emplace_back(std::make_unique<Trigger>());
        co_await trigger.wait();
        try {
            job();
        } catch (const OperationCanceledException &) {
            ++canceledJobs;
            throw;
        }
    }

    std::vector<std::unique_ptr<Trigger>> m_jobs;
    std::size_t m_released = 0;
};

} // namespace nimbral::testing
