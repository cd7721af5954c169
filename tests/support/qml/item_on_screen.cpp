/*
 * Finds the visible part of an item by intersecting scene rectangles up its parent chain.
 */
#include "support/qml/item_on_screen.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace nimbral::testing {

namespace {

QRectF sceneRect(const QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

QRectF shownSceneRect(const QQuickItem *item) {
    if (!item || !item->isVisible() || !item->window()) return {};
    QRectF shown = sceneRect(item);
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem())
        if (above->clip()) shown &= sceneRect(above);
    // An item at x 380 and 50 wide in a 400 wide window keeps 20.
    shown &= QRectF(QPointF(0, 0), QSizeF(item->window()->size()));
    return shown;
}

bool isWhollyShown(const QQuickItem *item) {
    const QRectF shown = shownSceneRect(item);
    // Without the empty test, a hidden item of no size at the origin would compare equal.
    return !shown.isEmpty() && shown == sceneRect(item);
}

} // namespace nimbral::testing
