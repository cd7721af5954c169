#include "core/async/job_threads.h"
#include "core/async/parallel_for.h"
#include "core/io/gzip.h"

#include "support/job_thread_fault.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <set>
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

void refuseThread() {
    throw std::system_error(EAGAIN, std::generic_category(), "thread");
}

// Each item once, and on which threads.
struct ItemsDone {
    std::vector<std::atomic<int>> times;
    std::mutex mutex;
    std::set<std::thread::id> threads;

    explicit ItemsDone(std::size_t count) : times(count) {}
    void done(std::size_t i) {
        ++times[i];
        const std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
    bool eachOnce() const {
        return std::all_of(times.begin(), times.end(), [](const std::atomic<int> &n) { return n == 1; });
    }
};

// A thread the system will not start (a momentary thread limit) fails nothing: the caller does its share.
TEST(ParallelForTest, WhenNoThreadCanStartTheCallerDoesEveryItem) {
    if (availableCores() < 2) GTEST_SKIP() << "needs a second core for a thread besides the caller";
    const JobThreadFault fault(JobThreadFault::Where::asStarted, refuseThread);
    ItemsDone items(64);
    parallelFor(items.times.size(), [&](std::size_t i) { items.done(i); });
    EXPECT_TRUE(items.eachOnce());
    EXPECT_EQ(items.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(fault.failures(), 1);
}

TEST(ParallelForTest, WhenALaterThreadCannotStartTheThreadsThatDidShareEveryItem) {
    if (availableCores() < 3) GTEST_SKIP() << "a second thread besides the caller's is started only with three cores";
    const JobThreadFault fault(JobThreadFault::Where::asStarted, refuseThread, 1);
    ItemsDone items(64);
    parallelFor(items.times.size(), [&](std::size_t i) { items.done(i); });
    EXPECT_TRUE(items.eachOnce());
    EXPECT_LE(items.threads.size(), 2u);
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

// Enough slices that several are inflated on threads ahead of the caller.
QByteArray slicedGzipOf(const std::string &text, int slices) {
    std::vector<io::GzipSlice> parts;
    for (int i = 0; i < slices; ++i)
        parts.push_back(io::gzipDeflateSlice(text, i + 1 == slices));
    return io::gzipJoinSlices(parts);
}

TEST(JobThreadsTest, AnInflatingThreadThatFailsFailsTheSlicedInflate) {
    const QByteArray joined = slicedGzipOf(std::string(300000, 'x'), 8);
    const JobThreadFault fault(JobThreadFault::Where::onNewThread, [] { throw std::bad_alloc(); });
    EXPECT_THROW(io::gzipDecompressInPieces(joined, [](QByteArrayView) {}), std::bad_alloc);
    EXPECT_GE(fault.failures(), 1);
}

TEST(JobThreadsTest, WhenNoInflatingThreadCanStartTheCallerInflatesEverySlice) {
    const std::string text(300000, 'x');
    const QByteArray joined = slicedGzipOf(text, 8);
    const JobThreadFault fault(JobThreadFault::Where::asStarted, refuseThread);
    std::string inflated;
    io::gzipDecompressInPieces(joined, [&](QByteArrayView piece) { inflated.append(piece.data(), piece.size()); });
    EXPECT_EQ(inflated.size(), 8 * text.size());
    EXPECT_EQ(inflated.find_first_not_of('x'), std::string::npos);
    EXPECT_GE(fault.failures(), 1);
}

} // namespace
} // namespace nimbral
