/*
 * Shows the settings window on one page through the dialog router, photographs it and closes it.
 * The request is built with inert actions and opened detached, so the same coroutine can go on to
 * scroll, move the focus and close the dialog. Router and window are guarded pointers that may
 * turn null during a wait, so they are tested again before each later use.
 */
#include "harness/settings_section_capture.h"

#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/item_tree_steps.h"
#include "presentation/dialogs/dialog_router.h"

#include <chrono>

namespace nimbral {

namespace {

using std::chrono::milliseconds;

// Drops the dialog's result, which leaves a task without a value for runDetached().
QCoro::Task<> awaitClosing(QCoro::Task<QVariant> shown) {
    (void)co_await shown;
}

} // namespace

DialogRequest settingsCaptureRequest(const SettingsWindowRequestFactory &settingsWindow, SettingsSection section,
                                     double scale) {
    PlaybackSettingsDialogInputs inputs;
    inputs.initialSection = section;
    inputs.onAddXtreamAccount = [] {};
    inputs.onImportPlaylist = [] {};
    inputs.onOpenDirectStream = [] {};
    inputs.onRenamePlaylist = [](SavedSourceRecord) {};
    inputs.onEditSource = [](SavedSourceRecord) {};
    DialogRequest request = settingsWindow(std::move(inputs));
    request.tracked = false;
    request.properties.insert(QStringLiteral("barrierOpacity"), kSettingsCaptureBarrierOpacity);
    if (scale != 1.0) request.textScale = scale;
    return request;
}

// The tools are held by reference across every wait, so the caller must keep them alive until the
// task ends; the capture is the coroutine's own copy.
QCoro::Task<> captureSettingsSection(const SettingsCaptureTools &tools, SettingsCapture capture) {
    DialogRouter *router = tools.router.data();
    if (!router || !router->hasPresenter()) co_return;
    // Keyboard focus lives only in the active window, and a display without a window manager never
    // activates one by itself; the window builds for 500 ms, time enough for the activation to arrive.
    if (capture.focusSidebarItem && tools.window && !tools.window->isActive()) tools.window->requestActivate();
    DialogRequest request = settingsCaptureRequest(tools.settingsWindow, capture.section, capture.scale);
    // The list is compared before and after open() with no wait between, so the new dialog is
    // noticed only if open() registers it before first suspending.
    const std::vector<int> before = router->openDialogIds();
    SafeLogger &logger = tools.logger;
    async::runDetached(awaitClosing(router->open(std::move(request))), [&logger](QString failure) {
        logger.warning(harnessCategory(HarnessEntry::settingsTypographyScreenshotVerification).tag,
                       QStringLiteral("The settings window could not be shown: ") + failure);
    });
    const std::vector<int> after = router->openDialogIds();
    // Ids {3} before and {3, 7} after give 7, while an unchanged count gives 0.
    const int shownId = after.size() > before.size() ? after.back() : 0;

    co_await harnessWait(tools.timers, milliseconds(500));
    // The raw pointer taken at the start may dangle after the wait, so the guarded one is used
    // from here on.
    if (capture.scrollOffset > 0 && tools.router) {
        if (QQuickItem *content = tools.router->shownContent(shownId)) {
            scrollFlickablesUnder(content, capture.scrollOffset);
            co_await harnessWait(tools.timers, milliseconds(180));
        }
    }
    if (capture.focusSidebarItem) {
        if (tools.window) moveFocusLikeTab(*tools.window);
        co_await harnessWait(tools.timers, milliseconds(180));
    }
    co_await tools.screenshot(capture.fileName);
    if (tools.router && tools.router->canCloseTop()) tools.router->closeTop();
    co_await harnessWait(tools.timers, milliseconds(280));
}

} // namespace nimbral
