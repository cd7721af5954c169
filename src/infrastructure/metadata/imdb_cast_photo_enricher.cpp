/*
 * Finds photos of cast members through the IMDb suggestion service and remembers the answers. A
 * cast list is reduced to distinct names without a photo or a cached answer; each name then passes
 * the cache, the common backoff and the table of running lookups before it waits for a request
 * slot. The reply is judged by status and body and stored under the normalized name, with an
 * expiry for temporary failures and none for definite answers. Failures while fetching or judging
 * become a transient result instead of reaching the caller.
 */
#include "infrastructure/metadata/imdb_cast_photo_enricher.h"

#include "core/logging/safe_logger.h"
#include "core/net/http_client.h"
#include "core/regex/regex.h"
#include "core/text/text.h"

#include <QSet>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

const QString kLogTag = QStringLiteral("imdb-cast");

// A 2xx answer whose body is not JSON at all.
class MalformedSuggestionJson : public std::runtime_error {
public:
    MalformedSuggestionJson() : std::runtime_error("The suggestion answer is not JSON") {}
};

// A null token means the work cannot be cancelled.
bool isCanceled(const std::shared_ptr<OperationToken> &token) {
    return token && token->isCanceled();
}

ImdbCastPhotoResult transientError() {
    return ImdbCastPhotoResult(ImdbCastPhotoMatchStatus::transientError);
}

// The class name of the exception being handled, without its namespaces; the log never carries the
// message, which may quote the address or the body.
QString currentExceptionTypeName() {
    // Yields a type only while an exception is being handled, so this is called from inside a
    // catch block. It also covers exceptions not derived from std::exception.
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type) return QStringLiteral("unknown");
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type->name());
    // The demangler allocates with malloc, so its result goes to free, which accepts the null left
    // by a failure. The name was copied above.
    std::free(demangled);
    // Keeps what follows the last scope mark: "nimbral::net::HttpTransportException" is logged as
    // "HttpTransportException".
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

} // namespace

// An empty fetcher or a null clock is replaced by the built-in one, so either can be supplied
// without the other.
ImdbCastPhotoEnricher::ImdbCastPhotoEnricher(SafeLogger &logger, ImdbCastPhotoEnricherSettings settings)
    : m_logger(logger), m_suggestionServiceBase(std::move(settings.suggestionServiceBase)),
      m_requestTimeout(settings.requestTimeout),
      m_httpFetcher(settings.httpFetcher ? std::move(settings.httpFetcher) : &_defaultHttpFetcher),
      m_clock(settings.clock ? std::move(settings.clock) : std::make_shared<SystemClock>()) {}

// --- Addresses ---

QString ImdbCastPhotoEnricher::normalizeQuerySlug(const QString &name) {
    QString slug = normalizeComparisonName(name);
    if (slug.isEmpty()) return {};
    slug.replace(QLatin1Char(' '), QLatin1Char('_'));
    NIMBRAL_FIXED_REGEX(slugStart, "^[a-z0-9]$", Regex::Flag::None);
    // The first character becomes a path segment of its own in the address, so it must be a letter
    // or digit; one-character names are refused as well.
    if (slug.size() < 2 || !slugStart.test(slug.left(1))) return {};
    return slug;
}

std::optional<Uri> ImdbCastPhotoEnricher::buildSuggestionUri(const QString &name) {
    return buildSuggestionUri(name, ImdbCastPhotoEnricherSettings().suggestionServiceBase);
}

std::optional<Uri> ImdbCastPhotoEnricher::buildSuggestionUri(const QString &name, const Uri &serviceBase) {
    const QString slug = normalizeQuerySlug(name);
    // A normalized name "jane doe" gives the slug "jane_doe" and the path
    // "/suggestion/j/jane_doe.json".
    if (slug.isEmpty()) return std::nullopt;
    // The slug holds only a–z, 0–9 and "_", so the path needs no encoding.
    const QString path =
        QStringLiteral("/suggestion/") + slug.left(1) + QLatin1Char('/') + slug + QStringLiteral(".json");
    // Only scheme, host and port come from the base; its path, query and fragment are replaced or
    // removed.
    return serviceBase.withPath(path).withQuery(std::nullopt).withFragment(std::nullopt);
}

