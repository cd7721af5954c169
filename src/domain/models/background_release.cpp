#include "domain/models/background_release.h"

#include <QThreadPool>

namespace nimbral::detail {

namespace {

// One thread, so one large document is freed at a time and the parse workers keep their pool.
struct ReleaseThread : QThreadPool {
    ReleaseThread() { setMaxThreadCount(1); }
};

Q_GLOBAL_STATIC(ReleaseThread, releaseThread)

} // namespace

void runOnReleaseThread(std::function<void()> job) {
    if (releaseThread.isDestroyed()) {
        job();
        return;
    }
    releaseThread->start(std::move(job));
}

} // namespace nimbral::detail

namespace nimbral {

void waitForBackgroundReleases() {
    if (!detail::releaseThread.isDestroyed()) detail::releaseThread->waitForDone();
}

} // namespace nimbral
