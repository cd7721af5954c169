#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>
#include <functional>
#include <optional>

namespace nimbral {

// The application's main window as the picture-in-picture delegate drives it. Rectangles, work areas
// and cursor positions are in physical pixels; `scale` is physical pixels per logical pixel. UI thread
// only. Every operation other than `resolveWindow` does nothing (or reads none) without a window.
class DesktopWindowPort {
public:
    virtual ~DesktopWindowPort() = default;

    // False when the application has no main window (none registered, or it was destroyed).
    virtual bool resolveWindow() = 0;

    virtual bool isMaximized() const = 0;
    virtual void showNormal() = 0;
    virtual void showMaximized() = 0;
    virtual std::optional<QRect> windowRect() const = 0;
    virtual void setWindowRect(QRect rect) = 0;
    virtual Qt::WindowFlags flags() const = 0;
    // Shows the window after the change, as the style changes of entry and exit must.
    virtual void setFlagsAndShow(Qt::WindowFlags flags) = 0;
    // The work area of the window's screen; none when the screen is unknown.
    virtual std::optional<QRect> workArea() const = 0;
    // 0 when unknown.
    virtual double scale() const = 0;
    virtual std::optional<QPointF> cursorPosition() const = 0;
    // The smallest and largest size the window system lets the user give the window.
    struct SizeLimits {
        QSize minimum;
        QSize maximum;
        bool operator==(const SizeLimits &) const = default;
    };
    virtual SizeLimits sizeLimits() const = 0;
    virtual void setSizeLimits(SizeLimits limits) = 0;
    // Hands the drag of the left button that is down to the window system, which then moves the window,
    // or resizes it from `edges`, until the button is released. False when the system did not take it
    // (no window manager, no button down). When it did, `finished` runs once after the release, with the
    // window's new rectangle readable.
    virtual bool startSystemMove(std::function<void()> finished) = 0;
    virtual bool startSystemResize(Qt::Edges edges, std::function<void()> finished) = 0;
    // `changed` runs after every change of the window's position or size, whatever made it; empty stops it.
    virtual void setGeometryListener(std::function<void()> changed) = 0;
    // Brings the window to the foreground.
    virtual void activate() = 0;
    virtual void setTitle(const QString &title) = 0;
};

} // namespace nimbral