// --- Cache ---

const ImdbCastPhotoEnricher::CachedCastPhotoEntry *
ImdbCastPhotoEnricher::_getValidCacheEntry(const QString &normalizedName) {
    // Expiry is judged before touch, so an outdated entry is removed instead of being touched. An
    // entry without expiry does not age, and one read exactly at its expiry still counts. The
    // returned pointer leads into the cache, so callers copy what they need before they suspend.
    const CachedCastPhotoEntry *entry = m_cache.peek(normalizedName);
    if (!entry) return nullptr;
    if (entry->expiresAt && m_clock->now() > *entry->expiresAt) {
        m_cache.remove(normalizedName);
        return nullptr;
    }
    return m_cache.touch(normalizedName);
}

void ImdbCastPhotoEnricher::_putCacheEntry(const QString &normalizedName, ImdbCastPhotoResult result,
                                           std::optional<Instant> expiresAt) {
    m_cache.put(normalizedName, CachedCastPhotoEntry{std::move(result), expiresAt});
}

ImdbCastPhotoResult ImdbCastPhotoEnricher::_cacheTransientError(const QString &normalizedName, Instant until) {
    _putCacheEntry(normalizedName, transientError(), until);
    return transientError();
}

// Answers from the cache alone and sends no request. No value may mean an unknown name, an expired
// entry or a cached answer without a photo.
std::optional<QString> ImdbCastPhotoEnricher::getCachedPhotoUrl(const QString &name) {
    const QString normalizedName = normalizeComparisonName(name);
    if (normalizedName.isEmpty()) return std::nullopt;
    const CachedCastPhotoEntry *entry = _getValidCacheEntry(normalizedName);
    if (!entry || !entry->result.hasPhoto()) return std::nullopt;
    return entry->result.photoUrl();
}

// --- Lookups ---

QCoro::Task<> ImdbCastPhotoEnricher::enrichDisplayedCast(CastMemberList members, std::function<void()> onPhotoFound,
                                                         std::shared_ptr<OperationToken> token) {
    if (members.empty() || isCanceled(token)) co_return;
    QStringList names;
    QSet<QString> seen;
    // The limit applies to the members looked at, not to requests sent: members who already have a
    // photo or repeat a name use up places too.
    const std::size_t examined = std::min(members.size(), maxLookupsPerCall);
    for (std::size_t i = 0; i < examined; ++i) {
        const CastMember &member = members[i];
        if (member.photoUrl() && !text::isBlank(*member.photoUrl())) continue;
        QString name = text::trim(member.name());
        const QString normalizedName = normalizeComparisonName(name);
        if (normalizedName.isEmpty() || seen.contains(normalizedName)) continue;
        seen.insert(normalizedName);
        // Any valid entry stops the lookup here, including a cached miss or a temporary failure
        // that has not expired.
        if (_getValidCacheEntry(normalizedName)) continue;
        names.append(std::move(name));
    }
    if (names.isEmpty() || isCanceled(token)) co_return;

    // Every lookup starts here at once; the request slots do the throttling.
    std::vector<QCoro::Task<>> lookups;
    lookups.reserve(static_cast<std::size_t>(names.size()));
    for (const QString &name : names)
        lookups.push_back(_lookupAndNotify(name, onPhotoFound, token));
    // Awaiting one after another does not serialise the lookups, which are already under way; it
    // only holds this call until they have finished.
    for (const QCoro::Task<> &lookup : lookups)
        co_await lookup;
}

QCoro::Task<> ImdbCastPhotoEnricher::_lookupAndNotify(QString name, std::function<void()> onPhotoFound,
                                                      std::shared_ptr<OperationToken> token) {
    if (isCanceled(token)) co_return;
    QCoro::Task<ImdbCastPhotoResult> looking = lookupActorPhoto(std::move(name), token);
    const ImdbCastPhotoResult result = co_await looking;
    // The token is tested again because it may have been cancelled during the wait. The photo then
    // stays in the cache, but the callback is not run.
    if (!isCanceled(token) && result.hasPhoto() && onPhotoFound) onPhotoFound();
}

