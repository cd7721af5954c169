/*
 * Fetches the details of one series or one movie from an Xtream server and hands the reply to
 * XtreamDetailsParser. Both fetches take the same path: prepare the endpoint, build the address,
 * await the body, parse it, log the cuts and return the details. The parse runs in place or on a
 * shared pool of one thread, as parsesOnWorker decides from the body. One OperationToken covers
 * the whole operation and is checked again after each await, and the HTTP client is closed before
 * a result or an error leaves the coroutine.
 */
#include "infrastructure/xtream/xtream_details_client.h"

#include "core/async/worker.h"
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/net/http_client.h"
#include "core/security/url_sanitizer.h"
#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_details_parser.h"

#include <atomic>
#include <exception>
#include <optional>
#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;

// The trimmed credentials, registered for redaction before any address carries them, and the server.
struct DetailsEndpoint {
    QString username;
    QString password;
    Uri server;
    QString serverUrl; // the normalised text, as stream addresses start
};

// Throws when the server address is unusable; the caller supplies the message so that it can name
// what could not be loaded.
DetailsEndpoint prepareEndpoint(const XtreamCredentials &credentials, const QString &invalidServerMessage) {
    DetailsEndpoint endpoint;
    endpoint.username = text::trim(credentials.username);
    endpoint.password = text::trim(credentials.password);
    // Registered before the address is checked, so redaction already knows both values if the
    // check below throws. The trimmed forms are registered because those are the ones sent.
    UrlSanitizer::registerSensitiveValues({endpoint.username, endpoint.password});
    const UrlValidationResult validated = UrlSanitizer::normalizeXtreamServerUrl(credentials.serverUrl);
    // Both conditions are needed: the uri is dereferenced right after.
    if (!validated.isValid || !validated.uri)
        throw XtreamException(u"Invalid Xtream Server URL"_s, invalidServerMessage);
    endpoint.server = *validated.uri;
    endpoint.serverUrl = validated.effectiveUrlString();
    return endpoint;
}

// The token's cancellation as a question the parse asks on its worker.
json::StopRequested stopRequestedBy(OperationToken &token) {
    // Shared between the token's callback and the returned question, so whichever lives longer
    // still finds a valid flag and the worker does not touch the token. Relaxed order is enough
    // because the flag guards no other data; the parse only has to notice it eventually.
    auto canceled = std::make_shared<std::atomic_bool>(false);
    token.onCancel([canceled] { canceled->store(true, std::memory_order_relaxed); });
    return [canceled] { return canceled->load(std::memory_order_relaxed); };
}

// The parameters are taken by value so that the coroutine frame owns them while it is suspended;
// references could dangle by then.
QCoro::Task<SeriesDetails> parseSeries(QString baseAddress, QString body, QString password, SeriesItemPtr series,
                                       QString username, json::StopRequested stopRequested) {
    // Asked before the body is moved into either branch. A body that does not need the worker is
    // parsed on the calling thread, without a thread switch.
    if (!XtreamDetailsClient::parsesOnWorker(body)) {
        co_return XtreamDetailsParser::parseSeriesDetailsResponseSync(std::move(baseAddress), std::move(body),
                                                                      std::move(password), std::move(series),
                                                                      std::move(username), stopRequested);
    }
    // The job owns its inputs because it runs on another thread. The lambda is not mutable, so its
    // captures are const inside and are passed on without a move.
    auto job = [baseAddress = std::move(baseAddress), body = std::move(body), password = std::move(password),
                series = std::move(series), username = std::move(username), stopRequested = std::move(stopRequested)] {
        return XtreamDetailsParser::parseSeriesDetailsResponseSync(baseAddress, body, password, series, username,
                                                                   stopRequested);
    };
    QCoro::Task<SeriesDetails> parsing = async::onWorker(&XtreamDetailsClient::parseThread(), std::move(job));
    co_return co_await parsing;
}

// Follows parseSeries, but the movie parser needs neither the server address nor the credentials.
QCoro::Task<VodDetails> parseMovie(QString body, VodItemPtr movie, json::StopRequested stopRequested) {
    if (!XtreamDetailsClient::parsesOnWorker(body))
        co_return XtreamDetailsParser::parseVodDetailsResponseSync(std::move(body), std::move(movie), stopRequested);
    auto job = [body = std::move(body), movie = std::move(movie), stopRequested = std::move(stopRequested)] {
        return XtreamDetailsParser::parseVodDetailsResponseSync(body, movie, stopRequested);
    };
    QCoro::Task<VodDetails> parsing = async::onWorker(&XtreamDetailsClient::parseThread(), std::move(job));
    co_return co_await parsing;
}

// With one thread, parses sent to the pool run one after another, so several large replies do not
// occupy several cores or pile up their trees in memory at once.
struct OneThread : QThreadPool {
    OneThread() { setMaxThreadCount(1); }
};

// Created on first use. At exit the pool's destructor waits for a running parse, which is one more
// reason for the parse to be able to stop early.
Q_GLOBAL_STATIC(OneThread, detailsParseThread)

} // namespace

XtreamDetailsClient::XtreamDetailsClient(SafeLogger &logger, XtreamDetailsSettings settings)
    : m_logger(logger), m_settings(settings) {}

