/*
 * Converts and places the picture window's rectangles between logical units and physical pixels.
 * Each method first replaces an unusable scale, works in doubles, and leaves the rounding to whole
 * pixels and the int range check to the end. Work areas and window rectangles are physical, while
 * saved bounds and the step sizes are logical. The class keeps no state here; an empty result
 * means that no usable rectangle or size came out, and the caller must handle it.
 */
#include "infrastructure/desktop/desktop_pip_physical_geometry.h"

#include "core/text/number_text.h"
#include "infrastructure/desktop/desktop_pip_window_geometry.h"

#include <cmath>
#include <limits>

namespace nimbral {

using Geometry = DesktopPipWindowGeometry;

namespace {

// Casting a double outside the int range is undefined behaviour, so the value is range-checked as
// a 64-bit integer before it is narrowed.
std::optional<int> roundToInt(double value) {
    const std::optional<int64_t> whole = num::toInt64Checked(std::round(value));
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*whole);
}

QSizeF scaledSize(QSizeF logical, double scale) {
    return QSizeF(std::round(logical.width() * scale), std::round(logical.height() * scale));
}

// The lowest and highest offset at which `extent` fits from `low + margin` to `high`; none when it
// does not fit at all.
std::optional<double> clampedOffset(double wanted, double low, double high, double extent) {
    // The margin is kept on the low side only; the extent may touch the high edge.
    const double lowest = low + Geometry::workAreaMargin;
    const double highest = high - extent;
    if (lowest > highest) return std::nullopt;
    return num::clamp(wanted, lowest, highest);
}

} // namespace

