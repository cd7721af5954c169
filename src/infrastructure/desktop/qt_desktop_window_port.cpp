#include "infrastructure/desktop/qt_desktop_window_port.h"

#include "infrastructure/desktop/desktop_pip_physical_geometry.h"
#include "infrastructure/desktop/desktop_window_host.h"

#include <QCursor>
#include <QScreen>
#include <QWindow>

namespace nimbral {

using Physical = DesktopPipPhysicalGeometry;

bool QtDesktopWindowPort::resolveWindow() {
    return DesktopWindowHost::mainWindow() != nullptr;
}

bool QtDesktopWindowPort::isMaximized() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    return window && window->windowStates().testFlag(Qt::WindowMaximized);
}

void QtDesktopWindowPort::showNormal() {
    if (QWindow *window = DesktopWindowHost::mainWindow()) window->showNormal();
}

void QtDesktopWindowPort::showMaximized() {
    if (QWindow *window = DesktopWindowHost::mainWindow()) window->showMaximized();
}

std::optional<QRect> QtDesktopWindowPort::windowRect() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return std::nullopt;
    return Physical::logicalToPhysical(QRectF(window->geometry()), window->devicePixelRatio());
}

void QtDesktopWindowPort::setWindowRect(QRect rect) {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return;
    const QRectF logical = Physical::physicalToLogical(QRectF(rect), window->devicePixelRatio());
    if (const std::optional<QRect> target = Physical::toIntegerRect(logical)) window->setGeometry(*target);
}

Qt::WindowFlags QtDesktopWindowPort::flags() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    return window ? window->flags() : Qt::WindowFlags();
}

void QtDesktopWindowPort::setFlagsAndShow(Qt::WindowFlags flags) {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return;
    window->setFlags(flags);
    // Some platforms apply new flags only when the window is shown again.
    window->show();
}

std::optional<QRect> QtDesktopWindowPort::workArea() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen) return std::nullopt;
    return Physical::logicalToPhysical(QRectF(screen->availableGeometry()), window->devicePixelRatio());
}

double QtDesktopWindowPort::scale() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    return window ? window->devicePixelRatio() : 0.0;
}

std::optional<QPointF> QtDesktopWindowPort::cursorPosition() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return std::nullopt;
    return QPointF(QCursor::pos(window->screen())) * window->devicePixelRatio();
}

void QtDesktopWindowPort::startSystemMove() {
    // Refused without a window manager or a pressed button; the drag then simply does not happen.
    if (QWindow *window = DesktopWindowHost::mainWindow()) window->startSystemMove();
}

void QtDesktopWindowPort::activate() {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return;
    window->raise();
    window->requestActivate();
}

void QtDesktopWindowPort::setTitle(const QString &title) {
    if (QWindow *window = DesktopWindowHost::mainWindow()) window->setTitle(title);
}

} // namespace nimbral