// Must not be called after static destruction has begun, when the pool no longer exists.
QThreadPool &XtreamDetailsClient::parseThread() {
    return *detailsParseThread;
}

// The logger and settings members are used after suspension, so this client must outlive the
// returned task.
QCoro::Task<SeriesDetails> XtreamDetailsClient::fetchSeriesDetails(XtreamCredentials credentials, SeriesItemPtr series,
                                                                   std::shared_ptr<OperationToken> token) const {
    // A caller without a token gets a fresh one, so the code below can use it without null checks.
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    const DetailsEndpoint endpoint =
        prepareEndpoint(credentials, u"Cannot fetch series episodes without a valid server URL."_s);
    // The name is read again after the awaits. The series pointer stays in this frame and
    // parseSeries gets a copy of it, not a move, so the item remains alive.
    const QString &name = series->name();
    const QString &seriesId = series->seriesId();

    const std::unique_ptr<net::HttpClient> client = XtreamClient::_createHttpClient(token);
    // Declared outside the try block because the result is made inside it but returned after the
    // client is closed.
    std::optional<SeriesDetails> details;
    std::exception_ptr failed;
    try {
        const Uri address = XtreamClient::_buildApiUri(endpoint.server, endpoint.username, endpoint.password,
                                                       u"get_series_info", {{u"series_id"_s, seriesId}});
        m_logger.info(XtreamClient::kLogTag,
                      u"Fetching seasons & episodes for series \""_s + name + u"\" (series_id="_s + seriesId + u')');
        QCoro::Task<QString> fetching =
            XtreamClient::_fetchUtf8Body(client.get(), u"Series episodes ("_s + text::isolateBidi(name) + u')',
                                         m_settings.requestTimeout, token, address);
        QString body = co_await fetching;
        // A cancellation that arrived during the download stops here, before any parsing starts.
        token->throwIfCanceled();
        // The series parser also receives the server address and credentials, which it needs
        // besides the body. The body is moved, as nothing here reads it again.
        QCoro::Task<SeriesDetails> parsing = parseSeries(endpoint.serverUrl, std::move(body), endpoint.password, series,
                                                         endpoint.username, stopRequestedBy(*token));
        details.emplace(co_await parsing);
        // Details completed despite a late cancellation are discarded, and no success is logged
        // for them.
        token->throwIfCanceled();
        logIntakeCuts(m_logger, XtreamClient::kLogTag, u"Series details ("_s + text::isolateBidi(name) + u')',
                      details->intakeCuts());
        m_logger.info(XtreamClient::kLogTag, u"Loaded "_s + QString::number(details->seasons().size()) +
                                                 u" season(s) ("_s + QString::number(details->totalEpisodes()) +
                                                 u" episodes) for \""_s + name + u"\"."_s);
    } catch (...) {
        // Held back instead of rethrown at once, so that success, failure and cancellation share
        // the single close below.
        failed = std::current_exception();
    }
    client->close();
    if (failed) std::rethrow_exception(failed);
    // Without a stored exception the emplace has run, so the optional holds a value and can be
    // moved from.
    co_return std::move(*details);
}

QCoro::Task<VodDetails> XtreamDetailsClient::fetchVodDetails(XtreamCredentials credentials, VodItemPtr movie,
                                                             std::shared_ptr<OperationToken> token) const {
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    const DetailsEndpoint endpoint =
        prepareEndpoint(credentials, u"Cannot fetch movie details without a valid server URL."_s);
    const QString &name = movie->name();
    // The stream id is preferred and the item's own id is the fallback. This is a copy, so it does
    // not depend on the temporary optional.
    const QString vodId = movie->vodStreamId().value_or(movie->id());

    const std::unique_ptr<net::HttpClient> client = XtreamClient::_createHttpClient(token);
    std::optional<VodDetails> details;
    std::exception_ptr failed;
    try {
        const Uri address = XtreamClient::_buildApiUri(endpoint.server, endpoint.username, endpoint.password,
                                                       u"get_vod_info", {{u"vod_id"_s, vodId}});
        m_logger.info(XtreamClient::kLogTag,
                      u"Fetching VOD details for movie \""_s + name + u"\" (vod_id="_s + vodId + u')');
        QCoro::Task<QString> fetching =
            XtreamClient::_fetchUtf8Body(client.get(), u"Movie details ("_s + text::isolateBidi(name) + u')',
                                         m_settings.requestTimeout, token, address);
        QString body = co_await fetching;
        token->throwIfCanceled();
        // The token's cancellation reaches the movie parse through its own flag, just as it does
        // for a series.
        QCoro::Task<VodDetails> parsing = parseMovie(std::move(body), movie, stopRequestedBy(*token));
        details.emplace(co_await parsing);
        token->throwIfCanceled();
        logIntakeCuts(m_logger, XtreamClient::kLogTag, u"Movie details ("_s + text::isolateBidi(name) + u')',
                      details->intakeCuts());
    } catch (...) {
        failed = std::current_exception();
    }
    // Reached on both paths because the catch block above stores the error instead of letting it
    // leave.
    client->close();
    if (failed) std::rethrow_exception(failed);
    co_return std::move(*details);
}

} // namespace nimbral
