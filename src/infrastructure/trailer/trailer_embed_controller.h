#pragma once

#include "infrastructure/playback/playback_timer.h"
#include "infrastructure/trailer/trailer_embed_status.h"
#include "infrastructure/trailer/web_view_backend.h"
// moc cannot read <coroutine>, and needs nothing from it.
#ifndef Q_MOC_RUN
#include "core/async/shared_task.h"
#include "infrastructure/playback/wait_list.h"
#endif

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class SafeLogger;

// Where the host page goes and what it loads; production uses the data folder and the video site. Failures that
// reach no status go to the logger, when there is one.
struct TrailerHostSettings {
    QString hostDirectory;
    QUrl playerScriptAddress;
    SafeLogger *logger = nullptr;
};

// Plays one trailer in an embedded web view: a video of the video site through our host page, any
// other http(s) address directly. Every failure becomes a status with a title and a message; nothing
// throws to the dialog. After stopAndDispose() nothing changes any more and `updated` is never emitted
// again. UI thread only; the backend, the timers and the logger must outlive the controller.
class TrailerEmbedController : public QObject {
    Q_OBJECT

public:
    TrailerEmbedController(IWebViewBackend &backend, PlaybackTimerSource &timers, TrailerHostSettings settings,
                           QObject *parent = nullptr);
    ~TrailerEmbedController() override;

    // The page asked to leave (Escape inside it); the dialog's close request.
    std::function<void()> onEscapeRequested;

    TrailerEmbedStatus status() const { return m_status; }
    std::optional<QString> errorTitle() const { return m_errorTitle; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    // Why the web view refused to start here, when that is the recorded failure.
    std::optional<WebViewStartRefusal> startRefusal() const { return m_startRefusal; }
    bool isDisposed() const { return m_isDisposed; }
    bool usesDirectNavigation() const { return m_usesDirectNavigation; }
    WebView *webviewController() const { return m_webviewController.get(); }

    // Completes when loading has started or a failure is recorded. The watchdog bounds the web view's start as
    // well as the page's.
    QCoro::Task<> initializeAndLoad(std::optional<QString> trailerField);
    // Tears the web view down once: the page's stop script runs to its end (or until a few seconds have passed)
    // before the view is blanked and disposed. Every call completes when that teardown has.
    QCoro::Task<> stopAndDispose();

signals:
    // Each status change, and once a load has started.
    void updated();

private:
    struct ViewStart;

    void _transitionToError(const QString &message, TrailerEmbedStatus status, const QString &title);
    void _handleWebMessage(const QVariant &message);
    void _handleWebLoadError(const WebLoadError &error);
    void _handleNavigationCompleted();
    void _startWatchdog();
    void _cancelWatchdog();
    void _setReady();
    void _loadHostPage(const QString &videoId);
    void _loadDirectly(const QString &address);
    QCoro::Task<> _tearDown();
    QCoro::Task<> _runStopScript(WebView &view);
    static QCoro::Task<> _runViewStart(std::shared_ptr<WebView> view, std::shared_ptr<ViewStart> start);

    IWebViewBackend &m_backend;
    std::unique_ptr<PlaybackTimer> m_watchdogTimer;
    std::unique_ptr<PlaybackTimer> m_stopScriptTimer;
    // The teardown waits here for the page's stop script; true when the page ran it.
    WaitList m_stopScriptSettled;
    async::SharedTask<void> m_teardown;
    // The web view's start while it runs; the watchdog ends the wait for it.
    std::shared_ptr<ViewStart> m_viewStart;
    TrailerHostSettings m_settings;
    // Shared with a start-up still waiting on it, so a teardown meanwhile cannot free it under that wait.
    std::shared_ptr<WebView> m_webviewController;
    bool m_subscribed = false;
    TrailerEmbedStatus m_status = TrailerEmbedStatus::loading;
    std::optional<QString> m_errorTitle;
    std::optional<QString> m_errorMessage;
    std::optional<WebViewStartRefusal> m_startRefusal;
    bool m_isDisposed = false;
    bool m_usesDirectNavigation = false;
};

} // namespace nimbral
