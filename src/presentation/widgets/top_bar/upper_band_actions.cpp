/*
 * Ties the bar's actions to the home screen's dialogs and runs coroutine tasks that nobody awaits.
 * Both runControllerOperation overloads end in one helper, which logs a failure with the label of
 * the action; the openers whose dialogs return a task use the same path.
 */
#include "presentation/widgets/top_bar/upper_band_actions.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "presentation/screens/home_screen_dialogs.h"

namespace nimbral {

namespace {

// The label is copied into a QString that the failure handler owns, so it does not depend on the
// caller's pointer later. The logger is held by reference and must still exist when the task
// fails.
void runDetachedLogged(PlayerController &controller, QCoro::Task<> task, const char *what) {
    async::runDetached(std::move(task),
                       [&logger = controller.logger(), action = QString::fromLatin1(what)](const QString &failure) {
                           logger.warning(QStringLiteral("HomeScreen"), action + QStringLiteral(" failed: ") + failure);
                       });
}

} // namespace

UpperBandOpeners upperBandOpenersOf(HomeScreenDialogs &dialogs, PlayerController &controller) {
    UpperBandOpeners o;
    o.openImport = [&dialogs] { dialogs.openImportDialog(); };
    o.openXtreamLogin = [&dialogs] { dialogs.openXtreamLoginDialog(); };
    o.openDirectStream = [&dialogs] { dialogs.openDirectStreamDialog(); };
    o.openSettings = [&dialogs] { dialogs.openPlaybackSettingsDialog(); };
    o.openLanguagePicker = [&dialogs] { dialogs.openLanguagePickerDialog(); };
    o.openAccountDevice = [&dialogs] { dialogs.openAccountDeviceDialog(); };
    o.openManageSources = [&dialogs] { dialogs.openManageSourcesDialog(); };
    o.openGlobalSearch = [&dialogs] { dialogs.openGlobalSearchDialog(); };
    o.tapParentalStatus = [&dialogs] { dialogs.tapParentalStatus(); };
    // This dialog returns a task, so it is run detached with its failures logged. The record comes
    // by value and is moved on, which leaves the caller's copy untouched.
    o.openRenamePlaylist = [&dialogs, &controller](SavedSourceRecord record) {
        runControllerOperation(controller, dialogs.openRenamePlaylistDialog(std::move(record)), "Rename dialog");
    };
    o.openEditSource = [&dialogs, &controller](SavedSourceRecord record) {
        runControllerOperation(controller, dialogs.openEditSourceDialog(std::move(record)), "Edit source dialog");
    };
    return o;
}

void runControllerOperation(PlayerController &controller, QCoro::Task<> task, const char *what) {
    runDetachedLogged(controller, std::move(task), what);
}

void runControllerOperation(PlayerController &controller, QCoro::Task<bool> task, const char *what) {
    // The helper takes a task without a value, so the bool is dropped here and callers cannot
    // learn it.
    runDetachedLogged(controller, async::discardResult(std::move(task)), what);
}

} // namespace nimbral
