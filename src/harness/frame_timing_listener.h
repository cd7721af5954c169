#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <memory>

namespace nimbral {

// One frame of the window, in microseconds since the listener started: build runs from the start of
// polishing to the end of the scene graph's sync, raster from the start of rendering to the swap.
struct FrameTiming {
    qint64 buildStartUs = 0;
    qint64 buildEndUs = 0;
    qint64 rasterStartUs = 0;
    qint64 rasterEndUs = 0;
};

using FrameTimingBatchHandler = std::function<void(const QList<FrameTiming> &)>;

// Stamps every frame of a window and hands the frames to `onBatch` on the GUI thread a few at a time.
// The stamps are taken where the window's per-frame signals arrive (the render thread for most), so
// nothing there waits for the GUI thread. Destroying the listener stops the stamps and the batches.
class FrameTimingListener : public QObject {
public:
    FrameTimingListener(QQuickWindow &window, FrameTimingBatchHandler onBatch);
    ~FrameTimingListener() override;

private:
    struct Stamps;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QQuickWindow> m_window;
    std::shared_ptr<Stamps> m_stamps;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace nimbral
