#include "core/async/operation_token.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nimbral {
namespace {

TEST(OperationTokenTest, CancelRunsEveryCallbackOnceInOrderPastThrowingOnes) {
    OperationToken token(7);
    std::vector<std::string> log;
    token.onCancel([&] { log.push_back(token.isCanceled() ? "first sees canceled" : "first sees active"); });
    token.onCancel([&] {
        log.push_back("thrower");
        throw std::runtime_error("clean-up failed");
    });
    token.onCancel([&] { log.push_back("last"); });

    EXPECT_NO_THROW(token.cancel());
    EXPECT_NO_THROW(token.cancel());

    EXPECT_TRUE(token.isCanceled());
    EXPECT_EQ(token.id(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"first sees canceled", "thrower", "last"}));
}

TEST(OperationTokenTest, OnCancelAfterCancelRunsAtOnceUnguardedAndKeepsNothing) {
    OperationToken token(0);
    token.cancel();
    int runs = 0;
    token.onCancel([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    token.cancel();
    EXPECT_EQ(runs, 1);

    EXPECT_THROW(token.onCancel([] { throw std::runtime_error("reaches the caller"); }), std::runtime_error);
}

TEST(OperationTokenTest, CallbackRegisteredDuringCancelRunsInsideOnCancel) {
    OperationToken token(0);
    std::vector<std::string> log;
    token.onCancel([&] {
        log.push_back("outer begins");
        token.onCancel([&] { log.push_back("nested"); });
        log.push_back("outer ends");
    });
    token.onCancel([&] { log.push_back("second"); });

    token.cancel();
    token.cancel();

    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "nested", "outer ends", "second"}));
}

TEST(OperationTokenTest, CallbackMayDropTheLastReferenceToItsToken) {
    auto token = std::make_shared<OperationToken>(0);
    OperationToken *raw = token.get();
    int laterRuns = 0;
    token->onCancel([&token] { token.reset(); });
    token->onCancel([&laterRuns] { ++laterRuns; });
    raw->cancel();
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(laterRuns, 1);
}

TEST(OperationTokenTest, ThrowIfCanceledThrowsTheFixedMessageOnlyOnceCanceled) {
    OperationToken token(3);
    EXPECT_NO_THROW(token.throwIfCanceled());
    token.cancel();
    try {
        token.throwIfCanceled();
        FAIL() << "a canceled token must throw";
    } catch (const std::exception &e) {
        EXPECT_NE(dynamic_cast<const OperationCanceledException *>(&e), nullptr);
        EXPECT_STREQ(e.what(), "Operation was canceled.");
    }
    EXPECT_STREQ(OperationCanceledException().what(), "Operation was canceled.");
}

TEST(LatestOperationTrackerTest, IssuesIncreasingIdsAndCancelsThePreviousToken) {
    LatestOperationTracker tracker;
    EXPECT_EQ(tracker.lastIssuedId(), 0);
    EXPECT_EQ(tracker.current(), nullptr);

    auto first = tracker.beginNext();
    EXPECT_EQ(first->id(), 1);
    EXPECT_TRUE(tracker.isCurrent(first));
    std::int64_t lastIssuedSeenByCleanup = -1;
    first->onCancel([&] { lastIssuedSeenByCleanup = tracker.lastIssuedId(); });

    auto second = tracker.beginNext();
    EXPECT_EQ(second->id(), 2);
    EXPECT_TRUE(first->isCanceled());
    EXPECT_EQ(lastIssuedSeenByCleanup, 1) << "the old token's clean-up runs before the new token exists";
    EXPECT_FALSE(tracker.isCurrent(first));
    EXPECT_TRUE(tracker.isCurrent(second));
    EXPECT_EQ(tracker.current(), second);

    tracker.cancelCurrent();
    EXPECT_TRUE(second->isCanceled());
    EXPECT_FALSE(tracker.isCurrent(second));
    EXPECT_EQ(tracker.current(), nullptr);
    EXPECT_EQ(tracker.lastIssuedId(), 2);
    tracker.cancelCurrent();

    auto third = tracker.beginNext();
    EXPECT_EQ(third->id(), 3);
    EXPECT_TRUE(tracker.isCurrent(third));
}

TEST(LatestOperationTrackerTest, IsCurrentComparesIdentityAndActivity) {
    struct Case {
        const char *name;
        std::function<std::shared_ptr<OperationToken>(LatestOperationTracker &)> pick;
        bool expected;
    };
    const Case cases[] = {
        {"the token just issued", [](auto &tracker) { return tracker.current(); }, true},
        {"a foreign token with the last issued id",
         [](auto &tracker) { return std::make_shared<OperationToken>(tracker.lastIssuedId()); }, false},
        {"the current token canceled directly",
         [](auto &tracker) {
             tracker.current()->cancel();
             return tracker.current();
         },
         false},
        {"no token", [](auto &) { return std::shared_ptr<OperationToken>(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LatestOperationTracker tracker;
        tracker.beginNext();
        tracker.beginNext();
        auto token = c.pick(tracker);
        EXPECT_EQ(tracker.isCurrent(token), c.expected);
        EXPECT_EQ(tracker.isCurrent(token.get()), c.expected);
    }
}

// A clean-up step that synchronously starts the next operation of the same concern (an aborted
// reply resuming a coroutine that retries) must not leave a live token the tracker cannot reach.
TEST(LatestOperationTrackerTest, TokenIssuedFromACleanupStepIsNotOrphaned) {
    struct Case {
        const char *name;
        bool throughBeginNext;
    };
    const Case cases[] = {{"beginNext", true}, {"cancelCurrent", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LatestOperationTracker tracker;
        std::shared_ptr<OperationToken> issuedInside;
        tracker.beginNext()->onCancel([&] { issuedInside = tracker.beginNext(); });

        std::shared_ptr<OperationToken> latest;
        if (c.throughBeginNext)
            latest = tracker.beginNext();
        else
            tracker.cancelCurrent();

        ASSERT_NE(issuedInside, nullptr);
        EXPECT_EQ(issuedInside->id(), 2);
        EXPECT_TRUE(issuedInside->isCanceled());
        if (c.throughBeginNext) {
            EXPECT_EQ(latest->id(), 3);
            EXPECT_TRUE(tracker.isCurrent(latest));
        } else {
            EXPECT_EQ(tracker.current(), nullptr);
        }
    }
}

} // namespace
} // namespace nimbral
