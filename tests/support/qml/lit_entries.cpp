/*
 * Walks the visual tree depth first and gathers the names of lit items, a parent before its
 * children.
 */
#include "support/qml/lit_entries.h"

#include <QQuickItem>

namespace nimbral::testing {
namespace {

void collectLit(QQuickItem *item, QStringList &names) {
    // A hidden item ends the walk for its whole subtree.
    if (!item->isVisible()) return;
    if (item->property("lit").toBool()) names << item->objectName();
    for (QQuickItem *child : item->childItems())
        collectLit(child, names);
}

} // namespace

QStringList litEntries(QQuickItem *root) {
    QStringList names;
    if (root) collectLit(root, names);
    return names;
}

} // namespace nimbral::testing
