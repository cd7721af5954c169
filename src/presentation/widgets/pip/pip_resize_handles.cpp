/*
 * Splits a window's border into corner squares and the strips between them, and pairs each
 * rectangle with its hit-test code, key and cursor. For 320 x 180 the right strip starts at x 313,
 * y 15 and is 7 x 150.
 */
#include "presentation/widgets/pip/pip_resize_handles.h"

#include "infrastructure/desktop/desktop_pip_window_geometry.h"

#include <algorithm>

namespace nimbral {

std::array<PipResizeHandle, 8> pipResizeHandleRects(double width, double height) {
    using G = DesktopPipWindowGeometry;
    constexpr double t = kPipResizeEdgeThickness;
    constexpr double c = kPipResizeCornerSize;
    // A negative or NaN size counts as 0, because std::max keeps its first argument when the
    // comparison fails.
    const double w = std::max(0.0, width);
    const double h = std::max(0.0, height);
    // Below 30, two corners no longer fit: the strip becomes empty instead of negative, while the
    // corner squares keep their size and overlap.
    const double spanX = std::max(0.0, w - 2 * c);
    const double spanY = std::max(0.0, h - 2 * c);
    return {{
        {QRectF(0, c, t, spanY), G::hitLeft, "pip_resize_left_handle", Qt::SizeHorCursor},
        {QRectF(w - t, c, t, spanY), G::hitRight, "pip_resize_right_handle", Qt::SizeHorCursor},
        {QRectF(c, 0, spanX, t), G::hitTop, "pip_resize_top_handle", Qt::SizeVerCursor},
        {QRectF(0, 0, c, c), G::hitTopLeft, "pip_resize_top_left_handle", Qt::SizeFDiagCursor},
        {QRectF(w - c, 0, c, c), G::hitTopRight, "pip_resize_top_right_handle", Qt::SizeBDiagCursor},
        {QRectF(c, h - t, spanX, t), G::hitBottom, "pip_resize_bottom_handle", Qt::SizeVerCursor},
        {QRectF(0, h - c, c, c), G::hitBottomLeft, "pip_resize_bottom_left_handle", Qt::SizeBDiagCursor},
        {QRectF(w - c, h - c, c, c), G::hitBottomRight, "pip_resize_bottom_right_handle", Qt::SizeFDiagCursor},
    }};
}

} // namespace nimbral
