/*
 * Switches the main window in and out of fullscreen through Qt's window states, without awaiting
 * anything.
 */
#include "infrastructure/desktop/window_native_fullscreen.h"

#include "infrastructure/desktop/desktop_window_host.h"

namespace nimbral {

QCoro::Task<> WindowNativeFullscreen::showFullScreen() {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window || window->windowStates().testFlag(Qt::WindowFullScreen)) co_return;
    // Read before the switch; the early return above keeps a repeated call from overwriting it.
    m_wasMaximized = window->windowStates().testFlag(Qt::WindowMaximized);
    window->showFullScreen();
}

QCoro::Task<> WindowNativeFullscreen::showNormal() {
    QWindow *window = DesktopWindowHost::mainWindow();
    if (!window || !window->windowStates().testFlag(Qt::WindowFullScreen)) co_return;
    if (m_wasMaximized)
        window->showMaximized();
    else
        window->showNormal();
}

} // namespace nimbral
