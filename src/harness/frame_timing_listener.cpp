#include "harness/frame_timing_listener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <atomic>

namespace nimbral {

// Shared with the render thread, which may still be inside a handler while the listener goes away.
struct FrameTimingListener::Stamps {
    QElapsedTimer clock;
    // Polishing runs on the GUI thread while the render thread waits, so the latest stamp belongs to the
    // frame that syncs next.
    std::atomic<qint64> polishStartUs{-1};
    FrameTiming current;
    QMutex mutex;
    QList<FrameTiming> pending;

    qint64 nowUs() const { return clock.nsecsElapsed() / 1000; }
};

FrameTimingListener::FrameTimingListener(QQuickWindow &window, FrameTimingBatchHandler onBatch)
    : m_window(&window), m_onBatch(std::move(onBatch)), m_stamps(std::make_shared<Stamps>()) {
    m_stamps->clock.start();
    // An update request is where the render loops polish, then sync, the next frame.
    window.installEventFilter(this);
    const std::shared_ptr<Stamps> stamps = m_stamps;
    m_connections.append(connect(
        &window, &QQuickWindow::afterSynchronizing, this,
        [stamps] {
            const qint64 polishStart = stamps->polishStartUs.exchange(-1);
            const qint64 now = stamps->nowUs();
            stamps->current.buildStartUs = polishStart >= 0 ? polishStart : now;
            stamps->current.buildEndUs = now;
        },
        Qt::DirectConnection));
    m_connections.append(connect(
        &window, &QQuickWindow::beforeRendering, this, [stamps] { stamps->current.rasterStartUs = stamps->nowUs(); },
        Qt::DirectConnection));
    const QPointer<FrameTimingListener> self(this);
    m_connections.append(connect(
        &window, &QQuickWindow::frameSwapped, this,
        [stamps, self] {
            stamps->current.rasterEndUs = stamps->nowUs();
            bool firstOfBatch = false;
            {
                const QMutexLocker lock(&stamps->mutex);
                firstOfBatch = stamps->pending.isEmpty();
                stamps->pending.append(stamps->current);
            }
            // One delivery per batch: the frames swapped before it runs join it.
            // The application object lives on the GUI thread; the listener may be gone by the time it runs.
            if (firstOfBatch)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self] {
                        if (self) self->_deliver();
                    },
                    Qt::QueuedConnection);
        },
        Qt::DirectConnection));
}

FrameTimingListener::~FrameTimingListener() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    if (m_window) m_window->removeEventFilter(this);
}

bool FrameTimingListener::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::UpdateRequest) m_stamps->polishStartUs = m_stamps->nowUs();
    return false;
}

void FrameTimingListener::_deliver() {
    QList<FrameTiming> batch;
    {
        const QMutexLocker lock(&m_stamps->mutex);
        batch.swap(m_stamps->pending);
    }
    if (!batch.isEmpty()) m_onBatch(batch);
}

} // namespace nimbral