// A zero, negative, infinite or NaN scale becomes 1.0, so the divisions by it below are well
// defined.
double DesktopPipPhysicalGeometry::effectiveScale(double scale) {
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// Each value is rounded on its own, so a round trip can shift by a pixel: at scale 1.5 a left of
// 100 gives 67, and 67 goes back to 101.
QRectF DesktopPipPhysicalGeometry::physicalToLogical(QRectF physical, double scale) {
    const double s = effectiveScale(scale);
    return QRectF(std::round(physical.left() / s), std::round(physical.top() / s), std::round(physical.width() / s),
                  std::round(physical.height() / s));
}

std::optional<QRect> DesktopPipPhysicalGeometry::logicalToPhysical(QRectF logical, double scale) {
    const double s = effectiveScale(scale);
    return toIntegerRect(QRectF(logical.left() * s, logical.top() * s, logical.width() * s, logical.height() * s));
}

// One value that does not fit an int rejects the whole rectangle, so a partly valid one is never
// returned.
std::optional<QRect> DesktopPipPhysicalGeometry::toIntegerRect(QRectF rect) {
    const std::optional<int> x = roundToInt(rect.left());
    const std::optional<int> y = roundToInt(rect.top());
    const std::optional<int> w = roundToInt(rect.width());
    const std::optional<int> h = roundToInt(rect.height());
    if (!x || !y || !w || !h) return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

// Only the size is limited; the position is kept even if it lies off screen.
QRect DesktopPipPhysicalGeometry::savedWindowRect(QRect windowRect) {
    return QRect(windowRect.x(), windowRect.y(), num::clamp(windowRect.width(), savedMinWidth, savedMaxWidth),
                 num::clamp(windowRect.height(), savedMinHeight, savedMaxHeight));
}

std::optional<QRect> DesktopPipPhysicalGeometry::entryPlacement(std::optional<QRectF> reuseLogicalBounds,
                                                                QRectF workArea, double scale) {
    const double s = effectiveScale(scale);
    // Saved bounds are scaled to pixels first, because the work area and the limits passed along
    // with them are physical.
    if (reuseLogicalBounds) {
        const QRectF &logical = *reuseLogicalBounds;
        const QRectF physical(logical.left() * s, logical.top() * s, logical.width() * s, logical.height() * s);
        const QRectF placed = Geometry::clampSavedBoundsToWorkArea(
            physical, workArea, scaledSize(Geometry::minimumSize, s), scaledSize(Geometry::maximumSize, s));
        return toIntegerRect(placed);
    }

    // Physical limits: never below the logical minimum, never above a 1920 x 1080 screen.
    const double w = num::clamp(std::round(Geometry::defaultSize.width() * s), 320.0, 1920.0);
    // These limits are fixed pixel counts and do not grow with the scale: a scaled height of 1350
    // is cut to 1080.
    const double h = num::clamp(std::round(Geometry::defaultSize.height() * s), 180.0, 1080.0);
    const double margin = std::round(defaultPlacementMargin * s);
    // The default place is the bottom right corner. With a right edge of 1920, a width of 480 and
    // a margin of 20, x starts at 1420 and is then clamped into the work area.
    const std::optional<double> x = clampedOffset(workArea.right() - w - margin, workArea.left(), workArea.right(), w);
    const std::optional<double> y = clampedOffset(workArea.bottom() - h - margin, workArea.top(), workArea.bottom(), h);
    if (!x || !y) return std::nullopt;
    return toIntegerRect(QRectF(*x, *y, w, h));
}

std::optional<QSize> DesktopPipPhysicalGeometry::stepSize(QRectF windowRect, double scale, bool larger) {
    const double s = effectiveScale(scale);
    const double pw = windowRect.width();
    const double ph = windowRect.height();
    // Steps are chosen in logical units, so the window is divided by the scale here and the result
    // multiplied back.
    const QSizeF target = Geometry::nextStepSize(QSizeF(pw / s, ph / s), larger);
    const std::optional<int> w = roundToInt(target.width() * s);
    const std::optional<int> h = roundToInt(target.height() * s);
    if (!w || !h) return std::nullopt;
    // A change below 2 pixels on both axes is rounding noise, not a step: going from 401 x 226 to
    // 400 x 225 yields nothing.
    if (std::abs(*w - std::round(pw)) < 2 && std::abs(*h - std::round(ph)) < 2) return std::nullopt;
    return QSize(*w, *h);
}

// Keeps the bottom right corner in place unless the work area forces a shift: with a right edge at
// 1900, growing from 400 to 640 moves x from 1500 to 1260.
std::optional<QRect> DesktopPipPhysicalGeometry::stepPlacement(QRectF windowRect, QSize size, QRectF workArea) {
    const std::optional<double> x =
        clampedOffset(windowRect.right() - size.width(), workArea.left(), workArea.right(), size.width());
    const std::optional<double> y =
        clampedOffset(windowRect.bottom() - size.height(), workArea.top(), workArea.bottom(), size.height());
    if (!x || !y) return std::nullopt;
    return toIntegerRect(QRectF(QPointF(*x, *y), QSizeF(size)));
}

// Cursor positions are already physical and are used unscaled; the accumulated deltas are logical
// and need the scale. The deltas win when a position is missing or the cursor has hardly moved
// from its start.
QPointF DesktopPipPhysicalGeometry::resizeMovement(std::optional<QPointF> startCursor,
                                                   std::optional<QPointF> currentCursor,
                                                   QPointF accumulatedLogicalDelta, double scale) {
    const QPointF fromDeltas = accumulatedLogicalDelta * effectiveScale(scale);
    if (!startCursor || !currentCursor) return fromDeltas;
    const QPointF travel = *currentCursor - *startCursor;
    if (std::hypot(travel.x(), travel.y()) < stillCursorDistance) return fromDeltas;
    return travel;
}

// The movement is applied to the rectangle from the start of the drag, so it must be the total so
// far, not the last increment.
std::optional<QRect> DesktopPipPhysicalGeometry::resizedPlacement(QRectF startRect, QPointF movement, int edge,
                                                                  double scale) {
    const double s = effectiveScale(scale);
    return toIntegerRect(Geometry::computeResizedBounds(startRect, movement, edge, scaledSize(Geometry::minimumSize, s),
                                                        scaledSize(Geometry::maximumSize, s)));
}

} // namespace nimbral
