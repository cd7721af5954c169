#include "presentation/dialogs/trailer/web_engine_view_backend.h"

#include "core/json/json.h"
#include "presentation/dialogs/trailer/web_engine_start_check.h"
#include "presentation/dialogs/trailer/web_load_error_name.h"
#include "presentation/dialogs/trailer/web_view_guard_protocol.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace nimbral {

namespace {

// Chromium's net::ERR_ABORTED: the load was cancelled, usually by the next one.
constexpr int kOperationCanceledCode = -3;

QQmlEngine *engineOf(const QPointer<QQuickItem> &surface) {
    return surface ? qmlEngine(surface) : nullptr;
}

// The engine's library came with its QML plugin; the program does not link it (see prepareApplication).
std::optional<QString> loadedChromiumVersion() {
    QLibrary core(QStringLiteral("Qt6WebEngineCore"), 6);
    // qWebEngineChromiumVersion(), by its C++ name.
    using VersionFunction = const char *(*)() noexcept;
    const auto version = reinterpret_cast<VersionFunction>(core.resolve("_Z25qWebEngineChromiumVersionv"));
    if (!version) return std::nullopt;
    return QString::fromLatin1(version());
}

using GuardEntry = QObject *(*)(QObject *owner, QObject *messageReceiver);

GuardEntry loadGuardEntry(const QString &libraryFile, QString &failure) {
    QLibrary library(libraryFile);
    // Never unloaded: the guards it made live on in the engine's profiles.
    if (!library.load()) {
        failure = library.errorString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<GuardEntry>(library.resolve(web_view_guard::kEntryPoint));
    if (!entry) failure = library.errorString();
    return entry;
}

// Defines the page's posting function, which the guard hears as a request to the page's own message path.
// The engine gives it to the page of `host` alone, by the script's own header.
QString bridgeScript(const QString &host) {
    const QString origin = QStringLiteral("https://") + host;
    const QString address = origin + QString::fromUtf16(web_view_guard::kMessagePath);
    return QStringLiteral("// ==UserScript==\n// @include ") + origin +
           QStringLiteral("/*\n// ==/UserScript==\n"
                          "(function () {\n"
                          "  var address = ") +
           QString::fromUtf8(json::dump(json::fromText(address))) +
           QStringLiteral(
               ";\n"
               "  window.chrome = window.chrome || {};\n"
               "  window.chrome.webview = window.chrome.webview || {};\n"
               "  window.chrome.webview.postMessage = function (message) {\n"
               "    fetch(address + '?' + encodeURIComponent(JSON.stringify(message)), { cache: 'no-store' })\n"
               "      .catch(function () {});\n"
               "  };\n"
               "})();\n");
}

} // namespace

QString WebEngineViewBackend::defaultGuardLibrary() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QString::fromLatin1(web_view_guard::kLibraryFileName);
}

// Each callback is copied before it runs: it may tear the view down and drop the subscription it came from.
void WebEngineViewEvents::pageMessage(const QString &json) {
    if (const auto callback = events.onWebMessage) callback(QVariant(json));
}

void WebEngineViewEvents::navigationCompleted() {
    if (awaitingStart) {
        settleStart(QString());
        return;
    }
    if (const auto callback = events.onNavigationCompleted) callback();
}

void WebEngineViewEvents::loadFailed(int errorDomain, int errorCode, const QString &errorString, bool stopped) {
    const QString name = webLoadErrorName(errorDomain, errorCode, errorString);
    if (awaitingStart) {
        settleStart(QStringLiteral("the web engine could not show a blank page (") + name + QLatin1Char(')'));
        return;
    }
    const auto callback = events.onLoadError;
    if (!callback) return;
    callback(WebLoadError{name, stopped || errorCode == kOperationCanceledCode});
}

void WebEngineViewEvents::renderProcessEnded(int, int exitCode) {
    scriptWaits.releaseAll(false);
    if (awaitingStart)
        settleStart(QStringLiteral("the web engine's page process ended as soon as it started (exit code ") +
                    QString::number(exitCode) +
                    QStringLiteral("): reinstall the Qt WebEngine packages (libqt6webenginecore6-bin)"));
}

