#pragma once

#include "core/async/job_threads.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <sched.h>

namespace nimbral {

// Calls work(i) for every i in [0, count) on threads of its own plus the calling one, and returns when all
// are done; the first failure of any of them is rethrown here and the others take no further i. Threads that
// cannot be started leave their share to the others, to the calling one at worst. For heavy
// pure work already on a worker: the shared thread pool may be small or busy (a test runs it with one
// thread), so waiting on it could never end.
template <typename Work> void parallelFor(std::size_t count, Work work) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int available = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, available)));
    std::atomic<std::size_t> next{0};
    JobThreads helpers;
    const auto run = [&] {
        for (std::size_t i = next++; i < count && !helpers.failed(); i = next++)
            work(i);
    };
    for (std::size_t t = 1; t < threads && helpers.start(run); ++t) {
    }
    helpers.run(run);
    helpers.join();
    helpers.rethrowFailure();
}

} // namespace nimbral
