/*
 * Holds one QPointer in a function-local static; Qt clears it when the window is destroyed, so
 * reads then give null.
 */
#include "infrastructure/desktop/desktop_window_host.h"

#include <QPointer>

namespace nimbral {

namespace {

QPointer<QWindow> &registeredWindow() {
    static QPointer<QWindow> window;
    return window;
}

} // namespace

void DesktopWindowHost::registerMainWindow(QWindow *window) {
    registeredWindow() = window;
}

QWindow *DesktopWindowHost::mainWindow() {
    return registeredWindow().data();
}

} // namespace nimbral
