#pragma once

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

namespace nimbral {

// The picture-in-picture window: the application's main window made small, borderless and always on
// top, and given back its normal state on exit. UI thread only. The asynchronous operations never
// throw, and each one changes its state and the remembered bounds before it could first suspend, so a
// caller that starts a step without awaiting it reads the new bounds at once.
class DesktopPipWindowDelegate {
public:
    virtual ~DesktopPipWindowDelegate() = default;

    // Places the window at `preferredLogicalBounds`, else at the bounds remembered in this run, else at
    // the default size in the bottom-right corner of the work area; true when it was placed.
    virtual QCoro::Task<bool> enterPipWindow(std::optional<QRectF> preferredLogicalBounds = std::nullopt) = 0;
    // Remembers the last bounds and restores the main window; true when it was restored.
    virtual QCoro::Task<bool> exitPipWindow(bool activateWindow) = 0;
    // Hands the mouse press under way to the system, which moves the window.
    virtual void startWindowDrag() = 0;
    // `edge` is a hit-test code (DesktopPipWindowGeometry::hitLeft ... hitBottomRight). With the button
    // down on a window manager that can, the window system runs the resize to the release, within the
    // size limits; otherwise the deltas below drive it.
    virtual void startWindowResize(int edge) = 0;
    // `delta` is the pointer movement in logical pixels since the previous call; ignored while the window
    // system runs the resize.
    virtual void resizePipWindowByDelta(int edge, QPointF delta) = 0;
    virtual void endWindowResize() = 0;
    // Runs when the window system has moved or resized the window of its own accord, with the bounds already
    // read back: after a drag it ran, and after any later change it makes while picture-in-picture is on.
    virtual void setSystemBoundsListener(std::function<void()> listener) = 0;
    // Keeps the bottom-right corner where the work area allows; false when nothing changed.
    virtual QCoro::Task<bool> stepPipWindowSize(bool larger) = 0;

    virtual bool canMakePipSmaller() const = 0;
    virtual bool canMakePipLarger() const = 0;
    // The window as last placed, in the delegate's own pixels; none while picture-in-picture is off.
    virtual std::optional<QRectF> currentPipWindowBounds() const = 0;
    // The last bounds in logical pixels; kept after exit for the rest of the run.
    virtual std::optional<QRectF> rememberedPipLogicalBounds() const = 0;
};

} // namespace nimbral
