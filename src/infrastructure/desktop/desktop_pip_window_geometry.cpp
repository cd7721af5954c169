/*
 * Computes picture-in-picture sizes and rectangles in doubles rounded to whole pixels. Stepping
 * picks a neighbouring preset or falls back to a fixed width change at 16:9. Edge resizing and
 * work-area clamping first turn their size limits into an ordered range, clamp width and height
 * separately, then build the result from its edges.
 */
#include "infrastructure/desktop/desktop_pip_window_geometry.h"

#include "core/text/number_text.h"

#include <algorithm>
#include <cmath>

namespace nimbral {

namespace {

struct Limits {
    double minW, minH, maxW, maxH;
};

Limits roundedLimits(QSizeF minSize, QSizeF maxSize) {
    const double minW = std::round(minSize.width());
    const double minH = std::round(minSize.height());
    // A maximum below the minimum is raised to it, so the clamps get an ordered range: 320 with
    // 300 gives 320 to 320.
    return {minW, minH, std::max(std::round(maxSize.width()), minW), std::max(std::round(maxSize.height()), minH)};
}

} // namespace

bool DesktopPipWindowGeometry::edgeMovesLeft(int edge) {
    return edge == hitLeft || edge == hitTopLeft || edge == hitBottomLeft;
}
bool DesktopPipWindowGeometry::edgeMovesRight(int edge) {
    return edge == hitRight || edge == hitTopRight || edge == hitBottomRight;
}
bool DesktopPipWindowGeometry::edgeMovesTop(int edge) {
    return edge == hitTop || edge == hitTopLeft || edge == hitTopRight;
}
bool DesktopPipWindowGeometry::edgeMovesBottom(int edge) {
    return edge == hitBottom || edge == hitBottomLeft || edge == hitBottomRight;
}

QSizeF DesktopPipWindowGeometry::clampAspectPreservedSize(double width) {
    const double maxWidth = num::clamp(maximumSize.width(), minimumSize.width(), widthCeiling);
    const double w = std::round(num::clamp(width, minimumSize.width(), maxWidth));
    return QSizeF(w, std::round(w / aspectRatio));
}

QSizeF DesktopPipWindowGeometry::nextStepSize(QSizeF current, bool larger) {
    const double w = current.width();
    if (larger) {
        for (const QSizeF &preset : presetSizes) {
            // The tolerance avoids a barely visible step: from 435, 440 is not above 443, so 540
            // is chosen.
            if (preset.width() > w + stepTolerance && preset.width() <= maximumSize.width()) return preset;
        }
        // Past the last preset, 768 becomes 832 by 468; from 940 the width stops at 960.
        return clampAspectPreservedSize(w + stepIncrement);
    }
    // Walks from the largest down, so the first match is the nearest smaller preset.
    for (auto it = presetSizes.rbegin(); it != presetSizes.rend(); ++it) {
        if (it->width() < w - stepTolerance && it->width() >= minimumSize.width()) return *it;
    }
    return clampAspectPreservedSize(w - stepIncrement);
}

QRectF DesktopPipWindowGeometry::computeResizedBounds(QRectF start, QPointF delta, int edge, QSizeF minSize,
                                                      QSizeF maxSize) {
    const Limits limits = roundedLimits(minSize, maxSize);

    double left = std::round(start.left());
    double width = std::round(start.width());
    if (edgeMovesRight(edge)) {
        width = std::round(num::clamp(start.width() + delta.x(), limits.minW, limits.maxW));
    } else if (edgeMovesLeft(edge)) {
        width = std::round(num::clamp(start.width() - delta.x(), limits.minW, limits.maxW));
        // The right edge is the anchor, so left follows from the clamped width: with left 100 and
        // width 440, a delta of 200 gives width 320 and left 220.
        left = std::round(start.right()) - width;
    }

    double top = std::round(start.top());
    double height = std::round(start.height());
    if (edgeMovesBottom(edge)) {
        height = std::round(num::clamp(start.height() + delta.y(), limits.minH, limits.maxH));
    } else if (edgeMovesTop(edge)) {
        height = std::round(num::clamp(start.height() - delta.y(), limits.minH, limits.maxH));
        top = std::round(start.bottom()) - height;
    }
    return rectFromEdges(left, top, left + width, top + height);
}

QRectF DesktopPipWindowGeometry::clampSavedBoundsToWorkArea(QRectF bounds, QRectF workArea, QSizeF minSize,
                                                            QSizeF maxSize) {
    const Limits limits = roundedLimits(minSize, maxSize);
    const double w = std::round(num::clamp(bounds.width(), limits.minW, limits.maxW));
    const double h = std::round(num::clamp(bounds.height(), limits.minH, limits.maxH));

    const double lowestLeft = workArea.left() + workAreaMargin;
    // For a window too wide to fit, the second value falls below the lowest left; taking the
    // larger keeps the range ordered and pins the window to the left margin.
    const double highestLeft = std::max(lowestLeft, workArea.right() - w - workAreaMargin);
    const double left = std::round(num::clamp(bounds.left(), lowestLeft, highestLeft));

    const double lowestTop = workArea.top() + workAreaMargin;
    const double highestTop = std::max(lowestTop, workArea.bottom() - h - workAreaMargin);
    const double top = std::round(num::clamp(bounds.top(), lowestTop, highestTop));

    return rectFromEdges(left, top, left + w, top + h);
}

} // namespace nimbral
