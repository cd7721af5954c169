#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace nimbral {

// Calls work(i) for every i in [0, count) on threads of its own plus the calling one, and returns when all
// are done; the first exception thrown is rethrown here. For heavy pure work already on a worker: the
// shared thread pool may be small or busy (a test runs it with one thread), so waiting on it could never end.
template <typename Work> void parallelFor(std::size_t count, Work work) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int available = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, available)));
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(run);
        run();
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace nimbral
