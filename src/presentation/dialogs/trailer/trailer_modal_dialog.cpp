#include "presentation/dialogs/trailer/trailer_modal_dialog.h"

#include "core/async/run_detached.h"
#include "infrastructure/trailer/trailer_embed_controller.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/trailer/trailer_dialog_view_model.h"

#include <QPointer>

namespace nimbral {

TrailerModalDialog::TrailerModalDialog(DialogRouter &router, PlaybackTimerSource &timers,
                                       std::shared_ptr<BrowserLauncher> launcher, const L10nBridge &l10n,
                                       WebViewBackendFactory backends, TrailerModalSettings settings,
                                       std::function<bool()> isCallerGone, QObject *parent)
    : QObject(parent), m_router(router), m_timers(timers), m_launcher(std::move(launcher)), m_l10n(l10n),
      m_backends(std::move(backends)), m_settings(std::move(settings)), m_isCallerGone(std::move(isCallerGone)) {}

QCoro::Task<> TrailerModalDialog::show(std::function<QCoro::Task<>()> pause, QString title, QString url) {
    const QPointer<TrailerModalDialog> self(this);
    if (pause) {
        QCoro::Task<> pausing = pause();
        co_await std::move(pausing);
    }
    if (!self || (self->m_isCallerGone && self->m_isCallerGone())) co_return;

    // The backend outlives the controller that uses it: both end with this frame, the controller first.
    const std::unique_ptr<IWebViewBackend> backend = m_backends();
    auto controller = std::make_unique<TrailerEmbedController>(
        *backend, m_timers,
        TrailerHostSettings{m_settings.hostDirectory, m_settings.playerScriptAddress, m_settings.logger});
    const QPointer<TrailerEmbedController> liveController(controller.get());
    const QPointer<DialogRouter> router(&m_router);
    const auto viewModelOfRoute = std::make_shared<QPointer<QObject>>();

    TrailerDialogInputs inputs;
    inputs.title = title;
    inputs.trailerUrl = url;
    inputs.closeRoute = [router, viewModelOfRoute] {
        if (router && *viewModelOfRoute) router->close(*viewModelOfRoute, QVariant());
    };
    IWebViewBackend *surfaceBackend = backend.get();
    inputs.onSurfaceAttached = [surfaceBackend, liveController, url](QQuickItem *surface) {
        if (!liveController) return;
        surfaceBackend->attachSurface(surface);
        async::runDetached(liveController->initializeAndLoad(url), {});
    };
    auto viewModel = std::make_unique<TrailerDialogViewModel>(std::move(inputs), *controller, m_launcher, m_l10n);
    *viewModelOfRoute = viewModel.get();

    DialogRequest request;
    request.component = QStringLiteral("TrailerModalDialog");
    request.key = QStringLiteral("trailer_modal_dialog");
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/trailer/RoutedTrailerModalDialog.qml"));
    request.viewModel = std::move(viewModel);
    request.tracked = false;
    QCoro::Task<QVariant> route = m_router.open(std::move(request));
    co_await std::move(route);
    // A press outside leaves the route at once; the web view is torn down after it. A close request may have
    // begun the teardown and still wait on the page (when the router goes meanwhile): the controller stays till
    // it is done.
    QCoro::Task<> teardown = controller->stopAndDispose();
    co_await std::move(teardown);
}

} // namespace nimbral
