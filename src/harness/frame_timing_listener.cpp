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
    // GUI thread only; emptied when the listener goes.
    FrameTimingBatchHandler onBatch;

    qint64 nowUs() const { return clock.nsecsElapsed() / 1000; }
    void deliver() {
        QList<FrameTiming> batch;
        {
            const QMutexLocker lock(&mutex);
            batch.swap(pending);
        }
        if (onBatch && !batch.isEmpty()) onBatch(batch);
    }
};

FrameTimingListener::FrameTimingListener(QQuickWindow &window, FrameTimingBatchHandler onBatch)
    : m_window(&window), m_stamps(std::make_shared<Stamps>()) {
    m_stamps->onBatch = std::move(onBatch);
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
    m_connections.append(connect(
        &window, &QQuickWindow::frameSwapped, this,
        [stamps] {
            stamps->current.rasterEndUs = stamps->nowUs();
            bool firstOfBatch = false;
            {
                const QMutexLocker lock(&stamps->mutex);
                firstOfBatch = stamps->pending.isEmpty();
                stamps->pending.append(stamps->current);
            }
            // One delivery per batch, which the frames swapped before it runs join; posted to the application
            // object, which lives on the GUI thread and outlives the listener.
            if (firstOfBatch)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [stamps] { stamps->deliver(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection));
}

FrameTimingListener::~FrameTimingListener() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    if (m_window) m_window->removeEventFilter(this);
    m_stamps->onBatch = nullptr;
}

bool FrameTimingListener::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::UpdateRequest) m_stamps->polishStartUs = m_stamps->nowUs();
    return false;
}

} // namespace nimbral
