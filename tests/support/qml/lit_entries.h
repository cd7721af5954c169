#pragma once

#include <QStringList>

class QQuickItem;

namespace nimbral::testing {

// The names of the shown items under `root` (the window's overlay included when it is the content item) that
// draw themselves lit: a menu's entry under the keyboard's light. An open menu lights exactly one.
QStringList litEntries(QQuickItem *root);

} // namespace nimbral::testing
