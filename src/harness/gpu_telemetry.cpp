/*
 * Runs a command-line GPU query as a child process and turns its output into one line of text,
 * leaving the event loop free while the query runs. The coroutine suspends on an awaiter that two
 * events can wake, the end of the process or a timer; after waking it looks at the process state
 * to learn which came first.
 */
#include "harness/gpu_telemetry.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>

namespace nimbral {

namespace {

// Waits until the process is no longer running (a start that fails included) or the limit passes. The
// waiter resumes in a later turn of the event loop, never inside the process's own signal. Copies share
// one wait.
class ProcessEndAwaiter {
public:
    ProcessEndAwaiter(QProcess &process, std::chrono::milliseconds limit)
        : m_wait(std::make_shared<Wait>(process, limit)) {}

    // A start that failed at once leaves the process not running, so the coroutine goes on without
    // suspending; no later state change would come to wake it.
    bool await_ready() const { return m_wait->process.state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiter) {
        Wait *wait = m_wait.get();
        wait->waiter = waiter;
        wait->stateChange =
            QObject::connect(&wait->process, &QProcess::stateChanged, [wait](QProcess::ProcessState state) {
                if (state == QProcess::NotRunning) wait->resume();
            });
        QObject::connect(&wait->timer, &QTimer::timeout, [wait] { wait->resume(); });
        wait->timer.start(wait->limit);
    }
    void await_resume() const noexcept {}

private:
    struct Wait {
        Wait(QProcess &process, std::chrono::milliseconds limit) : process(process), limit(limit) {
            timer.setSingleShot(true);
        }
        // The state connection has no receiver object to end it and its lambda holds a bare
        // pointer to this object, so it must be cut here in case the process lives longer.
        ~Wait() { QObject::disconnect(stateChange); }
        // Both wake sources are disarmed before the resume is queued, so the handle is resumed
        // once. The queued call carries its own copy of the handle and does not need this object.
        void resume() {
            QObject::disconnect(stateChange);
            timer.stop();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle = waiter] { handle.resume(); }, Qt::QueuedConnection);
        }

        QProcess &process;
        std::chrono::milliseconds limit;
        QTimer timer;
        QMetaObject::Connection stateChange;
        std::coroutine_handle<> waiter;
    };

    std::shared_ptr<Wait> m_wait;
};

} // namespace

const QString GpuTelemetry::unavailable = QStringLiteral("unavailable");

QString GpuTelemetry::describe(int exitCode, const QByteArray &standardOutput) {
    if (exitCode != 0) return unavailable;
    const QString output = QString::fromUtf8(standardOutput).trimmed();
    // For example "37, 12, 5, 2048" becomes "GPU=37% MemCtrl=12% NVDEC=5% VRAM=2048MB"; fields
    // after the fourth are dropped.
    const QStringList fields = output.split(QLatin1Char(','));
    if (fields.size() < 4) return output;
    return QStringLiteral("GPU=") + fields[0].trimmed() + QStringLiteral("% MemCtrl=") + fields[1].trimmed() +
           QStringLiteral("% NVDEC=") + fields[2].trimmed() + QStringLiteral("% VRAM=") + fields[3].trimmed() +
           QStringLiteral("MB");
}

QCoro::Task<QString> GpuTelemetry::sample(QString program) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(
        {QStringLiteral("--query-gpu=utilization.gpu,utilization.memory,utilization.decoder,memory.used"),
         QStringLiteral("--format=csv,noheader,nounits")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    ProcessEndAwaiter end(process, timeLimit);
    co_await end;
    // Still running here means the timer won. After the kill, waitForFinished blocks this thread
    // so that the child can end before the process object is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        co_return unavailable;
    }
    // An exit code has a meaning only after a normal exit, so these cases are sorted out before
    // describe sees it.
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit)
        co_return unavailable;
    co_return describe(process.exitCode(), process.readAllStandardOutput());
}

} // namespace nimbral
