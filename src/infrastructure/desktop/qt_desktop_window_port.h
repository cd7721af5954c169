#pragma once

#include "infrastructure/desktop/desktop_window_port.h"

namespace nimbral {

// The port over the window registered with DesktopWindowHost. Qt gives geometry in its own
// device-independent pixels; this port multiplies by the window's device pixel ratio on the way out
// and divides on the way in, so the delegate sees physical pixels and applies the scale once.
class QtDesktopWindowPort : public DesktopWindowPort {
public:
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
    void startSystemMove() override;
    void activate() override;
    void setTitle(const QString &title) override;
};

} // namespace nimbral
