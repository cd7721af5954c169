#pragma once

#include "core/async/operation_token.h"
#include "core/json/json.h"
#include "core/net/http_client.h"
#include "core/text/intake_cuts.h"
#include "core/time/clock.h"
#include "core/uri/uri.h"
#include "domain/models/content_section.h"
#include "domain/models/import_phase.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playlist_document.h"
#include "domain/models/xtream_account_info.h"
#include "domain/models/xtream_credentials.h"
#include "domain/models/xtream_stream_format.h"
#include "infrastructure/xtream/xtream_exception.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

class SafeLogger;
struct UrlValidationResult;

// Limits and time sources of the Xtream operations. The defaults are the product's; tests shorten the
// time-outs and replace the pause so that retries run without real waits.
struct XtreamClientSettings {
    std::chrono::milliseconds accountCheckTimeout = std::chrono::seconds(15);
    std::chrono::milliseconds catalogTimeout = std::chrono::seconds(60);
    std::chrono::milliseconds categoryRetryPause = std::chrono::milliseconds(450);
    std::chrono::milliseconds streamRetryPause = std::chrono::milliseconds(650);
    // Waits before a retry; null waits on the event loop.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> pause;
    // Stopwatch of the library build (read on the worker); null is the steady clock.
    std::function<std::chrono::steady_clock::time_point()> monotonicNow;
    // `loadedAt` of built documents; null is the system clock.
    std::shared_ptr<const Clock> clock;
};

// What every request of one operation is made from: the normalised server and the trimmed credentials.
struct XtreamEndpoint {
    Uri server;        // parsed and normalised
    QString serverUrl; // its text form, as stream addresses start
    QString username;  // trimmed
    QString password;  // trimmed, everywhere, stream addresses included
    XtreamStreamFormat preferredFormat = XtreamStreamFormat::mpegTs;
    QString hostSummary; // free of credentials; the host named in log lines

    // The player-API address of `action` ("" for the account check).
    Uri apiUri(QStringView action = {}) const;
};

// Category id to category name, in the server's order.
using XtreamCategoryMap = OrderedMap<QString, QString>;
using XtreamQueryParameters = OrderedMap<QString, QString>;

// Client of the Xtream Codes player API ("/player_api.php"). Keeps no state between calls besides the
// logger; operations may overlap, each with HTTP clients of its own. Runs on the UI thread: only body
// decoding above 512 KiB and the library build go to background workers. Log entries use the tag
// "XtreamClient"; the logger masks the registered user name and password.
class XtreamClient {
public:
    using PhaseCallback = std::function<void(ImportPhase phase, const QString &text)>;

    static inline const QString kLogTag = QStringLiteral("XtreamClient");
    static constexpr qint64 kMaxBodyBytes = 262'144'000;
    static constexpr qint64 kWorkerDecodeThresholdBytes = 524'288;
    static constexpr qsizetype kPayloadTestMaxUnits = 65'536;

    // The logger must outlive the client.
    explicit XtreamClient(SafeLogger &logger, XtreamClientSettings settings = {});

    SafeLogger &logger() const { return m_logger; }
    const XtreamClientSettings &settings() const { return m_settings; }

    // Imports a whole account: account check, then the categories and items of live TV, movies and series,
    // each request with one retry on a fresh connection; a failed section becomes a section error. Fails
    // with XtreamException (input checks, account check, all sections failed, network failures mapped to
    // titles), OperationCanceledException, or rarely another failure passed through.
    QCoro::Task<PlaylistDocumentPtr> connectAndLoadLibrary(XtreamCredentials credentials, QString title,
                                                           PhaseCallback onPhase,
                                                           std::shared_ptr<OperationToken> token) const;

    // Fetches the movies and/or series that `document` lacks and returns a copy with those sections
    // replaced when the fetch brought items; the very same document when there is nothing to do. Provider
    // and network failures never fail it: they become section errors. Fails only with
    // OperationCanceledException or a failure of the background build.
    QCoro::Task<PlaylistDocumentPtr> fetchMissingCatalogSections(PlaylistDocumentPtr document, bool fetchMovies,
                                                                 bool fetchSeries, PhaseCallback onPhase,
                                                                 XtreamCredentials credentials,
                                                                 std::shared_ptr<OperationToken> token) const;

    // --- Request machinery shared by every Xtream operation ---

