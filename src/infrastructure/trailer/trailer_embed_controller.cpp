/*
 * Drives one trailer from its raw address to a playing web view, and then takes the view down.
 * initializeAndLoad checks the address and the Qt WebEngine runtime, starts a view and loads
 * either a local page that hosts a YouTube video or the address itself; the view's messages, load
 * errors and completed navigations then move m_status on, and `updated` is emitted. A watchdog
 * ends a start or a load that takes too long. stopAndDispose, or the destructor, sets
 * m_isDisposed, which turns away later events and makes a start-up still waiting leave without
 * loading anything.
 */
#include "infrastructure/trailer/trailer_embed_controller.h"

#include "core/async/run_detached.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/trailer_url_normalizer.h"
#include "infrastructure/trailer/trailer_host_directory.h"
#include "infrastructure/trailer/trailer_host_page.h"

#include <QPointer>
#include <chrono>

namespace nimbral {

namespace {

using namespace std::chrono_literals;

// Started once for the view's start and again for the load, so each gets its own 16 seconds.
constexpr auto kWatchdogInterval = 16s;
const QString kLogTag = QStringLiteral("TrailerEmbed");
// The page's process ends with its view, so the view stays until the stop script has run; a page that cannot
// run it (hung, or gone without a word) is not waited for any longer than this.
constexpr auto kStopScriptLimit = 3s;
const QColor kStageColor = QColor::fromRgba(0xFF070A0F);
// Named as the distribution ships it, so the message says what to install.
const QString kRuntimeName = QStringLiteral("The Qt WebEngine QML module (package qml6-module-qtwebengine)");

// A page loaded straight from an address may have no stopTrailer, so the script looks for it first
// and swallows what it throws.
const QString kStopScript = QStringLiteral("try { if (window.stopTrailer) window.stopTrailer(); } catch (_) {}");
const QString kBlankPage = QStringLiteral("<!DOCTYPE html><html><body style=\"background:#000\"></body></html>");

// What a page reports. A missing type stays empty and so matches none of the types
// _handleWebMessage acts on; `code` matters only for type "error".
struct PageMessage {
    QString type;
    std::optional<int64_t> code;
};

// Integer variants are taken as they are and the rest go through their text, so the string "150"
// and the number 150 give the same code.
std::optional<int64_t> codeOfVariant(const QVariant &code) {
    switch (code.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short: return code.toLongLong();
    default: return text::parseDecimalInteger(code.toString());
    }
}

std::optional<PageMessage> readMap(const QVariantMap &map) {
    return PageMessage{map.value(QStringLiteral("type")).toString(), codeOfVariant(map.value(QStringLiteral("code")))};
}

std::optional<PageMessage> readJsonText(const QString &text) {
    const json::ParseResult parsed = json::parse(QStringView(text));
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    PageMessage message;
    message.type = json::textForm(parsed.value, "type").value_or(QString());
    if (const json::Json *code = json::member(parsed.value, "code")) {
        if (code->is_number_integer())
            message.code = json::readInt64Strict(*code);
        else if (const std::optional<QString> codeText = json::textForm(*code))
            message.code = text::parseDecimalInteger(*codeText);
    }
    return message;
}

std::optional<PageMessage> readPageMessage(const QVariant &message) {
    if (message.metaType().id() == QMetaType::QVariantMap) return readMap(message.toMap());
    if (message.metaType().id() == QMetaType::QString) return readJsonText(message.toString());
    return std::nullopt;
}

void logFailure(SafeLogger *logger, const QString &what, const QString &failure) {
    if (logger) logger->warning(kLogTag, what + QStringLiteral(" failed: ") + failure);
}

// Runs `settled` once the script's task has ended, however it ended. The view goes next whatever the page did, so
// a failure changes nothing but the log.
QCoro::Task<> settleAfter(QCoro::Task<> script, std::function<void()> settled, SafeLogger *logger) {
    try {
        co_await std::move(script);
    } catch (const std::exception &error) {
        logFailure(logger, QStringLiteral("The page's stop script"), QString::fromUtf8(error.what()));
    } catch (...) {
        logFailure(logger, QStringLiteral("The page's stop script"), QStringLiteral("unknown exception"));
    }
    // Outside the try, so it runs after a failure as well; without it _runStopScript would wait
    // until its time limit.
    settled();
}

void disposeIgnoringFailure(WebView &view) {
    // A view that fails to go is left to its owner, the dialog's stage, which takes it along.
    try {
        view.dispose();
    } catch (...) {
    }
}

} // namespace

// How the web view's start ended. `settled` lets the waiting start-up go: with true once the start has ended, with
// false when the start-up stops waiting for it (the watchdog, or the controller going).
struct TrailerEmbedController::ViewStart {
    // The two results below are written before this is released with true, so a start-up woken
    // that way finds them complete.
    WaitList settled;
    std::optional<WebViewPlatformError> platformError;
    bool otherFailure = false;
};

TrailerEmbedController::TrailerEmbedController(IWebViewBackend &backend, PlaybackTimerSource &timers,
                                               TrailerHostSettings settings, QObject *parent)
    : QObject(parent), m_backend(backend), m_watchdogTimer(timers.createTimer(QStringLiteral("trailerWatchdog"))),
      m_stopScriptTimer(timers.createTimer(QStringLiteral("trailerStopScript"))), m_settings(std::move(settings)) {}

TrailerEmbedController::~TrailerEmbedController() {
    // A start-up or a teardown still waiting ends now, while everything it uses is here; a start-up resumed here
    // sees the controller torn down and only lets its view go.
    m_isDisposed = true;
    // The member is emptied before the release, since the start-up it resumes looks at
    // m_viewStart. QPointers to this object are still set in the destructor's body, so that
    // start-up passes its `self` check and leaves through m_isDisposed.
    if (const std::shared_ptr<ViewStart> start = std::exchange(m_viewStart, nullptr)) start->settled.releaseAll(false);
    m_stopScriptSettled.releaseAll(false);
    // A view is left here only when no teardown has taken it. Unsubscribing comes first because
    // the callbacks hold `this`.
    if (m_webviewController) {
        m_webviewController->unsubscribe();
        m_webviewController->dispose();
    }
}

QCoro::Task<> TrailerEmbedController::initializeAndLoad(std::optional<QString> trailerField) {
    if (m_isDisposed) co_return;
    // The controller can be destroyed during a co_await while this coroutine lives on, so `self`
    // is checked after each wait before a member is touched.
    const QPointer<TrailerEmbedController> self(this);
    const std::optional<QString> address = TrailerUrlNormalizer::normalize(trailerField);
    // Taken from the raw field, not from the normalized address. Either result is enough to go on,
    // and the video id wins when both exist.
    const std::optional<QString> videoId =
        trailerField ? TrailerUrlNormalizer::extractYoutubeVideoId(*trailerField) : std::nullopt;
    if (!address && !videoId) {
        _transitionToError(QStringLiteral("The provider supplied an invalid or unsupported trailer URL."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Invalid Trailer Link"));
        co_return;
    }

    std::optional<QString> version;
    try {
        version = co_await m_backend.installedRuntimeVersion();
    } catch (const WebViewMissingPluginError &) {
        if (!self) co_return;
        _transitionToError(kRuntimeName + QStringLiteral(" is required to play trailers inside DarezaZuruvo."),
                           TrailerEmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Required"));
        co_return;
    } catch (...) {
        version.reset();
    }
    if (!self || m_isDisposed) co_return;
    if (!version || text::isBlank(*version)) {
        _transitionToError(kRuntimeName + QStringLiteral(" was not found on this system. Install it to watch "
                                                         "trailers inside DarezaZuruvo, or open the trailer in "
                                                         "your browser."),
                           TrailerEmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Not Installed"));
        co_return;
    }

    std::optional<WebViewPlatformError> platformError;
    bool otherFailure = false;
    bool startTimedOut = false;
    std::shared_ptr<WebView> starting;
    try {
        starting = m_backend.createWebView();
    } catch (const WebViewPlatformError &error) {
        platformError = error;
    } catch (...) {
        otherFailure = true;
    }
    if (starting) {
        // Held by the member during the start, so a teardown can reach the view; `starting` keeps
        // it alive here after the member lets go.
        m_webviewController = starting;
        // An engine that never comes up is a player that does not respond, so the watchdog runs from here on.
        _startWatchdog();
        const auto start = std::make_shared<ViewStart>();
        m_viewStart = start;
        // The wait is set up before the start is launched, so a start that ends at once still
        // finds its waiter.
        WaitList::Awaiter settled = start->settled.wait();
        async::runDetached(_runViewStart(starting, start), {});
        const bool ended = co_await settled;
        if (!self) co_return;
        // The watchdog leaves m_viewStart set when it releases the wait, so it is cleared here,
        // but only if it still names this start.
        if (m_viewStart == start) m_viewStart.reset();
        startTimedOut = !ended;
        platformError = start->platformError;
        otherFailure = start->otherFailure;
    }
    // A teardown and the watchdog both release the wait with false; checking for the teardown
    // first keeps it from being reported as a time-out.
    if (m_isDisposed) {
        // The teardown ran while the view was starting; disposing again is harmless.
        if (starting) disposeIgnoringFailure(*starting);
        co_return;
    }
    if (startTimedOut) {
        // The start may still end some day; the view is let go now, so nothing ever loads into it.
        m_webviewController.reset();
        disposeIgnoringFailure(*starting);
        _transitionToError(QStringLiteral("The web engine that plays trailers did not start in time. You can open "
                                          "the trailer in your default browser instead."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Timed Out"));
        co_return;
    }
    // A refusal is looked at before the error code, and m_startRefusal is set before the
    // transition so that it is in place when `updated` is emitted.
    if (platformError && platformError->refusal) {
        // Installing anything would not help here: the panel gives the remedy for this refusal.
        m_startRefusal = platformError->refusal;
        _transitionToError(QStringLiteral("The embedded trailer player cannot start here (") +
                               platformError->message.value_or(platformError->code) + QStringLiteral(")."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Player Cannot Start"));
        co_return;
    }
    // The code is searched in lower case, so "Environment_Failed" would match "environment" and
    // ask for the package, while codes with neither word get the plain start error. Without a
    // message the code itself is shown.
    if (platformError) {
        if (platformError->code.toLower().contains(QStringLiteral("environment")) ||
            platformError->code.toLower().contains(QStringLiteral("webview_creation")))
            // The message, when there is one, is the reason the user can act on.
            _transitionToError(
                QStringLiteral("Could not initialize the Qt WebEngine environment (") +
                    platformError->message.value_or(platformError->code) +
                    QStringLiteral("). Ensure the qml6-module-qtwebengine package is installed and up to "
                                   "date."),
                TrailerEmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Initialization Failed"));
        else
            _transitionToError(QStringLiteral("Could not start the embedded trailer player (") +
                                   platformError->message.value_or(platformError->code) + QStringLiteral(")."),
                               TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Player Error"));
        co_return;
    }
    if (otherFailure) {
        _transitionToError(QStringLiteral("Could not start the embedded trailer player."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Player Error"));
        co_return;
    }

    try {
        m_webviewController->setBackgroundColor(kStageColor);
        m_webviewController->denyPopups();
    } catch (...) {
    }
    // The callbacks hold a bare `this`; that works because the teardown and the destructor
    // unsubscribe before they dispose the view.
    m_webviewController->subscribe(WebViewEvents{
        [this](const QVariant &message) { _handleWebMessage(message); },
        [this](const WebLoadError &error) { _handleWebLoadError(error); },
        [this] { _handleNavigationCompleted(); },
    });
    m_subscribed = true;
    _startWatchdog();

    // At least one of the two exists after the first check, so `address` is set whenever there is
    // no video id.
    if (videoId)
        _loadHostPage(*videoId);
    else
        _loadDirectly(*address);
}

void TrailerEmbedController::_loadHostPage(const QString &videoId) {
    // The host page reports for itself, so _handleNavigationCompleted must not take its loading
    // for readiness; ready comes from a "ready" or "state" message.
    m_usesDirectNavigation = false;
    try {
        // The page is written, its folder mapped to the virtual host, and only then is the address
        // loaded, since the load needs both the file and the mapping.
        writeTrailerHostPage(m_settings.hostDirectory, QString::fromUtf16(trailer_host_page::kPageFileName),
                             trailer_host_page::html(m_settings.playerScriptAddress).toUtf8());
        if (m_isDisposed) return;
        m_webviewController->addVirtualHostMapping(QString::fromUtf16(trailer_host_page::kVirtualHostName),
                                                   m_settings.hostDirectory);
        m_webviewController->loadUrl(trailer_host_page::address(videoId));
        emit updated();
    } catch (...) {
        _transitionToError(QStringLiteral("Could not prepare the embedded YouTube trailer player."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Failed to Load Trailer"));
    }
}

void TrailerEmbedController::_loadDirectly(const QString &address) {
    m_usesDirectNavigation = true;
    try {
        m_webviewController->loadUrl(QUrl(address));
        emit updated();
    } catch (...) {
        _transitionToError(QStringLiteral("Could not navigate to the trailer address."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Failed to Load Trailer"));
    }
}

// The view is shared with the start-up: it stays while its start runs, even once the controller has let it go.
QCoro::Task<> TrailerEmbedController::_runViewStart(std::shared_ptr<WebView> view, std::shared_ptr<ViewStart> start) {
    // Uses only its two shared arguments and no member, so it can end after the controller has
    // gone.
    try {
        co_await view->initialize();
    } catch (const WebViewPlatformError &error) {
        start->platformError = error;
    } catch (...) {
        start->otherFailure = true;
    }
    start->settled.releaseAll(true);
}

// The first call starts the teardown and later ones wait for that same one, so the view is taken
// down once however often this is called.
QCoro::Task<> TrailerEmbedController::stopAndDispose() {
    if (!m_teardown.isValid()) m_teardown = async::SharedTask<void>(_tearDown());
    return m_teardown.wait();
}

QCoro::Task<> TrailerEmbedController::_tearDown() {
    // Set before the first wait, so events, timers and start-ups that run meanwhile see the
    // controller as gone.
    m_isDisposed = true;
    _cancelWatchdog();
    // A start-up still waiting for its view ends now, not whenever (if ever) the disposed view's start ends.
    if (const std::shared_ptr<ViewStart> start = std::exchange(m_viewStart, nullptr)) start->settled.releaseAll(false);
    // Moved into the coroutine: the destructor then finds no view to dispose, and the view lives
    // until this teardown ends even if the controller goes during the stop script.
    const std::shared_ptr<WebView> view = std::move(m_webviewController);
    if (view && m_subscribed) view->unsubscribe();
    m_subscribed = false;
    onEscapeRequested = nullptr;
    disconnect(this, &TrailerEmbedController::updated, nullptr, nullptr);
    if (!view) co_return;
    if (view->isInitialized()) {
        co_await _runStopScript(*view);
        // Each step has its own guard, so a failed blank page does not keep the view from being
        // stopped.
        const auto ignoringFailure = [](const std::function<void()> &step) {
            try {
                step();
            } catch (...) {
            }
        };
        ignoringFailure([&] { view->loadStringContent(kBlankPage); });
        ignoringFailure([&] { view->stop(); });
    }
    try {
        view->dispose();
    } catch (...) {
    }
}

QCoro::Task<> TrailerEmbedController::_runStopScript(WebView &view) {
    // The wait ends by whichever comes first: the script's end, the time limit or the destructor.
    // It is set up before the timer and the script start, so neither can be missed.
    WaitList::Awaiter settled = m_stopScriptSettled.wait();
    m_stopScriptTimer->start(kStopScriptLimit, false, [this] { m_stopScriptSettled.releaseAll(false); });
    const QPointer<TrailerEmbedController> self(this);
    const auto ran = [self] {
        if (self) self->m_stopScriptSettled.releaseAll(true);
    };
    try {
        async::runDetached(settleAfter(view.executeScript(kStopScript), ran, m_settings.logger), {});
    } catch (...) {
        // Launching the script failed outright, so the wait is released from here instead of
        // running to the limit.
        ran();
    }
    co_await settled;
    // Reached during the destructor too, which releases the wait from its body, while the timer
    // still exists.
    m_stopScriptTimer->stop();
}

void TrailerEmbedController::_transitionToError(const QString &message, TrailerEmbedStatus status,
                                                const QString &title) {
    if (m_isDisposed) return;
    _cancelWatchdog();
    // All three fields are set before the signal, so a listener sees the status with its own title
    // and message.
    m_status = status;
    m_errorTitle = title;
    m_errorMessage = message;
    emit updated();
}

void TrailerEmbedController::_startWatchdog() {
    m_watchdogTimer->stop();
    m_watchdogTimer->start(kWatchdogInterval, false, [this] {
        if (m_isDisposed || m_status != TrailerEmbedStatus::loading) return;
        // The start-up records its own time-out once it stops waiting.
        if (const std::shared_ptr<ViewStart> start = m_viewStart) {
            start->settled.releaseAll(false);
            return;
        }
        _transitionToError(QStringLiteral("The embedded trailer player did not respond in time. You can open the "
                                          "trailer in your default browser instead."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Timed Out"));
    });
}

void TrailerEmbedController::_cancelWatchdog() {
    m_watchdogTimer->stop();
}

void TrailerEmbedController::_setReady() {
    m_status = TrailerEmbedStatus::ready;
    emit updated();
}

void TrailerEmbedController::_handleNavigationCompleted() {
    if (!m_usesDirectNavigation || m_status != TrailerEmbedStatus::loading || m_isDisposed) return;
    _cancelWatchdog();
    _setReady();
}

void TrailerEmbedController::_handleWebLoadError(const WebLoadError &error) {
    // A canceled load is no failure, and an error that comes once the status has left loading does
    // not disturb a playing trailer or replace an earlier message.
    if (m_isDisposed || error.operationCanceled || m_status != TrailerEmbedStatus::loading) return;
    _cancelWatchdog();
    _transitionToError(QStringLiteral("Could not connect to the trailer service (") + error.name +
                           QStringLiteral("). Check your network connection or try opening the trailer in your "
                                          "browser."),
                       TrailerEmbedStatus::unavailable, QStringLiteral("Network Error Loading Trailer"));
}

void TrailerEmbedController::_handleWebMessage(const QVariant &message) {
    if (m_isDisposed) return;
    const std::optional<PageMessage> page = readPageMessage(message);
    if (!page) return;
    if (page->type == QLatin1String("escape")) {
        // A copy: the callback may tear this controller down, which clears it.
        if (const std::function<void()> escape = onEscapeRequested) escape();
        return;
    }
    // Accepted in any status but ready, so a player that reports late replaces an error such as a
    // time-out.
    if (page->type == QLatin1String("ready")) {
        _cancelWatchdog();
        if (m_status != TrailerEmbedStatus::ready) _setReady();
        return;
    }
    // Only a loading trailer becomes ready by this message, so repeated ones emit nothing and an
    // error stays.
    if (page->type == QLatin1String("state")) {
        _cancelWatchdog();
        if (m_status == TrailerEmbedStatus::loading) _setReady();
        return;
    }
    // Unknown types leave both the status and the watchdog as they were.
    if (page->type != QLatin1String("error")) return;
    _cancelWatchdog();
    // An empty code equals none of the numbers and ends in the general message. The dereference
    // below happens only after a match: 150 gives "Error 150" and embeddingBlocked.
    const std::optional<int64_t> code = page->code;
    if (code == 2 || code == 100) {
        _transitionToError(QStringLiteral("This trailer is no longer available on YouTube (removed, private, or "
                                          "invalid video ID)."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Unavailable"));
    } else if (code == 101 || code == 150 || code == 153) {
        _transitionToError(QStringLiteral("The owner of this YouTube trailer has restricted playback inside embedded "
                                          "players (Error ") +
                               QString::number(*code) + QStringLiteral("). You can watch it in your default browser."),
                           TrailerEmbedStatus::embeddingBlocked, QStringLiteral("Embedding Disabled by Video Owner"));
    } else {
        _transitionToError(QStringLiteral("The embedded trailer player encountered an error while loading the video."),
                           TrailerEmbedStatus::unavailable, QStringLiteral("Trailer Playback Error"));
    }
}

} // namespace nimbral
