#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>

namespace nimbral {

// Sizing rules of the picture-in-picture window, in logical pixels. Pure and stateless.
// "Round" here is std::round: halves away from zero (247.5 gives 248, -0.5 gives -1).
class DesktopPipWindowGeometry {
public:
    // Resize edges are the hit-test codes of the grabbed edge or corner.
    static constexpr int hitLeft = 10;
    static constexpr int hitRight = 11;
    static constexpr int hitTop = 12;
    static constexpr int hitTopLeft = 13;
    static constexpr int hitTopRight = 14;
    static constexpr int hitBottom = 15;
    static constexpr int hitBottomLeft = 16;
    static constexpr int hitBottomRight = 17;

    static constexpr std::array<QSizeF, 6> presetSizes{QSizeF(320, 180), QSizeF(380, 214), QSizeF(440, 248),
                                                       QSizeF(540, 304), QSizeF(640, 360), QSizeF(768, 432)};
    static constexpr QSizeF minimumSize{320, 180};
    static constexpr QSizeF maximumSize{960, 540};
    static constexpr QSizeF defaultSize{440, 248};
    static constexpr double aspectRatio = 16.0 / 9.0;
    static constexpr double stepTolerance = 8;
    static constexpr double stepIncrement = 64;
    static constexpr double workAreaMargin = 8;
    static constexpr double widthCeiling = 3840;
    // The step buttons stay enabled until the window is within 4 pixels of a limit.
    static constexpr QSizeF smallerPossibleAbove{324, 184};
    static constexpr QSizeF largerPossibleBelow{956, 536};

    // Looks only at the width: the next preset more than the tolerance away, else a 64-pixel change.
    static QSizeF nextStepSize(QSizeF current, bool larger);
    // The width within the size limits, rounded, with its rounded 16:9 height.
    static QSizeF clampAspectPreservedSize(double width);
    // `start` is the rectangle when the resize began and `delta` the whole movement since, so repeated
    // calls never accumulate rounding. Each dimension is clamped on its own; 16:9 is not kept.
    static QRectF computeResizedBounds(QRectF start, QPointF delta, int edge, QSizeF minSize = minimumSize,
                                       QSizeF maxSize = maximumSize);
    // Keeps the margin from every work-area edge when the window fits; a window larger than the work
    // area sits at its top-left margin and may extend past the right or bottom edge.
    static QRectF clampSavedBoundsToWorkArea(QRectF bounds, QRectF workArea, QSizeF minSize = minimumSize,
                                             QSizeF maxSize = maximumSize);

    static bool edgeMovesLeft(int edge);
    static bool edgeMovesRight(int edge);
    static bool edgeMovesTop(int edge);
    static bool edgeMovesBottom(int edge);
};

// A rectangle from its four edges; QRectF's own constructor takes a width and a height.
inline QRectF rectFromEdges(double left, double top, double right, double bottom) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace nimbral
