#pragma once

#include "infrastructure/trailer/web_view_backend.h"
// moc cannot read <coroutine>, and needs nothing from it.
#ifndef Q_MOC_RUN
#include "infrastructure/playback/wait_list.h"
#endif

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <map>
#include <optional>

namespace nimbral {

// The page's reports as the QML view hands them over; plain invokables so the view can call them on a
// QtObject without knowing this type.
class WebEngineViewEvents : public QObject {
    Q_OBJECT

public:
    WebViewEvents events;
    int refusedPermissions = 0;
    // While the view shows its first, blank page: what became of it, once known (empty when it was shown).
    bool awaitingStart = false;
    std::optional<QString> startFailure;
    // Scripts the page has run, by the number each was sent with; a page runs them in order.
    int lastFinishedScript = 0;
    // Scripts awaited; released with false when the page can no longer run them.
    WaitList scriptWaits;

    Q_INVOKABLE void pageMessage(const QString &json);
    Q_INVOKABLE void navigationCompleted();
    Q_INVOKABLE void loadFailed(int errorDomain, int errorCode, const QString &errorString, bool stopped);
    Q_INVOKABLE void renderProcessEnded(int terminationStatus, int exitCode);
    Q_INVOKABLE void scriptFinished(int script);
    Q_INVOKABLE void permissionRefused(int feature);
    // Ends the wait for the blank page with `failure`, on the next turn of the loop.
    void settleStart(const QString &failure);

signals:
    void startSettled();
};

// The Qt WebEngine view of TrailerWebView.qml inside the trailer dialog's stage, fenced in by the web view
// guard (web_view_guard_protocol.h). The dialog owns the item; this holds it weakly, so steps on a view the
// dialog already destroyed do nothing.
class WebEngineWebView final : public WebView {
public:
    WebEngineWebView(QPointer<QQuickItem> surface, QUrl wrapperQml, QString guardLibrary);
    ~WebEngineWebView() override;

    // Where the engine cannot start (its sandbox cannot run here, or the view's page process ends as it starts)
    // this throws WebViewPlatformError "environment" with the reason, before the engine could end the process; a
    // sandbox that cannot run here also names its refusal. dispose() ends a start still waiting.
    QCoro::Task<> initialize() override;
    bool isInitialized() const override { return !m_item.isNull(); }
    void setBackgroundColor(const QColor &color) override;
    void denyPopups() override;
    void subscribe(WebViewEvents events) override;
    void unsubscribe() override;
    void addVirtualHostMapping(const QString &host, const QString &folder) override;
    void loadUrl(const QUrl &url) override;
    QCoro::Task<> executeScript(const QString &script) override;
    void loadStringContent(const QString &html) override;
    void stop() override;
    void dispose() override;

    QQuickItem *item() const { return m_item; }
    const WebEngineViewEvents &events() const { return m_events; }

private:
    void _call(const char *function, const QVariant &first, const QVariant &second = QVariant());

    QPointer<QQuickItem> m_surface;
    QUrl m_wrapperQml;
    QString m_guardLibrary;
    QPointer<QQuickItem> m_item;
    QPointer<QObject> m_guard;
    WebEngineViewEvents m_events;
    std::map<QString, QString> m_virtualHosts;
    int m_scriptsSent = 0;
};

// Web views in the trailer stage. The QML wrapper failing to load (no Qt WebEngine QML plugin) is the
// missing-plugin failure; a view is never shown without its guard.
class WebEngineViewBackend final : public IWebViewBackend {
public:
    static QUrl defaultWrapperQml() { return QUrl(QStringLiteral("qrc:/Nimbral/dialogs/trailer/TrailerWebView.qml")); }
    // Next to the program.
    static QString defaultGuardLibrary();

    explicit WebEngineViewBackend(QUrl wrapperQml = defaultWrapperQml(), QString guardLibrary = defaultGuardLibrary())
        : m_wrapperQml(std::move(wrapperQml)), m_guardLibrary(std::move(guardLibrary)) {}

    // Before the application object: the views draw through OpenGL and share the application's contexts.
    static void prepareApplication();

    QCoro::Task<std::optional<QString>> installedRuntimeVersion() override;
    std::unique_ptr<WebView> createWebView() override;
    void attachSurface(QQuickItem *surface) override { m_surface = surface; }

private:
    QUrl m_wrapperQml;
    QString m_guardLibrary;
    QPointer<QQuickItem> m_surface;
};

} // namespace nimbral
