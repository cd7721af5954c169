#pragma once

#include "harness/xtream_loopback_verification.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <functional>

namespace nimbral {

class DialogRouter;
class SafeLogger;

// The settings window's dialog request on the given inputs, as the home screen builds it.
using SettingsWindowRequestFactory = std::function<DialogRequest(PlaybackSettingsDialogInputs)>;

// What a capture of the settings window works with. The router and the window may be gone by then.
struct SettingsCaptureTools {
    QPointer<DialogRouter> router;
    SettingsWindowRequestFactory settingsWindow;
    QPointer<QQuickWindow> window;
    ScreenshotAction screenshot;
    PlaybackTimerSource &timers;
    SafeLogger &logger;
};

// One photograph of the settings window: the page, the file name and how the window is shown.
struct SettingsCapture {
    SettingsSection section = SettingsSection::sourcesAccounts;
    QString fileName;
    bool focusSidebarItem = false;
    double scale = 1.0;
    double scrollOffset = 0.0;
};

// The black barrier behind the photographed window.
inline constexpr double kSettingsCaptureBarrierOpacity = 0.72;

// The settings window on `section` for a capture: untracked, over the capture's barrier, its five source
// actions doing nothing and no fullscreen action; its text scale overridden only when `scale` is not 1.0.
DialogRequest settingsCaptureRequest(const SettingsWindowRequestFactory &settingsWindow, SettingsSection section,
                                     double scale);

// Opens the settings window without waiting for it, lets it build (500 ms), scrolls every region of it to
// the offset (then 180 ms), moves the focus on as Tab would (then 180 ms), takes the screenshot, closes the
// top dialog and waits 280 ms. Without a router that can show dialogs it does nothing.
QCoro::Task<> captureSettingsSection(const SettingsCaptureTools &tools, SettingsCapture capture);

} // namespace nimbral