    // The body as trimmed text. Fails with XtreamException (status, size cap, empty body),
    // HttpTransportException (time-out of the head or of a chunk, socket, TLS, other) or
    // OperationCanceledException. The caller owns `client` and closes it.
    // `maxBodyBytes` is the product cap; tests exercise the cap's edges at a small size.
    static QCoro::Task<QString> _fetchUtf8Body(net::HttpClient *client, QString label,
                                               std::chrono::milliseconds timeout, std::shared_ptr<OperationToken> token,
                                               Uri address, qint64 maxBodyBytes = kMaxBodyBytes);
    // Lenient UTF-8, then trimmed; above kWorkerDecodeThresholdBytes on a background worker, else at once.
    static QCoro::Task<QString> _decodeUtf8Body(QByteArray bytes);
    // `server` path + "/player_api.php"; query username, password, action (when not empty), then the extras.
    static Uri _buildApiUri(const Uri &server, QStringView username, QStringView password, QStringView action = {},
                            const XtreamQueryParameters &extraParams = {});
    // A client that the token closes when it is canceled.
    static std::unique_ptr<net::HttpClient> _createHttpClient(const std::shared_ptr<OperationToken> &token);

    // --- Readers of provider replies (pure; safe on workers) ---

    // Fails with XtreamException for a reply that is no login reply or refuses the login. The provider's words
    // a refusal quotes (its message, an inactive status) are redacted, cut to kShownMessageLimit and
    // kShownNameLimit and isolated in it, so UI thread only. The texts kept are cut to their bounds too; what was
    // cut is counted in `cuts` when given, also when the reply is refused.
    static XtreamAccountInfo parseAccountAuthResponse(QStringView body, text::IntakeCuts *cuts = nullptr);
    // True when the catalogue payload holds no items; false when it holds some or is too long to test.
    static bool _validateCatalogPayloadSummary(QStringView body, const QString &label);
    // Never fails: what was read before a problem, or an empty map.
    // Names are cut to kShownNameLimit (they key the categories, so every item of one category gets the same
    // cut name); what was cut is counted in `cuts` when given.
    static XtreamCategoryMap _parseCategoriesMap(QStringView body, text::IntakeCuts *cuts = nullptr);
    // Never fails: the list's elements, an object's values, or nothing.
    static std::vector<json::Json> _decodeJsonList(QStringView body);
    // Short text of a failed request: an XtreamException's message, a fixed sentence for a time-out, else
    // the redacted text of the failure. UI thread only.
    static QString _summarizeSectionError(std::exception_ptr error);

    // --- Catalogue requests with one retry on a fresh connection ---

    QCoro::Task<QString> _fetchCategoriesWithRetry(net::HttpClient *client, QString label,
                                                   std::shared_ptr<OperationToken> token, Uri address) const;
    // `categoryCount` is the size of the same section's category map: an empty list is retried only when
    // the server listed categories.
    QCoro::Task<QString> _fetchCatalogStreamsWithRetry(qint64 categoryCount, net::HttpClient *client, QString label,
                                                       std::shared_ptr<OperationToken> token, Uri address) const;

    // The two requests of one catalogue section and the warnings that name their failures.
    struct SectionRequest {
        ContentSection section = ContentSection::liveTv;
        QString categoriesLabel;
        QString categoriesAction;
        QString streamsLabel;
        QString streamsAction;
        QString categoriesWarning; // followed by the failure's summary
        QString streamsWarning;    // followed by the failure's summary

        // The section's labels and actions; import and completion word their warnings differently.
        static SectionRequest of(ContentSection section, QString categoriesWarning, QString streamsWarning);
    };
    struct SectionBodies {
        QString categories = QStringLiteral("[]"); // "[]" when the request failed
        QString streams = QStringLiteral("[]");
        std::optional<QString> error; // the summary of a failed item list
    };

private:
    static XtreamEndpoint _endpointFor(const UrlValidationResult &validated, QString username, QString password,
                                       XtreamStreamFormat preferredFormat);
    QCoro::Task<> _pause(std::chrono::milliseconds duration) const;
    // parseAccountAuthResponse, then one log line of what it cut, whether the reply passes or is refused.
    XtreamAccountInfo _readAccount(QStringView body, const QString &host) const;
    // The categories, then the item list of one section; a failed item list becomes the section's error.
    QCoro::Task<SectionBodies> _fetchSection(net::HttpClient *client, XtreamEndpoint endpoint, SectionRequest request,
                                             std::shared_ptr<OperationToken> token) const;
    QCoro::Task<PlaylistDocumentPtr> _importLibrary(net::HttpClient *client, XtreamEndpoint endpoint, QString title,
                                                    PhaseCallback onPhase, std::shared_ptr<OperationToken> token) const;
    [[noreturn]] void _rethrowImportFailure(std::exception_ptr failure, const XtreamEndpoint &endpoint,
                                            const std::shared_ptr<OperationToken> &token) const;
    QCoro::Task<PlaylistDocumentPtr> _completeSections(net::HttpClient *client, XtreamEndpoint endpoint,
                                                       PlaylistDocumentPtr document, bool fetchMovies, bool fetchSeries,
                                                       PhaseCallback onPhase,
                                                       std::shared_ptr<OperationToken> token) const;

    SafeLogger &m_logger;
    XtreamClientSettings m_settings;
};

} // namespace nimbral
