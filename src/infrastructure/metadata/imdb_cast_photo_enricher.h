#pragma once

#include "core/async/fifo_semaphore.h"
#include "core/async/operation_token.h"
#include "core/async/shared_task.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/instant.h"
#include "core/uri/uri.h"
#include "domain/models/cast_member.h"
#include "infrastructure/metadata/imdb_cast_photo_result.h"
#include "infrastructure/metadata/lru_cache.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringView>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class SafeLogger;

struct ImdbSuggestionHttpResponse {
    int statusCode = 0;
    QString body; // decoded as UTF-8, malformed sequences replaced
};

// Performs one request to the suggestion service within `timeout` per step (open, head, body); raises on
// any failure.
using ImdbSuggestionHttpFetcher =
    std::function<QCoro::Task<ImdbSuggestionHttpResponse>(Uri address, std::chrono::milliseconds timeout)>;

struct ImdbCastPhotoEnricherSettings {
    // Scheme, host and port of the suggestion service; the request path is fixed.
    Uri suggestionServiceBase = *Uri::parse(u"https://v3.sg.media-imdb.com");
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(4);
    ImdbSuggestionHttpFetcher httpFetcher{}; // empty: a fresh HTTP client per request
    std::shared_ptr<const Clock> clock{};    // null: the system clock
};

// Finds portrait photos for cast members that came without one, by asking the IMDb suggestion service
// for the normalised name. Keeps a cache of 300 names for the life of the process, shares identical
// requests, runs at most 3 at once (in arrival order), and pauses every request for 300 s after the
// service refuses one. Only a normalised name ever leaves the machine. Never raises to its caller for
// network, status or format problems: every one becomes a result status. UI thread only.
class ImdbCastPhotoEnricher {
public:
    static constexpr std::size_t maxLookupsPerCall = 12;
    static constexpr int maxConcurrentLookups = 3;
    static constexpr std::size_t maxCacheEntries = 300;
    static constexpr std::chrono::seconds transientErrorTtl{60};
    static constexpr std::chrono::seconds rateLimitBackoff{300};
    static constexpr qint64 maxBodyBytes = 262'144;
    // Where the service's photo addresses point: the cast images load from this host.
    static constexpr char16_t photoHost[] = u"m.media-amazon.com";

    // The logger must outlive the enricher, and the enricher every task it started.
    explicit ImdbCastPhotoEnricher(SafeLogger &logger, ImdbCastPhotoEnricherSettings settings = {});
    ImdbCastPhotoEnricher(const ImdbCastPhotoEnricher &) = delete;
    ImdbCastPhotoEnricher &operator=(const ImdbCastPhotoEnricher &) = delete;

    // Looks up the first 12 members that have no photo, each normalised name once, and calls
    // `onPhotoFound` whenever one of their photos becomes known, never after the token is cancelled.
    // Completes when every lookup it started has finished.
    QCoro::Task<> enrichDisplayedCast(CastMemberList members, std::function<void()> onPhotoFound,
                                      std::shared_ptr<OperationToken> token);
    // The cached result, or one request (shared with a lookup of the same name already running).
    QCoro::Task<ImdbCastPhotoResult> lookupActorPhoto(QString name, std::shared_ptr<OperationToken> token);
    // The photo of a valid cached match; makes no request, but refreshes the entry's recency.
    std::optional<QString> getCachedPhotoUrl(const QString &name);

    // The request address on the default service, or none when the name gives no usable slug.
    static std::optional<Uri> buildSuggestionUri(const QString &name);
    static std::optional<Uri> buildSuggestionUri(const QString &name, const Uri &serviceBase);
    // "jane_ann_doe" for "Jane-Ann Doe"; empty when the name cannot be looked up.
    static QString normalizeQuerySlug(const QString &name);

    // --- Name matching (imdb_cast_photo_matching.cpp): pure, any thread. ---

    // Lower-case ASCII words separated by single spaces; empty for placeholders, names without a Latin
    // letter, over-long names and anything that looks like an address, e-mail or query.
    static QString normalizeComparisonName(QStringView text);
    // Replaces lower-case Latin letters with diacritics, one UTF-16 unit at a time.
    static QString _foldLatinDiacritics(QStringView text);
    // Accepts the first person suggestion only when it carries exactly this name, an https image, not
    // only crew credits, and no other suggestion makes the choice doubtful.
    static ImdbCastPhotoResult matchClearPersonPhoto(const QString &name, const json::Json &answer);
    static bool _hasActingCredit(QStringView summary);
    static bool _isExclusivelyNonActingCrew(QStringView summary);
    static bool _isValidHttpsImageUrl(QStringView text);

    // One request through a fresh HTTP client: open, head and body each within `timeout`; a body past
    // maxBodyBytes stops the transfer at once and raises.
    static QCoro::Task<ImdbSuggestionHttpResponse> _defaultHttpFetcher(Uri address, std::chrono::milliseconds timeout);

private:
    struct CachedCastPhotoEntry {
        ImdbCastPhotoResult result;
        std::optional<Instant> expiresAt; // none: never expires
    };

    // Drops an expired entry; a valid one becomes the most recently used.
    const CachedCastPhotoEntry *_getValidCacheEntry(const QString &normalizedName);
    void _putCacheEntry(const QString &normalizedName, ImdbCastPhotoResult result, std::optional<Instant> expiresAt);

    QCoro::Task<> _lookupAndNotify(QString name, std::function<void()> onPhotoFound,
                                   std::shared_ptr<OperationToken> token);
    QCoro::Task<ImdbCastPhotoResult> _performLookupWithConcurrency(QString normalizedName, QString name,
                                                                   std::shared_ptr<OperationToken> token, Uri address);
    QCoro::Task<ImdbCastPhotoResult> _requestAndJudge(QString normalizedName, QString name, Uri address);
    ImdbCastPhotoResult _cacheTransientError(const QString &normalizedName, Instant until);

    SafeLogger &m_logger;
    Uri m_suggestionServiceBase;
    std::chrono::milliseconds m_requestTimeout;
    ImdbSuggestionHttpFetcher m_httpFetcher;
    std::shared_ptr<const Clock> m_clock;
    LruCache<QString, CachedCastPhotoEntry> m_cache{maxCacheEntries};
    QHash<QString, async::SharedTask<ImdbCastPhotoResult>> m_inFlightLookups;
    async::FifoSemaphore m_requestSlots{maxConcurrentLookups};
    std::optional<Instant> m_backoffUntil;
};

} // namespace nimbral
