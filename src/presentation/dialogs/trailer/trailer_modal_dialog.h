#pragma once

#include "infrastructure/desktop/browser_launcher.h"
#include "infrastructure/playback/playback_timer.h"
#include "infrastructure/trailer/trailer_host_page.h"
#include "infrastructure/trailer/web_view_backend.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace nimbral {

class DialogRouter;
class L10nBridge;
class SafeLogger;

// Where the trailer page and its helpers come from, and where the player's failures that no panel shows are
// logged (nowhere without a logger); production keeps the defaults.
struct TrailerModalSettings {
    QString hostDirectory;
    QUrl playerScriptAddress = QUrl(QString::fromUtf16(trailer_host_page::kDefaultPlayerScriptAddress));
    SafeLogger *logger = nullptr;
};

// One web view backend per dialog.
using WebViewBackendFactory = std::function<std::unique_ptr<IWebViewBackend>()>;

// Plays a trailer in a modal over everything else. Main playback is paused first and is never resumed
// here. UI thread only.
class TrailerModalDialog : public QObject {
    Q_OBJECT

public:
    // Router, timers, language bridge and logger must outlive the dialogs shown; `isCallerGone` says whether the
    // screen that asked has gone meanwhile.
    TrailerModalDialog(DialogRouter &router, PlaybackTimerSource &timers, std::shared_ptr<BrowserLauncher> launcher,
                       const L10nBridge &l10n, WebViewBackendFactory backends, TrailerModalSettings settings,
                       std::function<bool()> isCallerGone = {}, QObject *parent = nullptr);

    // Awaits `pause`, then shows the dialog and completes once it has closed and its web view is torn down.
    // A failure to show reaches the caller.
    QCoro::Task<> show(std::function<QCoro::Task<>()> pause, QString title, QString url);

private:
    DialogRouter &m_router;
    PlaybackTimerSource &m_timers;
    std::shared_ptr<BrowserLauncher> m_launcher;
    const L10nBridge &m_l10n;
    WebViewBackendFactory m_backends;
    TrailerModalSettings m_settings;
    std::function<bool()> m_isCallerGone;
};

} // namespace nimbral
