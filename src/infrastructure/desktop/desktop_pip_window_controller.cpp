/*
 * Picks the delegate by checking the environment on each call; the native one and its port are
 * built only at first use.
 */
#include "infrastructure/desktop/desktop_pip_window_controller.h"

#include "infrastructure/desktop/qt_desktop_window_port.h"

#include <QString>
#include <QtGlobal>

namespace nimbral {

bool DesktopPipWindowController::isUnderTestRunner() {
    return qEnvironmentVariableIsSet(testRunnerMarkerVariable);
}

DesktopPipWindowDelegate &DesktopPipWindowController::instance() {
    if (isUnderTestRunner()) return simulatedDelegate();
    return _nativeDelegate();
}

SimulatedDesktopPipWindowDelegate &DesktopPipWindowController::simulatedDelegate() {
    static SimulatedDesktopPipWindowDelegate delegate;
    return delegate;
}

NativeDesktopPipWindowDelegate &DesktopPipWindowController::_nativeDelegate() {
    // The port is built first and so destroyed last: the delegate holds a reference to it and
    // clears its geometry listener through it on destruction.
    static QtDesktopWindowPort port;
    static NativeDesktopPipWindowDelegate delegate(port);
    return delegate;
}

void DesktopPipWindowController::setNativeWindowTitle() {
    if (isUnderTestRunner()) return;
    _nativeDelegate().setWindowTitle(QString::fromUtf16(nativeWindowTitleText));
}

} // namespace nimbral
