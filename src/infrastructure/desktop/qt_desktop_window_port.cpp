#include "infrastructure/desktop/qt_desktop_window_port.h"

#include "infrastructure/desktop/desktop_pip_physical_geometry.h"
#include "infrastructure/desktop/desktop_window_host.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nimbral {

using Physical = DesktopPipPhysicalGeometry;

namespace {

constexpr int kReleaseWatchIntervalMs = 16;
// How many checks after the release wait for Qt to catch up with the window manager's last change.
constexpr int kCatchUpChecks = 60;
// Qt's largest window size, which stands for "no limit".
constexpr int kNoSizeLimit = (1 << 24) - 1;

// Qt's "no limit" stays itself; every other size is scaled.
QSize scaledLimit(QSize size, double factor) {
    const auto scale = [factor](int value) {
        if (value >= kNoSizeLimit) return kNoSizeLimit;
        return static_cast<int>(std::lround(std::min<double>(value * factor, kNoSizeLimit)));
    };
    return QSize(scale(size.width()), scale(size.height()));
}

// True while the X server reports the left button down; off X11, Qt's own view of the buttons.
bool leftButtonHeld(const QWindow &window) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    xcb_connection_t *connection = x11->connection();
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection, static_cast<xcb_window_t>(window.winId()));
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(connection, cookie, nullptr);
    if (!reply) return false;
    const bool held = (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
    std::free(reply);
    return held;
}

// True once Qt has taken in the window manager's last change of the window, or off X11.
bool qtHasServerGeometry(const QWindow &window) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return true;
    xcb_connection_t *connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t *size = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!size) return true;
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, size->root, 0, 0), nullptr);
    bool same = true;
    if (origin) {
        const QRect server(origin->dst_x, origin->dst_y, size->width, size->height);
        same = Physical::logicalToPhysical(QRectF(window.geometry()), window.devicePixelRatio()) == server;
    }
    std::free(origin);
    std::free(size);
    return same;
}

// The window system kept the release of the press that started its drag, so every item and handler that
// took the press would wait for it for ever (and a drag handler would start a move on the next hover).
// Each pointing device whose point is still grabbed gets its release.
void endOpenPresses(QWindow &window) {
    const QPointF global = QCursor::pos(window.screen());
    const QPointF local = window.mapFromGlobal(global);
    for (const QInputDevice *device : QInputDevice::devices()) {
        const auto *pointer = qobject_cast<const QPointingDevice *>(device);
        if (!pointer || (pointer->type() != QInputDevice::DeviceType::Mouse &&
                         pointer->type() != QInputDevice::DeviceType::TouchPad))
            continue;
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            QGuiApplication::keyboardModifiers(), pointer);
        const QEventPoint &point = release.point(0);
        if (!release.exclusiveGrabber(point) && release.passiveGrabbers(point).isEmpty()) continue;
        QCoreApplication::sendEvent(&window, &release);
    }
}

} // namespace

QtDesktopWindowPort::~QtDesktopWindowPort() {
    _watchGeometry(nullptr);
    delete _releaseWatch.data();
}

bool QtDesktopWindowPort::resolveWindow() {
    QWindow *window = DesktopWindowHost::mainWindow();
    _watchGeometry(window);
    return window != nullptr;
}

void QtDesktopWindowPort::setGeometryListener(std::function<void()> changed) {
    _geometryChanged = std::move(changed);
    _watchGeometry(DesktopWindowHost::mainWindow());
}

void QtDesktopWindowPort::_watchGeometry(QWindow *window) {
    if (window == _watchedWindow && !_geometryConnections.isEmpty()) return;
    for (const QMetaObject::Connection &connection : std::as_const(_geometryConnections))
        QObject::disconnect(connection);
    _geometryConnections.clear();
    _watchedWindow = window;
    if (!window) return;
    // Qt stores the whole new rectangle before it signals any of its parts.
    const auto report = [this] {
        if (const std::function<void()> changed = _geometryChanged) changed();
    };
    for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        _geometryConnections.append(QObject::connect(window, signal, window, report));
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

DesktopWindowPort::SizeLimits QtDesktopWindowPort::sizeLimits() const {
    const QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return {};
    const double ratio = window->devicePixelRatio();
    return {scaledLimit(window->minimumSize(), ratio), scaledLimit(window->maximumSize(), ratio)};
}

void QtDesktopWindowPort::setSizeLimits(SizeLimits limits) {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window) return;
    const double ratio = window->devicePixelRatio();
    const double inverse = ratio > 0 ? 1.0 / ratio : 1.0;
    window->setMinimumSize(scaledLimit(limits.minimum, inverse));
    window->setMaximumSize(scaledLimit(limits.maximum, inverse));
}

bool QtDesktopWindowPort::startSystemMove(std::function<void()> finished) {
    QWindow *window = DesktopWindowHost::mainWindow();
    // Without the button down the window manager would run the move until the next click.
    if (!window || !leftButtonHeld(*window)) return false;
    return _handOver(window, window->startSystemMove(), std::move(finished));
}

bool QtDesktopWindowPort::startSystemResize(Qt::Edges edges, std::function<void()> finished) {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window || edges == Qt::Edges() || !leftButtonHeld(*window)) return false;
    return _handOver(window, window->startSystemResize(edges), std::move(finished));
}

bool QtDesktopWindowPort::_handOver(QWindow *window, bool taken, std::function<void()> finished) {
    if (!taken) return false;
    if (_finished) _finish();
    _dragWindow = window;
    _finished = std::move(finished);
    _checksAfterRelease = 0;
    // The window manager holds the pointer until the release, which reaches neither Qt nor this window; the
    // button state is read from the server instead.
    if (!_releaseWatch) {
        _releaseWatch = new QTimer(window);
        _releaseWatch->setInterval(kReleaseWatchIntervalMs);
        QObject::connect(_releaseWatch, &QTimer::timeout, _releaseWatch, [this] { _checkRelease(); });
    }
    _releaseWatch->start();
    return true;
}

void QtDesktopWindowPort::_checkRelease() {
    if (_dragWindow && leftButtonHeld(*_dragWindow)) return;
    // The window manager's last configure may still be on its way: the bounds read next must be its.
    if (_dragWindow && ++_checksAfterRelease < kCatchUpChecks && !qtHasServerGeometry(*_dragWindow)) return;
    _finish();
}

void QtDesktopWindowPort::_finish() {
    if (_releaseWatch) _releaseWatch->stop();
    const std::function<void()> finished = std::exchange(_finished, {});
    const QPointer<QWindow> window = std::exchange(_dragWindow, nullptr);
    if (finished) finished();
    if (window) endOpenPresses(*window);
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
