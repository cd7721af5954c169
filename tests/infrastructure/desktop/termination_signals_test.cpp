#include "infrastructure/desktop/termination_signals.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace nimbral {
namespace {

// Without it, these signals end the test program; with it, each arrives as a Qt signal once the loop runs, and its
// end puts the earlier handling back.
TEST(TerminationSignalsTest, TermAndIntArriveOnTheUiThreadAndTheEarlierHandlingComesBack) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        struct sigaction before {};
        ASSERT_EQ(::sigaction(signalNumber, nullptr, &before), 0);
        {
            TerminationSignals terminations;
            ASSERT_TRUE(terminations.isActive());
            std::vector<int> received;
            QObject::connect(&terminations, &TerminationSignals::received, [&received](int number) {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                received.push_back(number);
            });
            ASSERT_EQ(::raise(signalNumber), 0);
            EXPECT_TRUE(received.empty()) << "nothing runs inside the handler";
            ASSERT_TRUE(testing::spinUntil([&] { return !received.empty(); }));
            EXPECT_EQ(received, std::vector<int>{signalNumber});
        }
        struct sigaction after {};
        ASSERT_EQ(::sigaction(signalNumber, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

// The user insisting: a second signal, of either kind, ends the process by that signal without the UI thread's
// help, which here never gets to read the first.
TEST(TerminationSignalsTest, ASecondSignalEndsTheProcessAtOnceByItsOwnDefaultAction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int first;
        int second;
    };
    for (const Case c : {Case{SIGTERM, SIGINT}, Case{SIGINT, SIGINT}, Case{SIGINT, SIGTERM}}) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        EXPECT_EXIT(
            {
                TerminationSignals terminations;
                ::raise(c.first);
                ::raise(c.second);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(c.second), "");
    }
}

} // namespace
} // namespace nimbral
