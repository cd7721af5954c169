#include "core/async/fifo_semaphore.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

namespace nimbral::async {
namespace {

using nimbral::testing::spinUntil;

QCoro::Task<> acquireAndRecord(FifoSemaphore *semaphore, int id, std::vector<int> *entered) {
    co_await semaphore->acquire();
    entered->push_back(id);
}

TEST(FifoSemaphoreTest, HandsPermitsToWaitersInArrivalOrder) {
    FifoSemaphore semaphore(3);
    std::vector<int> entered;
    for (int id = 0; id < 6; ++id)
        acquireAndRecord(&semaphore, id, &entered);

    EXPECT_EQ(entered, (std::vector<int>{0, 1, 2})) << "free permits are taken without suspending";
    EXPECT_EQ(semaphore.available(), 0);
    EXPECT_EQ(semaphore.waiting(), 3);

    for (int next = 3; next < 6; ++next) {
        SCOPED_TRACE(next);
        semaphore.release();
        ASSERT_TRUE(spinUntil([&] { return entered.size() == static_cast<std::size_t>(next + 1); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(entered.back(), next);
        EXPECT_EQ(entered.size(), static_cast<std::size_t>(next + 1)) << "one release admits one waiter";
        EXPECT_EQ(semaphore.available(), 0);
    }
    EXPECT_EQ(semaphore.waiting(), 0);

    for (int i = 0; i < 6; ++i)
        semaphore.release();
    EXPECT_EQ(semaphore.available(), 6);
}

TEST(FifoSemaphoreTest, ReleasedPermitGoesToTheFirstWaiterNotToALaterArrival) {
    FifoSemaphore semaphore(1);
    std::vector<int> entered;
    acquireAndRecord(&semaphore, 1, &entered);
    acquireAndRecord(&semaphore, 2, &entered);

    semaphore.release();
    // Waiter 2 resumes from the event loop; an acquire arriving before that must queue behind it.
    acquireAndRecord(&semaphore, 3, &entered);
    EXPECT_EQ(entered, (std::vector<int>{1}));
    EXPECT_EQ(semaphore.available(), 0);
    EXPECT_EQ(semaphore.waiting(), 1);

    ASSERT_TRUE(spinUntil([&] { return entered.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(entered, (std::vector<int>{1, 2}));

    semaphore.release();
    ASSERT_TRUE(spinUntil([&] { return entered.size() == 3; }));
    EXPECT_EQ(entered, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(semaphore.available(), 0);
}

TEST(FifoSemaphoreTest, ZeroPermitsQueueUntilRelease) {
    FifoSemaphore semaphore(0);
    std::vector<int> entered;
    acquireAndRecord(&semaphore, 1, &entered);
    EXPECT_TRUE(entered.empty());
    semaphore.release();
    EXPECT_TRUE(spinUntil([&] { return entered.size() == 1; }));

    EXPECT_THROW(FifoSemaphore(-1), std::invalid_argument);
}

} // namespace
} // namespace nimbral::async