void WebEngineViewEvents::scriptFinished(int script) {
    lastFinishedScript = std::max(lastFinishedScript, script);
    scriptWaits.releaseAll(true);
}

void WebEngineViewEvents::settleStart(const QString &failure) {
    awaitingStart = false;
    // Queued: the wait may end inside a teardown, which must not go on under the start that resumes.
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            startFailure = failure;
            emit startSettled();
        },
        Qt::QueuedConnection);
}

void WebEngineViewEvents::permissionRefused(int) {
    ++refusedPermissions;
}

WebEngineWebView::WebEngineWebView(QPointer<QQuickItem> surface, QUrl wrapperQml, QString guardLibrary)
    : m_surface(std::move(surface)), m_wrapperQml(std::move(wrapperQml)), m_guardLibrary(std::move(guardLibrary)) {}

WebEngineWebView::~WebEngineWebView() {
    dispose();
}

QCoro::Task<> WebEngineWebView::initialize() {
    QQmlEngine *engine = engineOf(m_surface);
    if (!engine) throw WebViewPlatformError(QStringLiteral("stage_gone"), QStringLiteral("the trailer stage is gone"));
    // Before anything starts the engine, which would end the process where its sandbox cannot run.
    if (const std::optional<WebViewStartRefusal> refusal = webEngineStartRefusal(currentWebEngineStartConditions()))
        throw WebViewPlatformError(QStringLiteral("environment"), webEngineStartRefusalReason(*refusal), *refusal);
    QString guardFailure;
    const GuardEntry guardEntry = loadGuardEntry(m_guardLibrary, guardFailure);
    if (!guardEntry)
        throw WebViewPlatformError(QStringLiteral("webview_creation"),
                                   QStringLiteral("the web view guard cannot be loaded: ") + guardFailure);
    QObject *profile = guardEntry(engine, &m_events);
    m_guard = profile ? profile->findChild<QObject *>(QString::fromLatin1(web_view_guard::kGuardObjectName)) : nullptr;
    if (!m_guard)
        throw WebViewPlatformError(QStringLiteral("webview_creation"),
                                   QStringLiteral("the web view guard gave no profile"));
    QQmlComponent component(engine, m_wrapperQml, QQmlComponent::PreferSynchronous);
    QObject *created = component.isReady() ? component.createWithInitialProperties(
                                                 {{QStringLiteral("host"), QVariant::fromValue<QObject *>(&m_events)},
                                                  {QStringLiteral("profile"), QVariant::fromValue(profile)}},
                                                 qmlContext(m_surface))
                                           : nullptr;
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        delete created;
        throw WebViewPlatformError(QStringLiteral("webview_creation"), component.errorString().trimmed());
    }
    item->setParent(m_surface);
    item->setParentItem(m_surface);
    m_item = item;
    // The stage may take the view with it; the page's process ends with the view.
    QObject::connect(item, &QObject::destroyed, &m_events,
                     [events = &m_events] { events->scriptWaits.releaseAll(false); });
    // The engine starts the view's page process with the view, and a process that cannot run ends without a
    // word to the page: a blank page shows whether it came up.
    m_events.startFailure.reset();
    m_events.awaitingStart = true;
    item->setProperty("url", QUrl(QStringLiteral("about:blank")));
    if (!m_events.startFailure) co_await qCoro(&m_events, &WebEngineViewEvents::startSettled);
    if (!m_events.startFailure->isEmpty()) {
        const QString failure = *m_events.startFailure;
        dispose();
        throw WebViewPlatformError(QStringLiteral("environment"), failure);
    }
}

void WebEngineWebView::setBackgroundColor(const QColor &color) {
    if (m_item) m_item->setProperty("backgroundColor", color);
}

void WebEngineWebView::denyPopups() {
    // The wrapper ignores every new-window request; this also stops scripts from asking.
    if (!m_item) return;
    if (QObject *settings = m_item->property("settings").value<QObject *>())
        settings->setProperty("javascriptCanOpenWindows", false);
}

