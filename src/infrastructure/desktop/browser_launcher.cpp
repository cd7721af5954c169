/*
 * Hands a web address to the desktop's browser opener without blocking the thread. An address
 * passes the scheme check first, then goes to a child process whose start and exit are each
 * awaited with their own time limit. The process object has no parent and frees itself through its
 * signals, because it can outlive the coroutine.
 */
#include "infrastructure/desktop/browser_launcher.h"

#include <QCoroProcess>
#include <QDesktopServices>
#include <QProcess>
#include <chrono>

namespace nimbral {

namespace {

using namespace std::chrono_literals;

constexpr auto kLaunchWait = 10s;

} // namespace

bool isBrowserAddress(const QUrl &address) {
    return address.isValid() &&
           (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
}

QCoro::Task<bool> XdgBrowserLauncher::open(QUrl address) {
    if (!isBrowserAddress(address)) co_return false;
    // Some xdg-open back ends wait for the browser to exit: past the wait the process is left running and
    // deletes itself when it ends.
    auto *process = new QProcess();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // A process that fails to start never emits finished, so this case needs its own deletion.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) process->deleteLater();
    });
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({address.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto launch = qCoro(process);
    const bool started = co_await launch.start(QIODevice::ReadOnly, kLaunchWait);
    if (!started) co_return QDesktopServices::openUrl(address);
    const bool finished = co_await launch.waitForFinished(kLaunchWait);
    // Still running after the wait counts as opened.
    if (!finished) co_return true;
    // A crash or a non-zero exit code gives false; the desktop services are not tried then.
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace nimbral
