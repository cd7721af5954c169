#pragma once

#include <QRectF>

class QQuickItem;

namespace nimbral::testing {

// The part of the item a user sees, in scene coordinates: its rectangle cut by every clipping item above it
// and by the window. Empty when the item or one of its parents is hidden.
QRectF shownSceneRect(const QQuickItem *item);

// Whether the user sees all of the item: shown, and cut by no clipping item and not by the window's edges.
bool isWhollyShown(const QQuickItem *item);

} // namespace nimbral::testing
