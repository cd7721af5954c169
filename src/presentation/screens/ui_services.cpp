/*
 * Fills the views' service set with its real implementations, and lets three accessors stand in
 * with the process's own window, fullscreen and clipboard services where a member was left null.
 */
#include "presentation/screens/ui_services.h"

#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/desktop/system_clipboard_service.h"
#include "infrastructure/desktop/window_native_fullscreen.h"

namespace nimbral {

UiServices UiServices::production() {
    return UiServices{std::make_shared<SystemClock>(),
                      std::make_shared<QtPlaybackTimerSource>(),
                      std::make_shared<ArtworkCache>(),
                      &DesktopPipWindowController::instance(),
                      std::make_shared<WindowNativeFullscreen>(),
                      std::make_shared<ThemeTextMeasurer>(),
                      std::make_shared<XdgBrowserLauncher>(),
                      std::make_shared<SystemClipboardService>()};
}

DesktopPipWindowDelegate &UiServices::pipWindowDelegate() const {
    return pipWindow ? *pipWindow : DesktopPipWindowController::instance();
}

// The fallback is made anew on each call and not stored in the struct, so a caller that needs one
// lasting object must keep the pointer it receives.
std::shared_ptr<NativeFullscreen> UiServices::fullscreen() const {
    return nativeFullscreen ? nativeFullscreen : std::make_shared<WindowNativeFullscreen>();
}

std::shared_ptr<ClipboardService> UiServices::clipboardService() const {
    return clipboard ? clipboard : std::make_shared<SystemClipboardService>();
}

} // namespace nimbral
