#pragma once

#include <QString>
#include <Qt>

class QQuickItem;

namespace nimbral::testing {

// Delivers a key press to the item (or the nearest parent that accepts it) and its release, without going
// through a window: parallel window tests on one display can take the active window away between keys.
void sendKeyTo(QQuickItem *target, Qt::Key key, const QString &text = {}, Qt::KeyboardModifiers modifiers = {},
               bool autoRepeat = false);

// One press and release per character of the text, as typing it would.
void typeInto(QQuickItem *target, const QString &text);

} // namespace nimbral::testing
