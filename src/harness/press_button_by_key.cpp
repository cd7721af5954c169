/*
 * Walks a Qt Quick item tree in pre-order and fires the clicked signal of the first matching item;
 * a true result then passes up through the recursion and stops the search at each level.
 */
#include "harness/press_button_by_key.h"

#include <QMetaObject>

namespace nimbral {

namespace {

bool isPressable(const QQuickItem &item, const QString &key) {
    return item.objectName() == key && item.property("styledPushButton").toBool() && item.isEnabled();
}

bool visit(QQuickItem &parent, const QString &key) {
    for (QQuickItem *child : parent.childItems()) {
        if (isPressable(*child, key)) {
            QMetaObject::invokeMethod(child, "clicked", Qt::DirectConnection);
            return true;
        }
        if (visit(*child, key)) return true;
    }
    return false;
}

} // namespace

bool pressButtonByKey(QQuickItem *root, const QString &key) {
    return root && visit(*root, key);
}

} // namespace nimbral
