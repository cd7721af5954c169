/*
 * Watches the application's events for presses that reach one window, records whether the latest
 * was a key or a pointer press, and signals only when that answer changes.
 */
#include "presentation/dialogs/keyboard_use.h"

#include <QCoreApplication>
#include <QEvent>

namespace nimbral {

KeyboardUse::KeyboardUse(QObject *parent) : QObject(parent) {}

KeyboardUse::~KeyboardUse() {
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
}

void KeyboardUse::setWindow(QQuickWindow *window) {
    if (m_window.data() == window) return;
    m_window = window;
    // On the application: a filter on the window itself missed the presses on a dialog.
    if (m_window && qApp) qApp->installEventFilter(this);
    emit windowChanged();
}

bool KeyboardUse::eventFilter(QObject *watched, QEvent *event) {
    // The application filter sees events for every object, so others are passed over here.
    if (watched == m_window.data()) {
        switch (event->type()) {
        case QEvent::KeyPress: setLastPressWasKey(true); break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: setLastPressWasKey(false); break;
        default: break;
        }
    }
    // False lets the event travel on; this filter only observes.
    return false;
}

void KeyboardUse::setLastPressWasKey(bool key) {
    if (m_lastPressWasKey == key) return;
    m_lastPressWasKey = key;
    emit lastPressWasKeyChanged();
}

} // namespace nimbral
