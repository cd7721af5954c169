/*
 * Checks the order in which search jobs are started, cancelled and answered. A request on a new
 * document starts an index job and, once that is done, a scan job; later requests on the same
 * document object go straight to the scan. HeldWorker keeps the jobs, numbered from 0 in order of
 * arrival, until a test releases them, which lets answers arrive late or out of order. Applied
 * collects answers and failures, and results are compared with a direct call of the engine.
 */
#include "presentation/dialogs/search/global_search_runner.h"

#include "core/async/operation_token.h"
#include "search_test_catalogue.h"
#include "search_test_workers.h"
#include "support/run_task.h"
#include "support/trigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace nimbral {
namespace {

using testing::catalogue;
using testing::movieItem;
using testing::searchChannel;
using Job = GlobalSearchRunner::Job;
using testing::HeldWorker;

// Collects what a runner delivers. Both callbacks capture this, so the object must stay in place
// and outlive the runners that hold them.
struct Applied {
    std::vector<GlobalSearchResults> results;
    std::vector<QString> failures;

    GlobalSearchRunner::Apply apply() {
        return [this](GlobalSearchResults answer) { results.push_back(std::move(answer)); };
    }
    async::FailureReporter reporter() {
        return [this](QString failure) { failures.push_back(std::move(failure)); };
    }
};

// Builds a new document object on each call. Two calls give equal contents but different pointers,
// which the index reuse test depends on. "ma" matches Matrix TV, Mars and Matilda; the Kids
// channel stays out and serves the parental filter.
PlaylistDocumentPtr sampleDocument() {
    return catalogue({searchChannel(u"c0"_qs, u"Matrix TV"_qs), searchChannel(u"c1"_qs, u"Mars"_qs),
                      searchChannel(u"c2"_qs, u"Kids"_qs, u"Kids"_qs)},
                     {movieItem(u"m0"_qs, u"Matilda"_qs)});
}

GlobalSearchRequest requestFor(PlaylistDocumentPtr document, const QString &query, GlobalSearchPrefixCache cache = {}) {
    GlobalSearchRequest request;
    request.document = std::move(document);
    request.query = query;
    request.cache = std::move(cache);
    return request;
}

// The reference answer: the same request computed by the engine in one call, without runner or
// worker.
testing::ShownResults directly(const GlobalSearchRequest &request) {
    return testing::shown(GlobalSearchEngine::recomputeMatches(request));
}

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore stored in the returned task and surfaces when that is awaited, instead of escaping
// from the call itself.
QCoro::Task<> failToStart(Job) {
    throw std::runtime_error("worker pool stopped");
    co_return;
}

class GlobalSearchRunnerTest : public ::testing::Test {
protected:
    // Runs while the fixture's members are still alive, so a test has to release its held jobs
    // before it ends; one left waiting would still count as a running task.
    void TearDown() override { EXPECT_EQ(async::runningDetachedTasks(), 0u); }

