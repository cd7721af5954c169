#pragma once

class QWindow;

namespace nimbral::testing {

// Makes `window` the active window of the display and waits until Qt agrees.
// Parallel tests share one X display: a focus request stamped with an older time than
// another process's last one is silently dropped by the server, so asking once can wait forever.
bool activateWindow(QWindow *window, int timeoutMs = 30000);

} // namespace nimbral::testing
