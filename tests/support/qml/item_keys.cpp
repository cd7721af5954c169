/*
 * Hands key events straight to items and climbs the parent chain itself, the step a window would
 * otherwise do.
 */
#include "support/qml/item_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>

namespace nimbral::testing {

void sendKeyTo(QQuickItem *target, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    for (QQuickItem *item = target; item; item = item->parentItem()) {
        // A new event for each item, since an ignored one would reach the parent already marked as
        // ignored.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(item, &press);
        if (press.isAccepted()) break;
    }
    // The release goes to the target even when a parent took the press.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(target, &release);
}

void typeInto(QQuickItem *target, const QString &text) {
    for (QChar character : text)
        sendKeyTo(target, QTest::asciiToKey(character.toLatin1()), QString(character));
}

} // namespace nimbral::testing
