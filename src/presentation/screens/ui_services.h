#pragma once

#include "core/time/clock.h"
#include "infrastructure/desktop/browser_launcher.h"
#include "infrastructure/desktop/clipboard_service.h"
#include "infrastructure/desktop/desktop_pip_window_delegate.h"
#include "infrastructure/desktop/native_fullscreen.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/catalog/text_measurer.h"

#include <memory>

namespace nimbral {

// What the views reach besides the controller, built once by start-up and handed to the shell; tests pass
// fakes of the same interfaces.
struct UiServices {
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<PlaybackTimerSource> timers;
    // The decoded artwork of channel logos and posters, at its product limits.
    std::shared_ptr<ArtworkCache> artworkCache;
    // The window's two view modes; when absent, the process's own picture-in-picture delegate and the
    // fullscreen of the registered main window.
    DesktopPipWindowDelegate *pipWindow = nullptr;
    std::shared_ptr<NativeFullscreen> nativeFullscreen;
    // Widths of text in the theme's fonts; when absent, the theme's own.
    std::shared_ptr<const TextMeasurer> textMeasurer;
    // Trailers and links opened in the user's browser.
    std::shared_ptr<BrowserLauncher> browserLauncher;
    // The system clipboard when absent.
    std::shared_ptr<ClipboardService> clipboard;

    DesktopPipWindowDelegate &pipWindowDelegate() const;
    std::shared_ptr<NativeFullscreen> fullscreen() const;
    std::shared_ptr<ClipboardService> clipboardService() const;

    // The system clock, timers on the event loop and an empty artwork cache.
    static UiServices production();
};

} // namespace nimbral
