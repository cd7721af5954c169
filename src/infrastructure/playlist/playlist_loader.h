#pragma once

#include "core/async/operation_token.h"
#include "core/net/http_client.h"
#include "core/uri/uri.h"
#include "domain/models/channel.h"
#include "domain/models/import_phase.h"
#include "domain/models/playlist_document.h"
#include "infrastructure/playlist/playlist_load_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class M3uParser;
class SafeLogger;

// Limits of one load. The defaults are the product's; tests shorten them.
struct PlaylistLoaderSettings {
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(20);
    std::chrono::milliseconds headTimeout = std::chrono::seconds(90);
    std::chrono::milliseconds chunkTimeout = std::chrono::seconds(45);
    // The longest a kept connection may have been idle to carry a request.
    std::chrono::seconds keptConnectionIdleLimit = std::chrono::seconds(60);
    int maxRedirects = 8;
    qint64 maxBytes = 367'001'600; // downloads and files; exactly this many bytes pass
    qint64 progressStepBytes = 2'097'152;
    // A time-out within this many whole seconds of the start means the server never answered at all.
    qint64 connectionTimeoutSeconds = 24;
    // Monotonic time for the stopwatch that classifies time-outs.
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Brings an M3U playlist in from a web address or a local file. Holds no state between calls; each web load
// makes and closes its own HTTP client. Every failure a user can cause arrives as PlaylistLoadException;
// a cancelled token ends a load with OperationCanceledException. UI thread only.
class PlaylistLoader {
public:
    using PhaseCallback = std::function<void(ImportPhase phase, const QString &text)>;

    // The parser and the logger must outlive the loader.
    PlaylistLoader(const M3uParser &parser, SafeLogger &logger, PlaylistLoaderSettings settings = {});

    // `input` is the typed address, optionally followed by "|" and name=value request headers joined by "&".
    QCoro::Task<PlaylistDocumentPtr> loadFromUrl(QString input, std::optional<QString> title, PhaseCallback onPhase,
                                                 std::shared_ptr<OperationToken> token) const;
    QCoro::Task<PlaylistDocumentPtr> loadFromFile(QString path, std::optional<QString> title, PhaseCallback onPhase,
                                                  std::shared_ptr<OperationToken> token) const;

private:
    struct RemoteSource; // the validated address and the texts that name it

    // Throws PlaylistLoadException naming the header whose value is no valid percent-encoding.
    static HttpHeaders _parseOptionalPipeHeaders(const QString &text);
    static void _registerUrlSecrets(const Uri &address);
    static std::unique_ptr<net::HttpClient> _createRedirectCapableHttpClient();
    QCoro::Task<net::HttpResponse> _sendFollowingRedirects(net::HttpClient *client, HttpHeaders headers, Uri address,
                                                           std::shared_ptr<OperationToken> token,
                                                           std::function<void(int status)> onFinalHead,
                                                           std::function<void(qint64 received)> onBodyProgress) const;
    static PlaylistLoadException _buildHttpStatusException(const QString &hostLabel, const QString &label, int status);
    static QString _derivePlaylistTitle(const Uri &address);

    QCoro::Task<PlaylistDocumentPtr> _downloadAndParse(net::HttpClient *client, RemoteSource source,
                                                       HttpHeaders headers, std::optional<QString> title,
                                                       PhaseCallback onPhase,
                                                       std::shared_ptr<OperationToken> token) const;
    [[noreturn]] void _rethrowClassified(std::exception_ptr failure, const RemoteSource &source,
                                         std::chrono::steady_clock::time_point started,
                                         const std::shared_ptr<OperationToken> &token) const;

    const M3uParser &m_parser;
    SafeLogger &m_logger;
    PlaylistLoaderSettings m_settings;
};

} // namespace nimbral