    // A runner whose jobs wait for the test.
    HeldWorker held;
    Applied applied;
    GlobalSearchRunner runner{held.worker(), sequentialChunkRunner(), applied.apply(), applied.reporter()};
};

TEST_F(GlobalSearchRunnerTest, IndexesEachDocumentObjectOnceAndAppliesEveryAnswerWhole) {
    int jobs = 0;
    // Runs the jobs at once instead of holding them, so each answer is there when request()
    // returns and the counter shows how many jobs it took.
    GlobalSearchRunner inlineRunner(
        [&jobs](Job job) {
            ++jobs;
            return testing::runJobInline(std::move(job));
        },
        sequentialChunkRunner(), applied.apply(), applied.reporter());
    const PlaylistDocumentPtr document = sampleDocument();

    inlineRunner.request(requestFor(document, u"ma"_qs));
    ASSERT_EQ(applied.results.size(), 1u);
    EXPECT_EQ(jobs, 2); // the index, then the scan
    EXPECT_EQ(testing::shown(applied.results[0]), directly(requestFor(document, u"ma"_qs)));

    inlineRunner.request(requestFor(document, u"mat"_qs, applied.results[0].cache));
    ASSERT_EQ(applied.results.size(), 2u);
    // Only the scan is added: the index of this document is already there, so 2 + 1 = 3.
    EXPECT_EQ(jobs, 3);
    // "mat" extends "ma", so the scan can start from the matches in the cache that was passed
    // along.
    EXPECT_TRUE(applied.results[1].stats.narrowed);
    EXPECT_EQ(applied.results[1].cache.index, applied.results[0].cache.index);

    // Equal contents in another object. The index belongs to the object, so it is built again (3 +
    // 2 = 5 jobs), and the old cache may not be used to narrow the scan.
    const PlaylistDocumentPtr refreshed = sampleDocument();
    inlineRunner.request(requestFor(refreshed, u"mat"_qs, applied.results[1].cache));
    ASSERT_EQ(applied.results.size(), 3u);
    EXPECT_EQ(jobs, 5);
    EXPECT_FALSE(applied.results[2].stats.narrowed);
    EXPECT_EQ(applied.results[2].cache.index->document(), refreshed);
    EXPECT_TRUE(applied.failures.empty());
}

// Job 0 is the index, 1 the scan for "ma", 2 the scan for "mars", 3 the scan for "kids".
TEST_F(GlobalSearchRunnerTest, ANewRequestCancelsTheRunningOneWhoseAnswerIsNeverApplied) {
    const PlaylistDocumentPtr document = sampleDocument();

    runner.request(requestFor(document, u"ma"_qs));
    held.release(0); // the index
    ASSERT_EQ(held.jobCount(), 2u);
    runner.request(requestFor(document, u"mars"_qs));
    ASSERT_EQ(held.jobCount(), 3u); // no second index

    // Released before job 1 on purpose, so the older scan comes last and would overwrite the newer
    // answer if it were applied.
    held.release(2);
    ASSERT_EQ(applied.results.size(), 1u);
    EXPECT_EQ(testing::describe(applied.results[0].liveHits), std::vector<std::string>{"live:c1@400"});
    held.release(1); // the older scan starts late: it stops at once
    EXPECT_EQ(held.canceledJobs, 1);
    EXPECT_EQ(applied.results.size(), 1u);

    // An answer older than a cancel is dropped as well.
    runner.request(requestFor(document, u"kids"_qs));
    runner.cancel();
    held.release(3);
    EXPECT_EQ(held.canceledJobs, 2);
    EXPECT_EQ(applied.results.size(), 1u);
    // Being cancelled is not a failure, so the reporter stays silent.
    EXPECT_TRUE(applied.failures.empty());
}

TEST_F(GlobalSearchRunnerTest, BrowseListsWithoutTheFilterDoNotWaitForTheIndex) {
    const PlaylistDocumentPtr document = sampleDocument();

    runner.request(requestFor(document, u""_qs));
    ASSERT_EQ(held.jobCount(), 2u); // the index and the browse lists side by side
    held.release(1);
    ASSERT_EQ(applied.results.size(), 1u);
    EXPECT_EQ(applied.results[0].liveCount, 3);

    // With the filter on, hidden items are found through the index.
    GlobalSearchRequest locked = requestFor(document, u""_qs);
    locked.parental = testing::parentalSnapshot(true, false, {"liveTv:Kids"});
    runner.request(locked);
    // The index is still held as job 0, so the filtered request can only wait; its own job appears
    // once the index is released.
    EXPECT_EQ(held.jobCount(), 2u);
    held.release(0);
    ASSERT_EQ(held.jobCount(), 3u);
    held.release(2);
    ASSERT_EQ(applied.results.size(), 2u);
    // Two of three channels: c2 is in the locked group Kids.
    EXPECT_EQ(applied.results[1].liveCount, 2);
}

// Job 0 indexes the old document, job 1 the replacement. No scan is queued for the old one, so job
// 2 is the scan of the replacement.
TEST_F(GlobalSearchRunnerTest, ANewDocumentDropsTheIndexingOfTheOldOne) {
    const PlaylistDocumentPtr old = sampleDocument();
    const PlaylistDocumentPtr replacement = catalogue({searchChannel(u"n0"_qs, u"Mast"_qs)});

    runner.request(requestFor(old, u"ma"_qs));
    runner.request(requestFor(replacement, u"ma"_qs));
    ASSERT_EQ(held.jobCount(), 2u);
    held.release(0);
    EXPECT_EQ(held.canceledJobs, 1);
    held.release(1);
    ASSERT_EQ(held.jobCount(), 3u);
    held.release(2);
    ASSERT_EQ(applied.results.size(), 1u);
    EXPECT_EQ(testing::describe(applied.results[0].liveHits), std::vector<std::string>{"live:n0@300"});
    EXPECT_TRUE(applied.failures.empty());
}

TEST_F(GlobalSearchRunnerTest, NothingIsAppliedOnceTheRunnerIsGone) {
    auto shortLived = std::make_unique<GlobalSearchRunner>(held.worker(), sequentialChunkRunner(), applied.apply(),
                                                           applied.reporter());
    shortLived->request(requestFor(sampleDocument(), u"ma"_qs));
    held.release(0);
    // The scan is waiting as job 1 at this point. It is released after the runner is destroyed, so
    // its end must not touch the runner.
    shortLived.reset();
    held.release(1);
    EXPECT_TRUE(applied.results.empty());
    EXPECT_TRUE(applied.failures.empty());
}

TEST_F(GlobalSearchRunnerTest, AFailedRecomputeIsReportedAndAppliesNothing) {
    GlobalSearchRunner failing(failToStart, sequentialChunkRunner(), applied.apply(), applied.reporter());
    failing.request(requestFor(sampleDocument(), u"ma"_qs));
    EXPECT_TRUE(applied.results.empty());
    // The text of the exception reaches the reporter unchanged.
    EXPECT_EQ(applied.failures, std::vector<QString>{u"worker pool stopped"_qs});
}

TEST_F(GlobalSearchRunnerTest, TheBackgroundWorkerGivesWhatTheEngineGivesInline) {
    GlobalSearchRunner pooled(GlobalSearchRunner::backgroundWorker(), threadPoolChunkRunner(), applied.apply(),
                              applied.reporter());
    const PlaylistDocumentPtr document = sampleDocument();
    GlobalSearchRequest request = requestFor(document, u"  MA "_qs);
    // Filled after the request is built, because the channel pointer has to come from the same
    // document.
    request.recentChannels = {document->channels()[2]};
    pooled.request(request);
    // The work runs on real threads here, so the test has to wait for the answer instead of
    // reading it right after the request.
    ASSERT_TRUE(testing::spinUntil([&] { return !applied.results.empty(); }));
    EXPECT_EQ(testing::shown(applied.results[0]), directly(request));
    // The answer can be applied before the task around it has ended; without this wait the check
    // in TearDown could still find it running.
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
}

} // namespace
} // namespace nimbral
