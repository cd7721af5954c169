#pragma once

#include "infrastructure/desktop/desktop_window_port.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace nimbral {

// The port over the window registered with DesktopWindowHost. Qt gives geometry in its own
// device-independent pixels; this port multiplies by the window's device pixel ratio on the way out
// and divides on the way in, so the delegate sees physical pixels and applies the scale once.
class QtDesktopWindowPort : public DesktopWindowPort {
public:
    QtDesktopWindowPort() = default;
    ~QtDesktopWindowPort() override;
    QtDesktopWindowPort(const QtDesktopWindowPort &) = delete;
    QtDesktopWindowPort &operator=(const QtDesktopWindowPort &) = delete;

    bool resolveWindow() override;
    bool isMaximized() const override;
    void showNormal() override;
    void showMaximized() override;
    std::optional<QRect> windowRect() const override;
    void setWindowRect(QRect rect) override;
    Qt::WindowFlags flags() const override;
    void setFlagsAndShow(Qt::WindowFlags flags) override;
    std::optional<QRect> workArea() const override;
    double scale() const override;
    std::optional<QPointF> cursorPosition() const override;
    SizeLimits sizeLimits() const override;
    void setSizeLimits(SizeLimits limits) override;
    bool startSystemMove(std::function<void()> finished) override;
    bool startSystemResize(Qt::Edges edges, std::function<void()> finished) override;
    void setGeometryListener(std::function<void()> changed) override;
    void activate() override;
    void setTitle(const QString &title) override;

private:
    bool _handOver(QWindow *window, bool taken, std::function<void()> finished);
    // Follows the geometry of `window`, the main window as last resolved.
    void _watchGeometry(QWindow *window);
    void _checkRelease();
    void _finish();

    // Watches for the release that the window system keeps to itself while it runs the drag.
    QPointer<QTimer> _releaseWatch;
    QPointer<QWindow> _dragWindow;
    std::function<void()> _finished;
    int _checksAfterRelease = 0;
    std::function<void()> _geometryChanged;
    QPointer<QWindow> _watchedWindow;
    QList<QMetaObject::Connection> _geometryConnections;
};

} // namespace nimbral
