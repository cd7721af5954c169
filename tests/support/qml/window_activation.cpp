#include "support/qml/window_activation.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

namespace nimbral::testing {
namespace {

// Qt stamps its request with the last event time it saw; the server's current time always wins.
void takeInputFocusNow(QWindow *window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Only a mapped window may take the focus; an unmapped one earns an X error.
    if (!x11 || !window->isExposed()) return;
    xcb_connection_t *connection = x11->connection();
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace

bool activateWindow(QWindow *window, int timeoutMs) {
    window->requestActivate();
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (QTest::qWaitForWindowActive(window, 500)) return true;
        takeInputFocusNow(window);
    }
    return window->isActive();
}

} // namespace nimbral::testing
