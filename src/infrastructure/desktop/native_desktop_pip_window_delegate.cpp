#include "infrastructure/desktop/native_desktop_pip_window_delegate.h"

#include "infrastructure/desktop/desktop_pip_physical_geometry.h"
#include "infrastructure/desktop/desktop_pip_window_geometry.h"

#include <cmath>

namespace nimbral {

using Physical = DesktopPipPhysicalGeometry;
using Geometry = DesktopPipWindowGeometry;

namespace {

constexpr Qt::WindowFlags pipFlagsBits = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

Qt::Edges systemEdgesOf(int edge) {
    Qt::Edges edges;
    if (Geometry::edgeMovesLeft(edge)) edges |= Qt::LeftEdge;
    if (Geometry::edgeMovesRight(edge)) edges |= Qt::RightEdge;
    if (Geometry::edgeMovesTop(edge)) edges |= Qt::TopEdge;
    if (Geometry::edgeMovesBottom(edge)) edges |= Qt::BottomEdge;
    return edges;
}

QSize physicalSize(QSizeF logical, double scale) {
    return QSize(static_cast<int>(std::lround(logical.width() * scale)),
                 static_cast<int>(std::lround(logical.height() * scale)));
}

} // namespace

NativeDesktopPipWindowDelegate::NativeDesktopPipWindowDelegate(DesktopWindowPort &port) : _port(port) {
    _port.setGeometryListener([this] { _onWindowGeometryChanged(); });
}

NativeDesktopPipWindowDelegate::~NativeDesktopPipWindowDelegate() {
    _port.setGeometryListener({});
}

// The coroutines only wrap synchronous bodies: nothing in them waits, so state and remembered bounds
// are final when the call returns, before any caller could resume.
QCoro::Task<bool> NativeDesktopPipWindowDelegate::enterPipWindow(std::optional<QRectF> preferredLogicalBounds) {
    co_return _enter(preferredLogicalBounds);
}

QCoro::Task<bool> NativeDesktopPipWindowDelegate::exitPipWindow(bool activateWindow) {
    co_return _exit(activateWindow);
}

QCoro::Task<bool> NativeDesktopPipWindowDelegate::stepPipWindowSize(bool larger) {
    co_return _step(larger);
}

bool NativeDesktopPipWindowDelegate::_enter(std::optional<QRectF> preferredLogicalBounds) {
    if (!_port.resolveWindow()) return false;

    // A second entry re-places the window and keeps the record of the first.
    if (!_isPipActive) {
        const bool maximized = _port.isMaximized();
        // Restored first, so the rectangle read next is the normal one.
        if (maximized) _port.showNormal();
        const QRect rect = _port.windowRect().value_or(QRect());
        _savedWindowState =
            SavedWindowState{Physical::savedWindowRect(rect), _port.flags(), _port.sizeLimits(), maximized};
    }

    _dpiScale = Physical::effectiveScale(_port.scale());
    const std::optional<QRectF> reuse = preferredLogicalBounds ? preferredLogicalBounds : _rememberedLogicalBounds;
    const std::optional<QRect> placed = Physical::entryPlacement(reuse, _workArea(), _dpiScale);
    if (!placed) return false;

    _port.setFlagsAndShow(_port.flags() | pipFlagsBits);
    // The window manager keeps its own resize within these.
    _port.setSizeLimits(
        {physicalSize(Geometry::minimumSize, _dpiScale), physicalSize(Geometry::maximumSize, _dpiScale)});
    _port.setWindowRect(*placed);
    _isPipActive = true;
    endWindowResize();
    _placeAt(*placed, _dpiScale);
    return true;
}

bool NativeDesktopPipWindowDelegate::_exit(bool activateWindow) {
    if (!_port.resolveWindow()) {
        _isPipActive = false;
        _currentBounds.reset();
        return false;
    }

    if (_isPipActive) {
        const std::optional<QRect> rect = _port.windowRect();
        if (rect && rect->width() >= Physical::smallestRememberedOnExit.width() &&
            rect->height() >= Physical::smallestRememberedOnExit.height()) {
            _placeAt(*rect, _dpiScale);
        }
    }
    // Whatever the restore does to the window is not picture-in-picture's any more.
    _isPipActive = false;

    if (_savedWindowState) {
        // First, so the normal size is not held to the picture-in-picture limits.
        _port.setSizeLimits(_savedWindowState->sizeLimits);
        _port.setFlagsAndShow(_savedWindowState->flags);
        _port.setWindowRect(_savedWindowState->rect);
        if (_savedWindowState->wasMaximized) {
            _port.showMaximized();
        } else {
            _port.showNormal();
        }
    } else {
        // Nothing recorded to give back: a normal, not topmost window of a usable size.
        _port.setFlagsAndShow(_port.flags() & ~Qt::WindowStaysOnTopHint);
        _port.setWindowRect(QRect(100, 100, 1280, 720));
    }
    if (activateWindow) _port.activate();

    _savedWindowState.reset();
    _systemDragRunning = false;
    _currentBounds.reset();
    endWindowResize();
    return true;
}

void NativeDesktopPipWindowDelegate::startWindowDrag() {
    endWindowResize();
    if (!_port.resolveWindow()) return;
    _systemResizeEdge.reset();
    if (_port.startSystemMove(_onSystemDragFinished())) _systemDragRunning = true;
}

void NativeDesktopPipWindowDelegate::startWindowResize(int edge) {
    if (!_isPipActive || !_port.resolveWindow()) return;
    const std::optional<QRect> rect = _port.windowRect();
    if (!rect) return;
    _readScale();
    _resizeEdge = edge;
    _resizeStartBounds = QRectF(*rect);
    _currentBounds = QRectF(*rect);
    _resizeStartCursor = _port.cursorPosition();
    _resizeAccumulatedDelta = QPointF();
    // The window manager's own loop, when it takes the press: nothing of ours then competes for the drag.
    const Qt::Edges edges = systemEdgesOf(edge);
    if (edges != Qt::Edges() && _port.startSystemResize(edges, _onSystemDragFinished())) {
        _systemResizeEdge = edge;
        _systemDragRunning = true;
    }
}

void NativeDesktopPipWindowDelegate::resizePipWindowByDelta(int edge, QPointF delta) {
    if (!_isPipActive || _systemDragRunning || !_port.resolveWindow()) return;
    if (!_resizeStartBounds || _resizeEdge != edge) startWindowResize(edge);
    if (!_resizeStartBounds) return;
    _resizeAccumulatedDelta += delta;

    const double s = Physical::effectiveScale(_dpiScale);
    const std::optional<QPointF> cursor = _resizeStartCursor ? _port.cursorPosition() : std::nullopt;
    const QPointF movement = Physical::resizeMovement(_resizeStartCursor, cursor, _resizeAccumulatedDelta, s);
    const std::optional<QRect> placed = Physical::resizedPlacement(*_resizeStartBounds, movement, edge, s);
    if (!placed) return;
    // A pointer move that changes no pixel costs no window call.
    if (_currentBounds && Physical::toIntegerRect(*_currentBounds) == placed) return;
    _port.setWindowRect(*placed);
    _placeAt(*placed, s);
}

void NativeDesktopPipWindowDelegate::endWindowResize() {
    _resizeEdge.reset();
    _resizeStartBounds.reset();
    _resizeStartCursor.reset();
    _resizeAccumulatedDelta = QPointF();
}

bool NativeDesktopPipWindowDelegate::_step(bool larger) {
    if (!_isPipActive || !_port.resolveWindow()) return false;
    const std::optional<QRect> rect = _port.windowRect();
    if (!rect) return false;
    const double s = _readScale();

    const std::optional<QSize> size = Physical::stepSize(*rect, s, larger);
    if (!size) return false;
    endWindowResize();
    const std::optional<QRect> placed = Physical::stepPlacement(*rect, *size, _workArea());
    if (!placed) return false;
    _port.setWindowRect(*placed);
    _placeAt(*placed, s);
    return true;
}

bool NativeDesktopPipWindowDelegate::canMakePipSmaller() const {
    const std::optional<QSizeF> size = _logicalCurrentSize();
    return size && (size->width() > Geometry::smallerPossibleAbove.width() ||
                    size->height() > Geometry::smallerPossibleAbove.height());
}

bool NativeDesktopPipWindowDelegate::canMakePipLarger() const {
    const std::optional<QSizeF> size = _logicalCurrentSize();
    return size && (size->width() < Geometry::largerPossibleBelow.width() ||
                    size->height() < Geometry::largerPossibleBelow.height());
}

void NativeDesktopPipWindowDelegate::setWindowTitle(const QString &title) {
    if (_port.resolveWindow()) _port.setTitle(title);
}

std::function<void()> NativeDesktopPipWindowDelegate::_onSystemDragFinished() {
    return [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        _systemDragRunning = false;
        _adoptSystemBounds();
        _systemResizeEdge.reset();
        // A copy: the listener may replace itself.
        if (const std::function<void()> listener = _systemBounds) listener();
    };
}

void NativeDesktopPipWindowDelegate::_adoptSystemBounds() {
    if (!_isPipActive || !_port.resolveWindow()) return;
    const std::optional<QRect> rect = _port.windowRect();
    if (!rect) return;
    const double s = _readScale();
    QRect adopted = *rect;
    // A window manager that ignored the size limits: the dragged edges give way, the others stay.
    if (_systemResizeEdge) {
        if (const std::optional<QRect> clamped =
                Physical::resizedPlacement(QRectF(*rect), QPointF(), *_systemResizeEdge, s);
            clamped && *clamped != *rect) {
            _port.setWindowRect(*clamped);
            adopted = *clamped;
        }
    }
    _placeAt(adopted, s);
}

// A window manager may change the window after the drag it ran was read back (the size it gives at the release,
// once it has seen the release), or at any other time: the remembered bounds are where the window is. Changes
// under a drag or resize still running, and those of the delegate's own placements, are read at their end.
void NativeDesktopPipWindowDelegate::_onWindowGeometryChanged() {
    if (!_isPipActive || _systemDragRunning || _resizeStartBounds || !_port.resolveWindow()) return;
    const std::optional<QRect> rect = _port.windowRect();
    if (!rect || (_currentBounds && QRectF(*rect) == *_currentBounds)) return;
    _placeAt(*rect, _readScale());
    if (const std::function<void()> listener = _systemBounds) listener();
}

double NativeDesktopPipWindowDelegate::_readScale() {
    // An unknown scale keeps the last one read.
    const double reported = _port.scale();
    if (std::isfinite(reported) && reported > 0) _dpiScale = reported;
    return Physical::effectiveScale(_dpiScale);
}

QRectF NativeDesktopPipWindowDelegate::_workArea() const {
    return QRectF(_port.workArea().value_or(Physical::fallbackWorkArea));
}

void NativeDesktopPipWindowDelegate::_placeAt(QRect physical, double scale) {
    _currentBounds = QRectF(physical);
    _rememberedLogicalBounds = Physical::physicalToLogical(QRectF(physical), scale);
}

std::optional<QSizeF> NativeDesktopPipWindowDelegate::_logicalCurrentSize() const {
    if (!_isPipActive || !_currentBounds) return std::nullopt;
    const double s = Physical::effectiveScale(_dpiScale);
    return QSizeF(_currentBounds->width() / s, _currentBounds->height() / s);
}

} // namespace nimbral
