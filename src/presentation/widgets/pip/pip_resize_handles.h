#pragma once

#include <QRectF>
#include <Qt>
#include <array>

namespace nimbral {

// One invisible resize handle along the window's border: where it lies, the hit-test code it reports,
// its control key and the pointer shape over it.
struct PipResizeHandle {
    QRectF rect;
    int code = 0;
    const char *key = "";
    Qt::CursorShape cursor = Qt::ArrowCursor;

    bool operator==(const PipResizeHandle &) const = default;
};

inline constexpr double kPipResizeEdgeThickness = 7;
inline constexpr double kPipResizeCornerSize = 15;

// The four edges (strips stopping a corner short of each end) and the four corners of a W x H window, in
// the order left, right, top, top-left, top-right, bottom, bottom-left, bottom-right. Physical edges: the
// same in a right-to-left interface.
std::array<PipResizeHandle, 8> pipResizeHandleRects(double width, double height);

} // namespace nimbral
