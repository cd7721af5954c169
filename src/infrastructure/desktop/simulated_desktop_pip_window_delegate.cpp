/*
 * Simulates the picture-in-picture window as plain rectangles in logical pixels, with no real
 * window behind them. Entering, dragging, resizing and stepping all place the window through
 * _setBounds, which stores the rectangle both as the current and as the remembered one. Exiting
 * drops only the current one, so the next entry can reopen at the last place. A resize gesture
 * keeps its starting rectangle, edge and summed movement until it ends or a size step replaces it.
 */
#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"

#include "core/text/number_text.h"
#include "infrastructure/desktop/desktop_pip_window_geometry.h"

#include <cmath>

namespace nimbral {

using Geometry = DesktopPipWindowGeometry;

// The coroutines only wrap synchronous bodies: nothing in them waits, so their effect is complete
// when the call returns.
QCoro::Task<bool> SimulatedDesktopPipWindowDelegate::enterPipWindow(std::optional<QRectF> preferredLogicalBounds) {
    co_return _enter(preferredLogicalBounds);
}

QCoro::Task<bool> SimulatedDesktopPipWindowDelegate::exitPipWindow(bool /*activateWindow*/) {
    co_return _exit();
}

QCoro::Task<bool> SimulatedDesktopPipWindowDelegate::stepPipWindowSize(bool larger) {
    co_return _step(larger);
}

bool SimulatedDesktopPipWindowDelegate::_enter(std::optional<QRectF> preferredLogicalBounds) {
    ++_enterCount;
    _isActive = true;
    endWindowResize();

    // Bounds given by the caller win over the remembered ones; either kind is fitted to the work
    // area before use.
    const std::optional<QRectF> reuse = preferredLogicalBounds ? preferredLogicalBounds : _rememberedBounds;
    if (reuse) {
        _setBounds(Geometry::clampSavedBoundsToWorkArea(*reuse, screenWorkArea));
    } else {
        // With nothing to reuse, the window goes to the bottom right corner: on the 1920 x 1040
        // area a margin of 24 puts its right edge at 1896 and its bottom edge at 1016.
        const QSizeF size = Geometry::clampAspectPreservedSize(Geometry::defaultSize.width());
        const double left = screenWorkArea.right() - size.width() - defaultPlacementMargin;
        const double top = screenWorkArea.bottom() - size.height() - defaultPlacementMargin;
        _setBounds(QRectF(QPointF(left, top), size));
    }
    return true;
}

bool SimulatedDesktopPipWindowDelegate::_exit() {
    ++_exitCount;
    if (_currentBounds) _rememberedBounds = _currentBounds;
    _isActive = false;
    _currentBounds.reset();
    endWindowResize();
    return true;
}

void SimulatedDesktopPipWindowDelegate::startWindowDrag() {
    ++_dragCount;
    // One call stands for a whole drag: a window at (1000, 500) ends at (980, 480).
    if (_currentBounds) _setBounds(_currentBounds->translated(dragShift));
}

void SimulatedDesktopPipWindowDelegate::startWindowResize(int edge) {
    ++_resizeCount;
    _resizeEdge = edge;
    _resizeStartBounds = _currentBounds;
    _resizeAccumulatedDelta = QPointF();
}

void SimulatedDesktopPipWindowDelegate::resizePipWindowByDelta(int edge, QPointF delta) {
    ++_resizeCount;
    if (!_isActive || !_currentBounds) return;
    // A first delta without a start, or one for another edge, opens a new gesture from the current
    // bounds.
    if (!_resizeStartBounds || _resizeEdge != edge) {
        _resizeEdge = edge;
        _resizeStartBounds = _currentBounds;
        _resizeAccumulatedDelta = QPointF();
    }
    // Bounds are computed from the gesture's start and the summed movement, so two deltas of 5 act
    // as one of 10 and no adjusted result feeds the next.
    _resizeAccumulatedDelta += delta;
    _setBounds(Geometry::computeResizedBounds(*_resizeStartBounds, _resizeAccumulatedDelta, edge));
}

void SimulatedDesktopPipWindowDelegate::endWindowResize() {
    _resizeStartBounds.reset();
    _resizeAccumulatedDelta = QPointF();
    _resizeEdge.reset();
}

bool SimulatedDesktopPipWindowDelegate::_step(bool larger) {
    if (!_isActive || !_currentBounds) return false;
    ++_resizeCount;
    // Without start bounds, a later delta begins again from the stepped size instead of returning
    // to the old one.
    _resizeStartBounds.reset();
    _resizeAccumulatedDelta = QPointF();

    const QRectF current = *_currentBounds;
    const QSizeF target = Geometry::nextStepSize(current.size(), larger);
    // Less than a pixel of change in both dimensions means there is no further step, and the
    // bounds stay as they are.
    if (std::abs(target.width() - current.width()) < 1 && std::abs(target.height() - current.height()) < 1) {
        return false;
    }
    // The bottom right corner stays put unless the margin of 8 forces a shift. With a target width
    // of 400, a right edge at 1896 gives left 1496 and stays; one at 1920 gives 1520, which is
    // held to 1512.
    const double left = num::clamp(current.right() - target.width(), screenWorkArea.left() + stepPlacementMargin,
                                   screenWorkArea.right() - target.width() - stepPlacementMargin);
    const double top = num::clamp(current.bottom() - target.height(), screenWorkArea.top() + stepPlacementMargin,
                                  screenWorkArea.bottom() - target.height() - stepPlacementMargin);
    _setBounds(QRectF(QPointF(left, top), target));
    return true;
}

bool SimulatedDesktopPipWindowDelegate::canMakePipSmaller() const {
    // One dimension beyond its threshold is enough.
    return _isActive && _currentBounds &&
           (_currentBounds->width() > Geometry::smallerPossibleAbove.width() ||
            _currentBounds->height() > Geometry::smallerPossibleAbove.height());
}

bool SimulatedDesktopPipWindowDelegate::canMakePipLarger() const {
    return _isActive && _currentBounds &&
           (_currentBounds->width() < Geometry::largerPossibleBelow.width() ||
            _currentBounds->height() < Geometry::largerPossibleBelow.height());
}

void SimulatedDesktopPipWindowDelegate::_setBounds(QRectF bounds) {
    _currentBounds = bounds;
    _rememberedBounds = bounds;
}

} // namespace nimbral
