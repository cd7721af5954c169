#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <optional>

namespace nimbral {

// Placement of the real picture-in-picture window in physical pixels. `scale` is physical pixels per
// logical pixel (the window's device pixel ratio); it is applied here and nowhere else, so callers hand
// in physical rectangles and logical bounds as they are. Pure and stateless.
class DesktopPipPhysicalGeometry {
public:
    // Used when the window's screen is unknown.
    static constexpr QRect fallbackWorkArea{0, 0, 1920, 1040};
    static constexpr double defaultPlacementMargin = 24;
    // Limits of the rectangle recorded before entry, so that a restore never gives a sliver.
    static constexpr int savedMinWidth = 640;
    static constexpr int savedMaxWidth = 7680;
    static constexpr int savedMinHeight = 480;
    static constexpr int savedMaxHeight = 4320;
    // An exit reading a window smaller than this keeps the earlier remembered bounds.
    static constexpr QSize smallestRememberedOnExit{200, 120};
    // A programmatic resize moves the cursor less than this; its deltas then drive the resize.
    static constexpr double stillCursorDistance = 0.5;

    // 1 unless the scale is a finite value above 0.
    static double effectiveScale(double scale);
    // Each of left, top, width and height divided by the scale and rounded.
    static QRectF physicalToLogical(QRectF physical, double scale);
    // Each of left, top, width and height multiplied by the scale and rounded; none when out of range.
    static std::optional<QRect> logicalToPhysical(QRectF logical, double scale);
    // Rounds left, top, width and height; none when one of them does not fit an int.
    static std::optional<QRect> toIntegerRect(QRectF rect);

    // The rectangle recorded before entry: the position as read, the size within the saved limits.
    static QRect savedWindowRect(QRect windowRect);

    // Where entering places the window: the bounds to reuse kept inside the work area, or the default
    // size in its bottom-right corner. None when the default size does not fit the work area.
    static std::optional<QRect> entryPlacement(std::optional<QRectF> reuseLogicalBounds, QRectF workArea, double scale);
    // The next step size of `windowRect`; none when it would change neither side by 2 pixels or more.
    static std::optional<QSize> stepSize(QRectF windowRect, double scale, bool larger);
    // Keeps the bottom-right corner unless the work area pushes the window back in; none when the size
    // does not fit the work area.
    static std::optional<QRect> stepPlacement(QRectF windowRect, QSize size, QRectF workArea);

    // The cursor's travel drives an interactive resize; a cursor that stayed still (or cannot be read)
    // leaves the summed logical deltas, scaled, in charge.
    static QPointF resizeMovement(std::optional<QPointF> startCursor, std::optional<QPointF> currentCursor,
                                  QPointF accumulatedLogicalDelta, double scale);
    // The edge resize within the size limits times the scale.
    static std::optional<QRect> resizedPlacement(QRectF startRect, QPointF movement, int edge, double scale);
};

} // namespace nimbral
