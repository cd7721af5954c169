#include "core/async/job_threads.h"
#include "core/async/parallel_for.h"
#include "core/io/gzip.h"

#include "support/job_thread_fault.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace nimbral {
namespace {

using testing::JobThreadFault;

// No std::exception, to show the failure arrives as itself.
struct OddFailure {
    int code;
};

std::size_t availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? static_cast<std::size_t>(CPU_COUNT(&cores)) : 1;
}

TEST(ParallelForTest, WhatAThreadThrowsIsRethrownHereAsItself) {
    if (availableCores() < 2) GTEST_SKIP() << "needs a second core for a thread besides the caller";
    struct Case {
        const char *name;
        bool onCaller; // else on a thread of its own
    };
    for (const Case c : {Case{"on the calling thread", true}, Case{"on a thread of its own", false}}) {
        SCOPED_TRACE(c.name);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> callerTookOne{false};
        std::atomic<bool> helperTookOne{false};
        std::atomic<bool> thrown{false};
        try {
            parallelFor(1000, [&](std::size_t i) {
                const bool here = std::this_thread::get_id() == caller;
                (here ? callerTookOne : helperTookOne) = true;
                // Each waits until the other kind has taken an item too, so both take part.
                while (!(here ? helperTookOne : callerTookOne))
                    std::this_thread::yield();
                if (here == c.onCaller && !thrown.exchange(true)) throw OddFailure{static_cast<int>(i) + 1};
            });
            ADD_FAILURE() << "nothing was rethrown";
        } catch (const OddFailure &failure) {
            EXPECT_GT(failure.code, 0);
        }
    }
}

TEST(ParallelForTest, AThreadThatCannotStartFailsTheJob) {
    if (availableCores() < 2) GTEST_SKIP() << "needs a second core for a thread besides the caller";
    const JobThreadFault fault(JobThreadFault::Where::asStarted,
                               [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); });
    try {
        parallelFor(64, [](std::size_t) {});
        ADD_FAILURE() << "nothing was rethrown";
    } catch (const std::system_error &failure) {
        EXPECT_EQ(failure.code(), std::errc::resource_unavailable_try_again);
    }
    EXPECT_EQ(fault.failures(), 1);
}

TEST(JobThreadsTest, TheFirstFailureIsKeptTheOthersSeeItAndTheWaitersAreWoken) {
    std::atomic<int> wakes{0};
    JobThreads threads([&wakes] { ++wakes; });
    ASSERT_TRUE(threads.start([] { throw std::runtime_error("first"); }));
    while (!threads.failed())
        std::this_thread::yield();
    std::atomic<bool> sawFailure{false};
    ASSERT_TRUE(threads.start([&] {
        sawFailure = threads.failed();
        throw std::bad_alloc();
    }));
    threads.run([] { throw OddFailure{3}; });
    threads.join();
    EXPECT_TRUE(sawFailure);
    EXPECT_EQ(wakes, 1);
    try {
        threads.rethrowFailure();
        ADD_FAILURE() << "nothing was rethrown";
    } catch (const std::runtime_error &failure) {
        EXPECT_STREQ(failure.what(), "first");
    }
}

TEST(JobThreadsTest, AnInflatingThreadThatFailsFailsTheSlicedInflate) {
    // Enough slices that several are inflated on threads ahead of the caller.
    std::vector<io::GzipSlice> slices;
    const std::string text(300000, 'x');
    for (int i = 0; i < 8; ++i)
        slices.push_back(io::gzipDeflateSlice(text, i == 7));
    const QByteArray joined = io::gzipJoinSlices(slices);
    const JobThreadFault fault(JobThreadFault::Where::onNewThread, [] { throw std::bad_alloc(); });
    EXPECT_THROW(io::gzipDecompressInPieces(joined, [](QByteArrayView) {}), std::bad_alloc);
    EXPECT_GE(fault.failures(), 1);
}

} // namespace
} // namespace nimbral
