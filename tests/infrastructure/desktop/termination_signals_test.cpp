#include "infrastructure/desktop/termination_signals.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace nimbral {
namespace {

// Without it, these signals end the test program; with it, they arrive as a Qt signal once the loop runs, and its
// end puts the earlier handling back.
TEST(TerminationSignalsTest, TermAndIntArriveOnTheUiThreadAndTheEarlierHandlingComesBack) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals terminations;
        ASSERT_TRUE(terminations.isActive());
        std::vector<int> received;
        QObject::connect(&terminations, &TerminationSignals::received, [&received](int number) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            received.push_back(number);
        });
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_TRUE(received.empty()) << "nothing runs inside the handler";
        ASSERT_TRUE(testing::spinUntil([&] { return received.size() == 2; }));
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace nimbral
