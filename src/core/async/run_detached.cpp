#include "core/async/run_detached.h"

#include "core/async/operation_token.h"
#include "core/logging/safe_logger.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <exception>
#include <utility>

namespace nimbral::async {

namespace {

std::size_t runningCount = 0;

// Counted for the whole life of the frame, whichever way the task ends.
class RunningGuard {
public:
    RunningGuard() { ++runningCount; }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;
    ~RunningGuard() { --runningCount; }
};

// stderr is one more place a failure's text is read, so it gets what a log entry gets: redaction, and one
// line. Redaction reads the registry of secrets, which belongs to the UI thread; a task that ends on another
// thread (none should) has its text withheld rather than shown unredacted.
QString printable(const QString &text) {
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        return QStringLiteral("(text withheld: the task ended off the UI thread)");
    return SafeLogger::sanitizeLine(text);
}

void deliverFailure(const FailureReporter &reportFailure, const QString &message) {
    if (reportFailure) {
        try {
            reportFailure(message);
            return;
        } catch (const std::exception &e) {
            qWarning("Reporting a detached task failure failed: %s",
                     qUtf8Printable(printable(QString::fromUtf8(e.what()))));
        } catch (...) {
            qWarning("Reporting a detached task failure failed: unknown exception");
        }
    }
    qWarning("Detached task failed: %s", qUtf8Printable(printable(message)));
}

QCoro::Task<> awaitReporting(QCoro::Task<> task, FailureReporter reportFailure) {
    RunningGuard running;
    QString failure;
    try {
        co_await task;
        co_return;
    } catch (const OperationCanceledException &) {
        co_return;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown exception");
    }
    deliverFailure(reportFailure, failure);
}

} // namespace

void runDetached(QCoro::Task<> task, FailureReporter reportFailure) {
    // The returned task is dropped on purpose: QCoro frees a frame that outlives its Task when it ends.
    awaitReporting(std::move(task), std::move(reportFailure));
}

std::size_t runningDetachedTasks() {
    return runningCount;
}

} // namespace nimbral::async
