#pragma once

#include <QWindow>

namespace nimbral {

// The application's main window, registered by the shell once it exists. The picture-in-picture
// window and the native title act on it. UI thread only.
class DesktopWindowHost {
public:
    // Null unregisters. The host keeps no ownership: a destroyed window reads as none.
    static void registerMainWindow(QWindow *window);
    // Null when none is registered or the registered window was destroyed.
    static QWindow *mainWindow();
};

} // namespace nimbral