QCoro::Task<ImdbCastPhotoResult> ImdbCastPhotoEnricher::lookupActorPhoto(QString name,
                                                                         std::shared_ptr<OperationToken> token) {
    // The steps go from cheapest to dearest: validity, cache, backoff, a running lookup, and only
    // then a new request.
    const QString normalizedName = normalizeComparisonName(name);
    const std::optional<Uri> address = buildSuggestionUri(name, m_suggestionServiceBase);
    if (normalizedName.isEmpty() || !address) co_return ImdbCastPhotoResult(ImdbCastPhotoMatchStatus::invalidInput);
    if (const CachedCastPhotoEntry *entry = _getValidCacheEntry(normalizedName)) co_return entry->result;
    // The cache was consulted first, so known answers are still served during a backoff. Nothing
    // is stored for this name, so it can be asked as soon as the backoff ends.
    if (m_backoffUntil && m_clock->now() < *m_backoffUntil) co_return transientError();

    // A later caller joins the running lookup; its own token plays no part in the shared request.
    if (const auto running = m_inFlightLookups.constFind(normalizedName); running != m_inFlightLookups.cend()) {
        // The wait is obtained before suspending, because the table entry may be gone by the time
        // the result arrives.
        QCoro::Task<ImdbCastPhotoResult> joined = running->wait();
        co_return co_await joined;
    }
    const async::SharedTask<ImdbCastPhotoResult> lookup(
        _performLookupWithConcurrency(normalizedName, std::move(name), std::move(token), *address));
    // No suspension of this coroutine lies between the search above and this insert, so a second
    // caller on the same thread finds the entry instead of starting another request.
    m_inFlightLookups.insert(normalizedName, lookup);
    QCoro::Task<ImdbCastPhotoResult> waiting = lookup.wait();
    std::optional<ImdbCastPhotoResult> result;
    std::exception_ptr failure;
    // The exception is held back so that success and failure both pass the removal below. An entry
    // left behind would make later callers join a lookup that has already ended.
    try {
        result = co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }
    m_inFlightLookups.remove(normalizedName);
    if (failure) std::rethrow_exception(failure);
    co_return *result;
}

