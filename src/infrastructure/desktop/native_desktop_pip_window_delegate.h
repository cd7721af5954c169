#pragma once

#include "infrastructure/desktop/desktop_pip_window_delegate.h"
#include "infrastructure/desktop/desktop_window_port.h"

#include <QRect>
#include <QString>
#include <Qt>
#include <functional>
#include <memory>

namespace nimbral {

// Picture-in-picture on the application's real main window, driven through a port. The window's
// bounds are physical pixels and the remembered bounds logical ones. Failures are swallowed: the
// asynchronous operations report them as false, the others do nothing.
class NativeDesktopPipWindowDelegate final : public DesktopPipWindowDelegate {
public:
    // The main window as it was before entry, given back on exit.
    struct SavedWindowState {
        QRect rect; // physical; its size within the saved limits
        Qt::WindowFlags flags;
        DesktopWindowPort::SizeLimits sizeLimits;
        bool wasMaximized = false;
    };

    // The port must outlive the delegate.
    explicit NativeDesktopPipWindowDelegate(DesktopWindowPort &port);
    ~NativeDesktopPipWindowDelegate() override;
    NativeDesktopPipWindowDelegate(const NativeDesktopPipWindowDelegate &) = delete;
    NativeDesktopPipWindowDelegate &operator=(const NativeDesktopPipWindowDelegate &) = delete;

    QCoro::Task<bool> enterPipWindow(std::optional<QRectF> preferredLogicalBounds = std::nullopt) override;
    QCoro::Task<bool> exitPipWindow(bool activateWindow) override;
    void startWindowDrag() override;
    void startWindowResize(int edge) override;
    void resizePipWindowByDelta(int edge, QPointF delta) override;
    void endWindowResize() override;
    void setSystemBoundsListener(std::function<void()> listener) override { _systemBounds = std::move(listener); }
    QCoro::Task<bool> stepPipWindowSize(bool larger) override;

    bool canMakePipSmaller() const override;
    bool canMakePipLarger() const override;
    // Physical pixels.
    std::optional<QRectF> currentPipWindowBounds() const override { return _currentBounds; }
    std::optional<QRectF> rememberedPipLogicalBounds() const override { return _rememberedLogicalBounds; }

    // Sets the main window's caption; nothing without a main window.
    void setWindowTitle(const QString &title);

private:
    bool _enter(std::optional<QRectF> preferredLogicalBounds);
    bool _exit(bool activateWindow);
    bool _step(bool larger);
    // Stores the port's scale unless it is unknown, and returns the scale in force.
    double _readScale();
    QRectF _workArea() const;
    void _placeAt(QRect physical, double scale);
    std::optional<QSizeF> _logicalCurrentSize() const;
    // The callback the port runs when a drag it handed to the window system is over.
    std::function<void()> _onSystemDragFinished();
    // Reads the window back after the window system moved or resized it, keeping its size within the limits.
    void _adoptSystemBounds();
    // A change the window system made on its own, after the delegate's last placement or read-back.
    void _onWindowGeometryChanged();

    DesktopWindowPort &_port;
    std::optional<SavedWindowState> _savedWindowState;
    bool _isPipActive = false;
    std::optional<QRectF> _currentBounds;
    std::optional<QRectF> _rememberedLogicalBounds;
    double _dpiScale = 1.0;
    std::optional<int> _resizeEdge;
    std::optional<QRectF> _resizeStartBounds;
    std::optional<QPointF> _resizeStartCursor;
    QPointF _resizeAccumulatedDelta;
    // True from a drag handed to the window system until the port reports its end.
    bool _systemDragRunning = false;
    std::optional<int> _systemResizeEdge;
    std::function<void()> _systemBounds;
    // Cleared when the delegate goes, so a late report from the port finds nobody.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace nimbral
