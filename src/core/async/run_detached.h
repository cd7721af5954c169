#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstddef>
#include <functional>

namespace nimbral::async {

// Receives the text of a failure of a detached task (the exception's what(), or
// "unknown exception"). The caller adds its own context and logs it.
using FailureReporter = std::function<void(QString)>;

// Lets `task` run to its end without an awaiter. OperationCanceledException ends it quietly;
// any other exception goes to `reportFailure` (to qWarning when it is empty or throws itself).
// Every task started without being awaited goes through here, so no exception is lost.
void runDetached(QCoro::Task<> task, FailureReporter reportFailure);

// `task` with its result dropped, so that runDetached can take it.
template <typename T> QCoro::Task<> discardResult(QCoro::Task<T> task) {
    co_await task;
}

// Detached tasks that have not finished yet; tests wait for zero before tearing objects down.
std::size_t runningDetachedTasks();

} // namespace nimbral::async