QCoro::Task<ImdbCastPhotoResult>
ImdbCastPhotoEnricher::_performLookupWithConcurrency(QString normalizedName, QString name,
                                                     std::shared_ptr<OperationToken> token, Uri address) {
    // Each acquired slot must be released on every path, so exceptions are caught and rethrown
    // only after the release. A cancelled lookup still waits for its turn, then hands the slot on
    // without a request.
    QCoro::Task<> acquiring = m_requestSlots.acquire();
    co_await acquiring;
    std::optional<ImdbCastPhotoResult> result;
    std::exception_ptr failure;
    try {
        if (isCanceled(token)) {
            result = transientError(); // given up while waiting for a slot: nothing is cached
        } else if (const CachedCastPhotoEntry *entry = _getValidCacheEntry(normalizedName)) {
            result = entry->result; // filled by another lookup while this one waited
        } else {
            QCoro::Task<ImdbCastPhotoResult> requesting =
                _requestAndJudge(std::move(normalizedName), std::move(name), std::move(address));
            result = co_await requesting;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_requestSlots.release();
    if (failure) std::rethrow_exception(failure);
    co_return *result;
}

QCoro::Task<ImdbCastPhotoResult> ImdbCastPhotoEnricher::_requestAndJudge(QString normalizedName, QString name,
                                                                         Uri address) {
    // An object in a 2xx reply and a 404 count as definite and are cached without expiry. A 403 or
    // 429 pauses further lookups, and any other outcome is kept as a temporary failure for
    // transientErrorTtl.
    std::optional<ImdbCastPhotoResult> result;
    try {
        QCoro::Task<ImdbSuggestionHttpResponse> fetching = m_httpFetcher(std::move(address), m_requestTimeout);
        const ImdbSuggestionHttpResponse response = co_await fetching;
        const int status = response.statusCode;
        if (status >= 200 && status <= 299) {
            const json::ParseResult decoded = json::parseLenient(response.body);
            // Caught below, so a body that is not JSON is logged and cached like a failed fetch.
            // Valid JSON that is not an object gets the same expiry without a log line.
            if (!decoded.ok()) throw MalformedSuggestionJson();
            if (decoded.value.is_object()) {
                result = matchClearPersonPhoto(name, decoded.value);
                // The answer is stored even when no photo matched, so the same name is not asked
                // again while the entry lasts.
                _putCacheEntry(normalizedName, *result, std::nullopt);
            } else {
                result = _cacheTransientError(normalizedName, m_clock->now() + transientErrorTtl);
            }
        } else if (status == 403 || status == 429) {
            const Instant until = m_clock->now() + rateLimitBackoff;
            // The backoff belongs to the whole enricher: one such reply turns away new lookups of
            // any uncached name. The entry for this name shares the same instant.
            m_backoffUntil = until;
            result = _cacheTransientError(normalizedName, until);
            m_logger.debug(kLogTag, QStringLiteral("IMDb suggestion lookup throttled/blocked (HTTP ") +
                                        QString::number(status) + QStringLiteral(")."));
        } else if (status == 404) {
            result = ImdbCastPhotoResult(ImdbCastPhotoMatchStatus::noMatch);
            _putCacheEntry(normalizedName, *result, std::nullopt);
        } else {
            result = _cacheTransientError(normalizedName, m_clock->now() + transientErrorTtl);
        }
    } catch (...) {
        // Time-outs, connection failures, oversized or malformed bodies: asked again after the TTL.
        m_logger.debug(kLogTag, QStringLiteral("IMDb suggestion lookup error for \"") + normalizedName +
                                    QStringLiteral("\": ") + currentExceptionTypeName());
        // The code above only copied normalizedName and never moved it, so it is still intact here
        // whichever step failed.
        result = _cacheTransientError(normalizedName, m_clock->now() + transientErrorTtl);
    }
    co_return *result;
}

// --- HTTP ---

QCoro::Task<ImdbSuggestionHttpResponse> ImdbCastPhotoEnricher::_defaultHttpFetcher(Uri address,
                                                                                   std::chrono::milliseconds timeout) {
    // Each request has its own client, closed below on success and failure alike.
    net::HttpClient client;
    // The body as a whole must arrive within the time-out, counted from the head.
    QTimer bodyDeadline;
    bodyDeadline.setSingleShot(true);
    bool bodyTimedOut = false;
    // Closing the client is what ends the pending send; the flag lets the code below tell this
    // time-out from other failures. The captured locals live in the coroutine frame while it is
    // suspended.
    QObject::connect(&bodyDeadline, &QTimer::timeout, &client, [&client, &bodyTimedOut] {
        bodyTimedOut = true;
        client.close();
    });

    net::HttpRequest request;
    request.url = std::move(address);
    request.headers = {{"accept", "application/json, text/plain, */*"},
                       {"user-agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)"}};
    // The stages are timed separately. With a time-out of 10 seconds, a head arriving after 9
    // still leaves the body 10 more, so a request may take longer than one time-out.
    request.connectTimeout = timeout;
    request.headTimeout = timeout;
    request.onHead = [&bodyDeadline, timeout](int, const net::HeaderList &) { bodyDeadline.start(timeout); };
    // An oversized answer ends the read at once: the rest would only be spliced onto a cut-off body.
    request.maxBodyBytes = maxBodyBytes;
    request.capMode = net::CapMode::Abort;

    QCoro::Task<net::HttpResponse> sending = client.send(std::move(request));
    std::optional<net::HttpResponse> response;
    std::exception_ptr failure;
    try {
        response = co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    bodyDeadline.stop();
    client.close();
    // Both conditions are needed: the flag alone does not discard a response that was received,
    // and a failure alone keeps its own exception.
    if (failure && bodyTimedOut)
        throw net::HttpTransportException(net::HttpFailureKind::Timeout,
                                          QStringLiteral("Timed out waiting for the response body"));
    if (failure) std::rethrow_exception(failure);
    // The status is passed on unjudged, so error replies are returned as values and
    // _requestAndJudge decides what they mean.
    co_return ImdbSuggestionHttpResponse{response->status, text::decodeUtf8Lenient(response->body)};
}

} // namespace nimbral