void WebEngineWebView::subscribe(WebViewEvents events) {
    m_events.events = std::move(events);
}

void WebEngineWebView::unsubscribe() {
    m_events.events = WebViewEvents{};
}

void WebEngineWebView::addVirtualHostMapping(const QString &host, const QString &folder) {
    if (!m_item || !m_guard) throw std::runtime_error("web view is gone");
    m_virtualHosts[host.toLower()] = folder;
    QMetaObject::invokeMethod(m_guard, web_view_guard::kAcceptMessagesFrom, Q_ARG(QString, host.toLower()));
    QStringList scripts;
    for (const auto &[mappedHost, mappedFolder] : m_virtualHosts)
        scripts << bridgeScript(mappedHost);
    _call("offerBridges", scripts);
}

void WebEngineWebView::loadUrl(const QUrl &url) {
    if (!m_item) throw std::runtime_error("web view is gone");
    const auto mapped = m_virtualHosts.find(url.host().toLower());
    if (url.scheme() != QLatin1String("https") || mapped == m_virtualHosts.end()) {
        m_item->setProperty("url", url);
        return;
    }
    // The page is given the address as its base, so it runs with the virtual host's https origin.
    QFile page(mapped->second + QLatin1Char('/') + QFileInfo(url.path()).fileName());
    if (!page.open(QIODevice::ReadOnly)) throw std::runtime_error("host page cannot be read");
    _call("showHtml", QString::fromUtf8(page.readAll()), url);
}

QCoro::Task<> WebEngineWebView::executeScript(const QString &script) {
    if (!m_item) throw std::runtime_error("web view is gone");
    const int sent = ++m_scriptsSent;
    _call("runScript", script, sent);
    while (m_events.lastFinishedScript < sent) {
        WaitList::Awaiter settled = m_events.scriptWaits.wait();
        // The view may be gone when this resumes with false.
        if (!co_await settled) co_return;
    }
}

void WebEngineWebView::loadStringContent(const QString &html) {
    _call("showHtml", html, QUrl(QStringLiteral("about:blank")));
}

void WebEngineWebView::stop() {
    if (m_item) QMetaObject::invokeMethod(m_item, "stopLoading");
}

void WebEngineWebView::dispose() {
    m_events.events = WebViewEvents{};
    m_events.scriptWaits.releaseAll(false);
    if (m_guard) QMetaObject::invokeMethod(m_guard, web_view_guard::kRelease, Q_ARG(QObject *, &m_events));
    if (m_events.awaitingStart) m_events.settleStart(QStringLiteral("the view was closed"));
    if (!m_item) return;
    QQuickItem *item = m_item;
    m_item.clear();
    item->setVisible(false);
    item->deleteLater();
}

void WebEngineWebView::_call(const char *function, const QVariant &first, const QVariant &second) {
    if (!m_item) return;
    if (second.isValid())
        QMetaObject::invokeMethod(m_item, function, Q_ARG(QVariant, first), Q_ARG(QVariant, second));
    else
        QMetaObject::invokeMethod(m_item, function, Q_ARG(QVariant, first));
}

QCoro::Task<std::optional<QString>> WebEngineViewBackend::installedRuntimeVersion() {
    QQmlEngine *engine = engineOf(m_surface);
    if (!engine) throw WebViewMissingPluginError("no stage to show a web view in");
    QQmlComponent component(engine, m_wrapperQml, QQmlComponent::PreferSynchronous);
    if (!component.isReady()) throw WebViewMissingPluginError(component.errorString().toStdString());
    co_return loadedChromiumVersion();
}

void WebEngineViewBackend::prepareApplication() {
    // What the engine's own set-up call does, without linking its library to the program: that library
    // and Chromium's would be relocated at every start, and only the trailer uses them.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<WebView> WebEngineViewBackend::createWebView() {
    return std::make_unique<WebEngineWebView>(m_surface, m_wrapperQml, m_guardLibrary);
}

} // namespace nimbral
