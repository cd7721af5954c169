#include "core/async/run_detached.h"

#include "core/async/operation_token.h"
#include "core/security/url_sanitizer.h"

#include <gtest/gtest.h>

#include "support/trigger.h"

#include <QString>
#include <QtGlobal>
#include <coroutine>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace nimbral::async {
namespace {

using nimbral::testing::Trigger;

enum class Ending { normally, canceled, stdException, otherThrow };

QCoro::Task<> endAfterTrigger(Trigger *trigger, Ending ending) {
    co_await trigger->wait();
    switch (ending) {
    case Ending::normally: co_return;
    case Ending::canceled: throw OperationCanceledException();
    case Ending::stdException: throw std::runtime_error("catalogue import failed");
    case Ending::otherThrow: throw 42;
    }
}

TEST(RunDetachedTest, ReportsFailuresButNotCancellation) {
    struct Case {
        const char *name;
        Ending ending;
        std::optional<QString> report;
    };
    const Case cases[] = {
        {"finishes", Ending::normally, std::nullopt},
        {"canceled", Ending::canceled, std::nullopt},
        {"std exception", Ending::stdException, QStringLiteral("catalogue import failed")},
        {"non-standard throw", Ending::otherThrow, QStringLiteral("unknown exception")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = runningDetachedTasks();
        Trigger trigger;
        std::vector<QString> reports;
        runDetached(endAfterTrigger(&trigger, c.ending), [&reports](QString message) { reports.push_back(message); });
        EXPECT_EQ(runningDetachedTasks(), before + 1);

        trigger.fire();
        EXPECT_EQ(runningDetachedTasks(), before);
        if (c.report)
            EXPECT_EQ(reports, std::vector<QString>{*c.report});
        else
            EXPECT_TRUE(reports.empty());
    }
}

QtMessageHandler previousHandler = nullptr;
std::vector<QString> *capturedWarnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtWarningMsg && capturedWarnings) capturedWarnings->push_back(message);
}

TEST(RunDetachedTest, FailureStillSurfacesWhenTheReporterIsMissingOrThrows) {
    struct Case {
        const char *name;
        FailureReporter reporter;
    };
    const Case cases[] = {
        {"no reporter", FailureReporter()},
        {"reporter throws", [](QString) { throw std::runtime_error("log file gone"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> warnings;
        capturedWarnings = &warnings;
        previousHandler = qInstallMessageHandler(captureWarnings);
        Trigger trigger;
        runDetached(endAfterTrigger(&trigger, Ending::stdException), c.reporter);
        EXPECT_NO_THROW(trigger.fire());
        qInstallMessageHandler(previousHandler);
        capturedWarnings = nullptr;

        bool mentioned = false;
        for (const QString &warning : warnings)
            mentioned = mentioned || warning.contains("catalogue import failed");
        EXPECT_TRUE(mentioned);
    }
}

QCoro::Task<> failAtOnceWith(std::string what) {
    throw std::runtime_error(what);
    co_return;
}

// What the fallback writes to stderr, captured through Qt's message handler.
std::vector<QString> fallbackWarnings(const std::function<void()> &run) {
    std::vector<QString> warnings;
    capturedWarnings = &warnings;
    previousHandler = qInstallMessageHandler(captureWarnings);
    run();
    qInstallMessageHandler(previousHandler);
    capturedWarnings = nullptr;
    return warnings;
}

TEST(RunDetachedTest, TheFallbackWritesNoSecretAndNoLineOfItsOwn) {
    const std::string secret = "Vw3-detached-secret";
    UrlSanitizer::registerSensitiveValues({QString::fromStdString(secret)});
    const std::string failure = "login as " + secret + " to http://bob:pw7@tv.example/get.php?password=pw8 failed" +
                                "\n[2026-10-28T14:05:09.123] [INFO] [XtreamClient] Signed in";
    const QString shown = "login as <redacted> to http://<redacted>@tv.example/get.php?password=<redacted> failed"
                          "\\n[2026-10-28T14:05:09.123] [INFO] [XtreamClient] Signed in";
    struct Case {
        const char *name;
        FailureReporter reporter;
        QStringList expected;
    };
    const Case cases[] = {
        {"no reporter", FailureReporter(), {"Detached task failed: " + shown}},
        {"the reporter throws the same text",
         [failure](QString) { throw std::runtime_error(failure); },
         {"Reporting a detached task failure failed: " + shown, "Detached task failed: " + shown}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QString> warnings =
            fallbackWarnings([&] { runDetached(failAtOnceWith(failure), c.reporter); });
        EXPECT_EQ(QStringList(warnings.begin(), warnings.end()), c.expected);
    }
}

TEST(RunDetachedTest, TheFallbackOffTheUiThreadWithholdsTheText) {
    const std::string secret = "Hq5-worker-secret";
    UrlSanitizer::registerSensitiveValues({QString::fromStdString(secret)});
    const std::vector<QString> warnings = fallbackWarnings([&] {
        std::thread worker([&] { runDetached(failAtOnceWith("failed for " + secret), FailureReporter()); });
        worker.join();
    });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front(), "Detached task failed: (text withheld: the task ended off the UI thread)");
}

TEST(RunDetachedTest, TaskThatFailsBeforeSuspendingIsReportedAtOnce) {
    auto failAtOnce = []() -> QCoro::Task<> {
        throw std::runtime_error("initialize failed");
        co_return;
    };
    std::vector<QString> reports;
    const std::size_t before = runningDetachedTasks();
    runDetached(failAtOnce(), [&reports](QString message) { reports.push_back(message); });
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("initialize failed")});
    EXPECT_EQ(runningDetachedTasks(), before);
}

} // namespace
} // namespace nimbral::async
