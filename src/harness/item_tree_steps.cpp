/*
 * Drives a Qt Quick scene without input events: one recursive walk moves scrollable regions
 * through their properties, and a separate step passes focus along the tab chain. Private Qt types
 * are reached by class and property name.
 */
#include "harness/item_tree_steps.h"

#include <QMetaObject>
#include <algorithm>

namespace nimbral {

namespace {

double property(const QQuickItem &item, const char *name) {
    return item.property(name).toDouble();
}

bool scrollFlickable(QQuickItem &flickable, double offset) {
    const double topMargin = property(flickable, "topMargin");
    const double extent =
        property(flickable, "contentHeight") + topMargin + property(flickable, "bottomMargin") - flickable.height();
    if (extent <= 0) return false;
    // A flick in progress would carry the region on past the jump.
    QMetaObject::invokeMethod(&flickable, "cancelFlick", Qt::DirectConnection);
    // Positions count from originY, with the top margin before it. With originY 0, margins 20 and
    // 0, content 1000 and height 600, the extent is 420, so an offset of 500 gives contentY -20 +
    // 420 = 400.
    const double top = property(flickable, "originY") - topMargin;
    flickable.setProperty("contentY", top + std::min(offset, extent));
    return true;
}

int visit(QQuickItem &item, double offset) {
    int moved = item.inherits("QQuickFlickable") && scrollFlickable(item, offset) ? 1 : 0;
    for (QQuickItem *child : item.childItems())
        moved += visit(*child, offset);
    return moved;
}

} // namespace

int scrollFlickablesUnder(QQuickItem *root, double offset) {
    if (!root || offset <= 0) return 0;
    return visit(*root, offset);
}

bool moveFocusLikeTab(QQuickWindow &window) {
    QQuickItem *focused = window.activeFocusItem();
    if (!focused) return false;
    QQuickItem *next = focused->nextItemInFocusChain(true);
    if (!next || next == focused) return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

} // namespace nimbral
