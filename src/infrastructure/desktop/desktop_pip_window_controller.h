#pragma once

#include "infrastructure/desktop/desktop_pip_window_delegate.h"
#include "infrastructure/desktop/native_desktop_pip_window_delegate.h"
#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"

namespace nimbral {

// Hands out the picture-in-picture delegate in use and sets the native window title. UI thread only.
class DesktopPipWindowController {
public:
    // Set (with any value, even empty) by the UI test runner and every CI harness run, never by the
    // application: it selects the simulated window and leaves the native title alone.
    static constexpr const char *testRunnerMarkerVariable = "NIMBRAL_UI_TEST_RUNNER";
    static constexpr char16_t nativeWindowTitleText[] = u"DarezaZuruvo \u2014 v0.6.0-preview (Build 20261028.8)";

    // Read from the environment on every call.
    static bool isUnderTestRunner();
    // The simulated delegate under the test runner, the native one otherwise; each created at first use
    // and kept for the life of the process.
    static DesktopPipWindowDelegate &instance();
    static SimulatedDesktopPipWindowDelegate &simulatedDelegate();
    // Sets the registered main window's caption; nothing under the test runner or without a window.
    static void setNativeWindowTitle();

private:
    static NativeDesktopPipWindowDelegate &_nativeDelegate();
};

} // namespace nimbral
