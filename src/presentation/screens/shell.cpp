/*
 * Assembles the user interface around the controller: it wires the panes, dialogs and view modes,
 * loads the main window from QML and keeps the language in step. The constructor does all wiring
 * that needs no window, and createMainWindow then adds what does, such as the shortcuts, the key
 * hook and the toolkit dialogs' locale. Language changes pass through _followLocale, which runs
 * once at construction and again on each change the controller reports. The destructor takes the
 * window's helpers down before the window.
 */
#include "presentation/screens/shell.h"

#include "infrastructure/trailer/trailer_host_directory.h"
#include "presentation/dialogs/trailer/web_engine_view_backend.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/desktop/desktop_window_host.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/screens/app_identity.h"
#include "presentation/screens/interaction_key_hook.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_image_provider.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace nimbral {

Shell::Shell(PlayerController &controller, L10nBridge &l10n, UiServices services, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_services(std::move(services)) {
    for (QObject *owned :
         std::initializer_list<QObject *>{&m_homeScreen, &m_dialogRouter, &m_dialogs, &m_workspace, &m_panes})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
    m_panes.attachViewModes(m_viewModes);
    m_panes.movies()->setTextMeasurer(m_services.textMeasurer);
    m_panes.series()->setTextMeasurer(m_services.textMeasurer);
    m_dialogs.setToggleFullscreen(
        [this] { m_viewModes.start(m_viewModes.toggleFullscreen(), QStringLiteral("toggleFullscreen")); });
    m_dialogs.setClipboard(m_services.clipboardService());
    // Falls back to the XDG launcher when the services bring none. The lambda below shares
    // ownership, so the launcher lives as long as the opener.
    std::shared_ptr<BrowserLauncher> launcher =
        m_services.browserLauncher ? m_services.browserLauncher : std::make_shared<XdgBrowserLauncher>();
    m_dialogs.setBrowserOpener([launcher](QUrl address) { return launcher->open(std::move(address)); });
    // Applied once by hand, because the connection below only brings later changes.
    _followLocale();
    connect(&m_controller.localeNotifier(), &LocaleNotifier::valueChanged, this, &Shell::_followLocale);
    // Artwork that failed, the network down at start-up for one, is asked for again once the user refreshes.
    if (std::shared_ptr<ArtworkCache> artwork = m_services.artworkCache)
        connect(&m_controller, &PlayerController::sourceRefreshStarted, this, [artwork] { artwork->forgetFailures(); });
}

// The helpers go first because they were built on the window. The main-window registration is
// cleared only if it still names this window, so another one registered since is left alone.
// Disposing the home screen last is harmless if the stage scope's destruction has already done it.
Shell::~Shell() {
    m_toolkitDialogs.reset();
    m_keyHook.reset();
    if (DesktopWindowHost::mainWindow() == m_window.get()) DesktopWindowHost::registerMainWindow(nullptr);
    m_window.reset();
    m_homeScreen.dispose();
}

WebViewBackendFactory Shell::_webViewBackends() {
    return [] { return std::make_unique<WebEngineViewBackend>(); };
}

TrailerModalSettings Shell::_trailerModalSettings() {
    TrailerModalSettings settings;
    settings.hostDirectory = trailerHostDirectory(DataRootEnvironment::fromProcess());
    settings.logger = &m_controller.logger();
    return settings;
}

DetailsPageServices Shell::_detailsPages() {
    return {[this](std::function<QCoro::Task<>()> pause, QString title, QString url) {
                return m_trailerModal.show(std::move(pause), std::move(title), std::move(url));
            },
            m_services.artworkCache};
}

QString Shell::applicationTitle() {
    return app_identity::applicationTitle();
}

QQuickWindow *Shell::createMainWindow(QQmlEngine &engine) {
    // Added before the QML is created, so that artwork it asks for while loading finds its
    // provider. The engine takes ownership of the provider.
    engine.addImageProvider(QLatin1String(ArtworkImageProvider::kProviderId),
                            new ArtworkImageProvider(m_services.artworkCache));
    QQmlComponent component(&engine, mainQmlUrl());
    // Creating from a component with errors crashes in this Qt instead of returning null.
    QObject *root = component.isReady()
                        ? component.createWithInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(this)}})
                        : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        // The root is either null, which delete accepts, or an object that is not a window and
        // that nobody else would free.
        delete root;
        m_controller.logger().error(app_identity::lifecycleLogTag(),
                                    QStringLiteral("The main window did not load: ") + component.errorString());
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    m_window.reset(window);
    DesktopWindowHost::registerMainWindow(window);
    DesktopPipWindowController::setNativeWindowTitle();
    // Emitted on the render thread; the window as context brings the call to this thread.
    connect(
        window, &QQuickWindow::frameSwapped, window, [this] { _afterFirstFrame(); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // The hook goes in last, so it sees every key press before the shortcuts take one.
    m_shortcuts.install(*window);
    // Qt calls the event filter installed last before the earlier ones.
    m_keyHook = std::make_unique<InteractionKeyHook>(*window, m_homeScreen);
    m_toolkitDialogs = std::make_unique<ToolkitDialogLocale>(*window, m_l10n.locale());
    // Shown only now, so the first frame cannot come before its handler is connected.
    window->show();
    return window;
}

void Shell::_followLocale() {
    try {
        m_l10n.setLocale(m_controller.localeNotifier().value());
    } catch (const UnsupportedLocaleError &error) {
        m_controller.logger().warning(app_identity::lifecycleLogTag(),
                                      QStringLiteral("Interface language kept: ") + QString::fromUtf8(error.what()));
    }
    // From here on the language is read back from the bridge, not from the notifier, so a rejected
    // value does not reach the translations, the dialogs or the layout direction.
    m_toolkitTranslations.install(m_l10n.locale());
    // Null on the constructor's call, before there is a window; createMainWindow passes the
    // current locale itself.
    if (m_toolkitDialogs) m_toolkitDialogs->setLocale(m_l10n.locale());
    QGuiApplication::setLayoutDirection(m_l10n.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
}

void Shell::_afterFirstFrame() {
    // Some window managers reset the caption when the window maps.
    DesktopPipWindowController::setNativeWindowTitle();
    const QSGRendererInterface *renderer = m_window ? m_window->rendererInterface() : nullptr;
    // Only a warning: the window keeps running with another graphics API. Without a renderer
    // interface there is nothing to check.
    if (renderer && renderer->graphicsApi() != QSGRendererInterface::OpenGL)
        m_controller.logger().warning(app_identity::lifecycleLogTag(),
                                      QStringLiteral("The scene graph does not draw with OpenGL; video stays blank"));
}

} // namespace nimbral
