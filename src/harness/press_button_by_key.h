#pragma once

#include <QQuickItem>
#include <QString>

namespace nimbral {

// Presses the first enabled push button (an item with `styledPushButton` set) whose objectName is `key`,
// searching the items under `root` depth first; the root itself is not tested. A disabled button is passed
// over and searched inside. Emits the button's clicked signal synchronously; true when one was pressed.
bool pressButtonByKey(QQuickItem *root, const QString &key);

} // namespace nimbral
