#include "core/async/worker.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace nimbral::async {
namespace {

using nimbral::testing::runTask;

struct Threads {
    QThread *job = nullptr;
    QThread *resumed = nullptr;
    int value = 0;
};

QCoro::Task<Threads> computeAndRecordThreads(int input) {
    auto job = [input] { return std::make_pair(QThread::currentThread(), input * 2); };
    QCoro::Task<std::pair<QThread *, int>> pending = onWorker(std::move(job));
    auto [jobThread, value] = co_await pending;
    co_return Threads{jobThread, QThread::currentThread(), value};
}

TEST(OnWorkerTest, RunsTheJobOffTheUiThreadAndResumesOnIt) {
    Threads threads = runTask(computeAndRecordThreads(21));
    QThread *ui = QCoreApplication::instance()->thread();
    EXPECT_EQ(threads.value, 42);
    EXPECT_NE(threads.job, ui);
    EXPECT_EQ(threads.resumed, ui);
}

// A parse failure type with no QException base, as the ingestion services throw.
struct ParseFailure : std::runtime_error {
    ParseFailure(std::string message, int line) : std::runtime_error(std::move(message)), line(line) {}
    int line;
};

TEST(OnWorkerTest, RethrowsTheJobsOwnExceptionType) {
    auto failing = []() -> int { throw ParseFailure("bad entry", 12); };
    try {
        runTask(onWorker(failing));
        FAIL() << "the job's exception must reach the awaiter";
    } catch (const ParseFailure &e) {
        EXPECT_STREQ(e.what(), "bad entry");
        EXPECT_EQ(e.line, 12);
    }

    auto failingVoid = [] { throw ParseFailure("void job", 3); };
    EXPECT_THROW(runTask(onWorker(failingVoid)), ParseFailure);
}

TEST(OnWorkerTest, CarriesVoidAndMoveOnlyResults) {
    auto counter = std::make_shared<int>(0);
    auto increment = [counter] { ++*counter; };
    runTask(onWorker(increment));
    EXPECT_EQ(*counter, 1);

    auto owned = std::make_unique<std::string>("document");
    auto handBack = [owned = std::move(owned)]() mutable { return std::move(owned); };
    std::unique_ptr<std::string> result = runTask(onWorker(std::move(handBack)));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, "document");
}

} // namespace
} // namespace nimbral::async
