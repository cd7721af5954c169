/*
 * Creates four trailer dialogs side by side, each on its own fake web view backend, and steers
 * each backend into a different outcome. One TrailerGalleryRig under the page owner holds the
 * backends, timers, browser launcher, texts and folder they share. dialogOver() builds a
 * controller and a view model as children of that rig and starts the load.
 */
#include "gallery_trailer_fixture.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/trailer/trailer_dialog_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/fake_web_view_backend.h"
#include "support/manual_timer_source.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <array>

namespace nimbral {

namespace {

// What the four dialogs run on, for as long as the page lives.
class TrailerGalleryRig : public QObject {
public:
    TrailerGalleryRig(const QString &language, QObject *parent) : QObject(parent), l10n(QLocale(language)) {}

    // One backend per dialog, so a posted message or a missing version affects that dialog alone.
    std::array<testing::FakeWebViewBackend, 4> backends;
    testing::ManualTimerSource timers;
    std::shared_ptr<testing::FakeBrowserLauncher> launcher = std::make_shared<testing::FakeBrowserLauncher>();
    L10nBridge l10n;
    QTemporaryDir folder;
};

TrailerDialogViewModel *dialogOver(TrailerGalleryRig &rig, testing::FakeWebViewBackend &backend, const QString &url) {
    auto *controller = new TrailerEmbedController(
        backend, rig.timers, TrailerHostSettings{rig.folder.path(), QUrl(QStringLiteral("http://127.0.0.1:9/api"))},
        &rig);
    TrailerDialogInputs inputs;
    inputs.title = QStringLiteral("Arrival");
    inputs.trailerUrl = url;
    // The load hangs on the surface being attached, and runTask() waits for it. The controller and
    // URL are captured by value because the callback outlives this function's locals.
    inputs.onSurfaceAttached = [controller, url](QQuickItem *) {
        testing::runTask(controller->initializeAndLoad(url));
    };
    auto *viewModel = new TrailerDialogViewModel(std::move(inputs), *controller, rig.launcher, rig.l10n, &rig);
    // No real surface is needed with a fake backend; the call is made to set off the load.
    viewModel->attachSurface(nullptr);
    return viewModel;
}

} // namespace

QVariantMap trailerDialogsPage(const AppLocalizations &l10n, QObject &pageOwner) {
    auto *rig = new TrailerGalleryRig(l10n.localeName(), &pageOwner);
    const QString videoId = QStringLiteral("dQw4w9WgXcQ");
    TrailerDialogViewModel *loading = dialogOver(*rig, rig->backends[0], videoId);
    TrailerDialogViewModel *blocked = dialogOver(*rig, rig->backends[1], videoId);
    // Posted after the dialog has loaded, so that a controller is already there to receive it.
    rig->backends[1].post(R"({"type":"error","code":150})");
    TrailerDialogViewModel *unavailable = dialogOver(*rig, rig->backends[2], QStringLiteral("n/a"));
    // Cleared before the dialog is created, since dialogOver() loads at once and would otherwise
    // still find a runtime version.
    rig->backends[3].version.reset();
    TrailerDialogViewModel *missingRuntime = dialogOver(*rig, rig->backends[3], videoId);
    return {{"loading", QVariant::fromValue(loading)},
            {"blocked", QVariant::fromValue(blocked)},
            {"unavailable", QVariant::fromValue(unavailable)},
            {"missingRuntime", QVariant::fromValue(missingRuntime)}};
}

} // namespace nimbral
