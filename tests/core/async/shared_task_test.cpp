#include "core/async/shared_task.h"

#include "support/run_task.h"
#include "support/trigger.h"

#include <gtest/gtest.h>

#include <QString>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace nimbral::async {
namespace {

using nimbral::testing::runTask;

using nimbral::testing::Trigger;

struct LoadFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A moved-from QString is empty, so a waiter that got a moved-out result shows up.
QCoro::Task<QString> loadIdentity(Trigger *trigger, int *runs, bool fail) {
    ++*runs;
    co_await trigger->wait();
    if (fail) throw LoadFailed("identity file unreadable");
    co_return QStringLiteral("device-identity");
}

struct Outcome {
    std::optional<QString> value;
    std::optional<QString> error;
};

QCoro::Task<> awaitShared(SharedTask<QString> shared, std::vector<Outcome> *outcomes) {
    try {
        QString value = co_await shared.wait();
        outcomes->push_back({value, std::nullopt});
    } catch (const LoadFailed &e) {
        outcomes->push_back({std::nullopt, QString::fromUtf8(e.what())});
    }
}

TEST(SharedTaskTest, EveryAwaiterGetsTheSameValueOrException) {
    struct Case {
        const char *name;
        bool fail;
        Outcome expected;
    };
    const Case cases[] = {
        {"value", false, {QStringLiteral("device-identity"), std::nullopt}},
        {"exception", true, {std::nullopt, QStringLiteral("identity file unreadable")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Trigger trigger;
        int runs = 0;
        SharedTask<QString> shared(loadIdentity(&trigger, &runs, c.fail));
        std::vector<Outcome> outcomes;
        awaitShared(shared, &outcomes);
        awaitShared(shared, &outcomes);
        EXPECT_TRUE(outcomes.empty());
        EXPECT_FALSE(shared.isFinished());

        trigger.fire();
        EXPECT_TRUE(shared.isFinished());
        awaitShared(shared, &outcomes); // arrives after the end

        ASSERT_EQ(outcomes.size(), 3u);
        for (const Outcome &outcome : outcomes) {
            EXPECT_EQ(outcome.value, c.expected.value);
            EXPECT_EQ(outcome.error, c.expected.error);
        }
        EXPECT_EQ(runs, 1);
    }
}

QCoro::Task<> finishAfterTrigger(Trigger *trigger) {
    co_await trigger->wait();
}

QCoro::Task<> awaitVoid(SharedTask<void> shared, std::vector<int> *order, int id) {
    co_await shared.wait();
    order->push_back(id);
}

TEST(SharedTaskTest, VoidTaskResumesWaitersInTheOrderTheyCame) {
    Trigger trigger;
    SharedTask<void> shared(finishAfterTrigger(&trigger));
    std::vector<int> order;
    for (int id = 0; id < 3; ++id)
        awaitVoid(shared, &order, id);
    trigger.fire();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(SharedTaskTest, EmptySharedTaskRefusesToWait) {
    SharedTask<int> empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_THROW(runTask(empty.wait()), std::logic_error);
}

} // namespace
} // namespace nimbral::async
