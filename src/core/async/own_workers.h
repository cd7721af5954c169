#pragma once

#include <QThreadPool>

namespace nimbral::async {

// Threads kept apart from the shared pool for one kind of work, so that nothing queued there (picture decodes,
// imports, guides) can hold it up. A thread ends as soon as it has no work: none lingers between jobs, and each
// starts with the rights of the thread that hands it its first job. Its destruction waits for the jobs under way.
class OwnWorkers {
public:
    explicit OwnWorkers(int threads) {
        m_pool.setMaxThreadCount(threads);
        m_pool.setExpiryTimeout(0);
    }
    OwnWorkers(const OwnWorkers &) = delete;
    OwnWorkers &operator=(const OwnWorkers &) = delete;

    // For async::onWorker(pool, job).
    QThreadPool *pool() { return &m_pool; }

private:
    QThreadPool m_pool;
};

} // namespace nimbral::async
