/*
 * Loads an M3U playlist from a typed address or a local file and turns failures into titles and
 * messages a user can act on. A remote load splits off the typed headers, validates the address,
 * follows redirects itself, then hands the body to the parser; a local load checks the file, reads
 * it on a worker and parses it the same way. Both report phases through the callback and test the
 * operation token between steps. Secrets found in an address are registered before anything about
 * that address is logged. The remote path sends its exceptions through one classifier after
 * closing the client.
 */
#include "infrastructure/playlist/playlist_loader.h"

#include "core/async/worker.h"
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/bidi_isolate.h"
#include "core/text/number_text.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "infrastructure/playlist/m3u_parse_exception.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;

constexpr QStringView kPlaylistLoaderLogTag = u"PlaylistLoader";
constexpr QStringView kDefaultUserAgent = u"VLC/3.0.20 LibVLC/3.0.20";

QString number(qint64 value) {
    return QString::number(value);
}

// Other 3xx statuses, such as 300 and 304, count as final answers and end as an HTTP status
// failure.
bool isFollowedRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A redirect status without a usable Location is a final response: a 302 with a blank Location has
// its body refused and is reported as HTTP 302. _sendFollowingRedirects makes the same decision
// again on the finished response, so the two tests have to agree.
bool isFollowedRedirect(int status, const net::HeaderList &headers) {
    const auto location = std::find_if(headers.begin(), headers.end(), [](const auto &header) {
        return header.first.compare("location", Qt::CaseInsensitive) == 0;
    });
    return isFollowedRedirectStatus(status) && location != headers.end() &&
           !text::isBlank(QString::fromUtf8(location->second));
}

// Scheme, host and effective port: a redirect that changes any of them leaves the origin.
bool sameOrigin(const Uri &a, const Uri &b) {
    // A missing port takes the scheme's default, so an https address without a port and one with
    // port 443 share an origin, while http on port 80 and https on port 443 do not.
    const auto effectivePort = [](const Uri &uri) { return uri.port().value_or(uri.scheme() == u"https" ? 443 : 80); };
    const Uri x = a.normalized();
    const Uri y = b.normalized();
    return x.scheme() == y.scheme() && x.host() == y.host() && effectivePort(x) == effectivePort(y);
}

bool isCredentialHeader(const QString &name) {
    return text::equalsIgnoringCase(name, u"Authorization") || text::equalsIgnoringCase(name, u"Cookie") ||
           text::equalsIgnoringCase(name, u"Proxy-Authorization");
}

// Defaults first; a typed header replaces a default of the same name in any letter case, in place.
net::HeaderList buildRequestHeaders(const HttpHeaders &typed) {
    // The lookup fills in the default entry; the loop below still visits a typed User-Agent and
    // settles its spelling.
    const QString *userAgent = typed.find(u"User-Agent"_s);
    QList<QPair<QString, QString>> headers{
        {u"User-Agent"_s, userAgent ? *userAgent : kDefaultUserAgent.toString()},
        {u"Accept"_s, u"*/*"_s},
        {u"Connection"_s, u"keep-alive"_s},
    };
    // With a typed "user-agent", the search finds the default entry at index 0 and overwrites both
    // its name and value, so the request carries one such header. A new name goes to the end,
    // which keeps the typed order. Of two typed names that differ only in case, the later one
    // wins.
    for (const auto &[name, value] : typed) {
        const auto same = std::find_if(headers.begin(), headers.end(), [&name](const auto &header) {
            return text::equalsIgnoringCase(header.first, name);
        });
        if (same != headers.end())
            *same = {name, value};
        else
            headers.append({name, value});
    }
    net::HeaderList encoded;
    encoded.reserve(headers.size());
    for (const auto &[name, value] : headers)
        encoded.append({text::toUtf8(name), text::toUtf8(value)});
    return encoded;
}

QString hostOf(const Uri &address) {
    return address.encodedHost();
}

// The port is read without a test of its own, relying on hasNonDefaultPort() being true only when
// a port is present. Port 8080 on http gives "host:8080"; port 80 gives just "host".
QString hostLabelOf(const Uri &address) {
    return address.hasNonDefaultPort() ? hostOf(address) + u':' + number(*address.port()) : hostOf(address);
}

// Both "\\" and "/" separate the pieces of a path, whichever system wrote it.
QString lastPathPiece(const QString &path) {
    // Empty pieces are skipped, so a trailing separator does not matter: "C:\lists\tv.m3u" and
    // "/lists/tv.m3u/" both give "tv.m3u". A path made of separators alone gives an empty string,
    // for which loadFromFile substitutes a fixed name.
    QString normalized = path;
    normalized.replace(u'\\', u'/');
    const QStringList pieces = normalized.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

QString countsText(const PlaylistDocument &document) {
    return number(static_cast<qint64>(document.channels().size())) + u" Live TV ("_s +
           number(document.unclassifiedLiveCount()) + u" unclassified), "_s +
           number(static_cast<qint64>(document.movies().size())) + u" Movies, "_s +
           number(static_cast<qint64>(document.series().size())) + u" Series in "_s +
           number(document.parseDurationMs()) + u" ms."_s;
}

QString parseFailureText(const M3uParseException &failure) {
    return failure.title() + u": "_s + failure.message();
}

// The user-facing failures, one place for their texts.
namespace failure {

PlaylistLoadException invalidUrl(QString message) {
    return {u"Invalid Playlist URL"_s, std::move(message)};
}

PlaylistLoadException undecodableHeader(const QString &name) {
    return invalidUrl(u"The value of the request header \""_s + text::isolateBidi(name) +
                      u"\" after \"|\" is not valid percent-encoding. Write special characters as %XX (UTF-8)."_s);
}

// The 8 is part of the wording; the limit that is applied is m_settings.maxRedirects. The 350 MB
// and 20 second texts below are likewise independent of the settings, so a changed limit needs its
// text changed too.
PlaylistLoadException tooManyRedirects() {
    return {u"Too Many HTTP Redirects"_s,
            u"The playlist URL redirected more than 8 times. Verify the URL with your provider."_s};
}

PlaylistLoadException responseTooLarge() {
    return {u"Playlist Response Exceeds 350 MB"_s,
            u"Download exceeded the 350 MB safety limit. If this URL is a continuous live video stream (.ts), open it "
            u"via \"Direct Stream URL\" instead of M3U Import."_s};
}

PlaylistLoadException emptyResponse(const QString &hostLabel, const QString &label, int status) {
    return {u"Empty Server Response"_s,
            u"The server at "_s + hostLabel + u" returned HTTP "_s + number(status) +
                u" with an empty body (0 bytes). Verify your M3U credentials or check if your subscription is "
                u"active."_s,
            u"GET "_s + label + u" -> 0 bytes"_s};
}

// The measured seconds go only into the technical detail here, whereas downloadTimedOut also shows
// them in the message.
PlaylistLoadException connectionTimedOut(const QString &hostLabel, const QString &label, qint64 seconds) {
    return {u"Server Connection Timed Out"_s,
            u"The server at "_s + hostLabel +
                u" did not accept the connection within 20 seconds. Verify that the hostname and port are active "
                u"(for example, check if your provider changed domains)."_s,
            u"Timeout after "_s + number(seconds) + u"s on "_s + label};
}

PlaylistLoadException downloadTimedOut(const QString &hostLabel, const QString &label, qint64 seconds) {
    return {u"Playlist Download Timed Out"_s,
            u"The server at "_s + hostLabel + u" took too long ("_s + number(seconds) +
                u"s) to generate or transmit the M3U playlist. For very large provider libraries (150k+ items), "
                u"connecting via \"Add Xtream Codes\" is faster and avoids server-side M3U dump timeouts."_s,
            u"Timeout after "_s + number(seconds) + u"s on "_s + label};
}

PlaylistLoadException cannotReach(const QString &hostLabel, const QString &reason) {
    return {u"Cannot Reach Playlist Server"_s,
            u"Could not connect to "_s + hostLabel + u" ("_s + reason +
                u"). Check the hostname, port, or your internet connection."_s,
            reason};
}

PlaylistLoadException tlsFailed(const QString &hostLabel, const QString &reason) {
    return {u"TLS Certificate Verification Failed"_s,
            u"The server at "_s + hostLabel +
                u" presented an invalid or untrusted TLS certificate. If your provider uses plain HTTP on this port, "
                u"use http:// instead of https://."_s,
            reason};
}

PlaylistLoadException downloadError(const QString &hostLabel, const QString &reason) {
    return {u"HTTP Download Error"_s,
            u"Failed while downloading playlist from "_s + hostLabel + u" ("_s + reason +
                u"). Verify the URL and try again."_s,
            reason};
}

PlaylistLoadException invalidFilePath() {
    return {u"Invalid File Path"_s, u"Please select a valid local .m3u or .m3u8 file."_s};
}

PlaylistLoadException fileNotFound() {
    return {u"File Not Found"_s, u"The selected playlist file does not exist on disk."_s};
}

PlaylistLoadException emptyFile() {
    return {u"Empty Playlist File"_s, u"The selected file is 0 bytes."_s};
}

PlaylistLoadException fileTooLarge() {
    return {u"File Too Large"_s, u"The file exceeds the 350 MB playlist safety limit. Make sure you selected an M3U "
                                 u"playlist and not a raw video recording."_s};
}

} // namespace failure

// A file that vanishes or cannot be read between the checks and the read.
class PlaylistFileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads at most limit + 1 bytes, so a file that grew after the size check cannot exhaust memory.
QByteArray readWholeFile(const QString &path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlaylistFileReadError("cannot open the playlist file: " + file.errorString().toStdString());
    // A result of limit + 1 bytes is the sign of an oversized file, which loadFromFile turns into
    // the failure; this function does not judge the size itself.
    QByteArray bytes = file.read(limit + 1);
    // A failed read can return an empty or short array, which looks like a small file, so the
    // error state is what tells them apart.
    if (file.error() != QFileDevice::NoError)
        throw PlaylistFileReadError("cannot read the playlist file: " + file.errorString().toStdString());
    return bytes;
}

} // namespace

// One address in the forms a load needs. The first field can hold credentials, so log lines and
// messages are built from the two labels instead.
struct PlaylistLoader::RemoteSource {
    Uri address;       // validated, credentials included
    QString label;     // redacted address
    QString hostLabel; // host, and the port when it is not the default one
};

PlaylistLoader::PlaylistLoader(const M3uParser &parser, SafeLogger &logger, PlaylistLoaderSettings settings)
    : m_parser(parser), m_logger(logger), m_settings(std::move(settings)) {}

// Accepts "ADDRESS|Name=value&Name=value" and splits it at the first bar, so later bars belong to
// the header text. The parameters are taken by value because the coroutine outlives the call that
// started it. Failures after the client exists pass through _rethrowClassified; those from header
// parsing and address validation are thrown directly, before any request is made.
QCoro::Task<PlaylistDocumentPtr> PlaylistLoader::loadFromUrl(QString input, std::optional<QString> title,
                                                             PhaseCallback onPhase,
                                                             std::shared_ptr<OperationToken> token) const {
    // With a stand-alone token in place of null, the code below can use the token without null
    // checks.
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    const QString typed = text::trim(input);
    const qsizetype bar = typed.indexOf(u'|');
    const QString addressText = bar < 0 ? typed : text::trim(QStringView(typed).left(bar));
    const QString headerText = bar < 0 ? QString() : typed.mid(bar + 1);
    HttpHeaders headers = _parseOptionalPipeHeaders(headerText);

    const UrlValidationResult validation = UrlSanitizer::validateHttpUrl(addressText);
    if (!validation.isValid || !validation.uri)
        throw failure::invalidUrl(validation.errorMessage.value_or(u"The URL syntax is malformed."_s));
    RemoteSource source;
    source.address = *validation.uri;
    // This comes before the label is built and before the first log line, so the sanitizer already
    // knows the credentials when text about this address is produced.
    _registerUrlSecrets(source.address);
    source.label = UrlSanitizer::sanitize(addressText);
    source.hostLabel = hostLabelOf(source.address);

    m_logger.info(kPlaylistLoaderLogTag.toString(), u"Downloading playlist from "_s + source.label);
    if (onPhase) onPhase(ImportPhase::connecting, u"Connecting to "_s + source.hostLabel + u"..."_s);

    const std::unique_ptr<net::HttpClient> client = _createRedirectCapableHttpClient();
    // The token is shared and may outlive this coroutine's client. The weak pointer turns a late
    // cancellation into a no-op instead of a call on a destroyed object.
    token->onCancel([weak = QPointer<net::HttpClient>(client.get())] {
        if (weak) weak->close();
    });
    // Taken before the first request, so a timeout is later judged by the time the whole load has
    // used, redirects included. The clock comes from the settings.
    const auto started = m_settings.now();
    std::exception_ptr failed;
    try {
        QCoro::Task<PlaylistDocumentPtr> loading =
            _downloadAndParse(client.get(), source, std::move(headers), std::move(title), std::move(onPhase), token);
        PlaylistDocumentPtr document = co_await loading;
        client->close();
        co_return document;
    } catch (...) {
        // Storing the exception lets the client be closed first and the classification run after
        // the handler has ended.
        failed = std::current_exception();
    }
    client->close();
    // This call throws on every path, which is why no co_return follows it. It needs a non-null
    // exception, and the catch block above is the only way to get here.
    _rethrowClassified(failed, source, started, token);
}

// Fetches the body, parses it and logs the result, leaving its exceptions for loadFromUrl to
// classify. The two callbacks refer to locals of this coroutine by reference; that holds because
// the fetch is awaited here before those locals go out of scope.
QCoro::Task<PlaylistDocumentPtr> PlaylistLoader::_downloadAndParse(net::HttpClient *client, RemoteSource source,
                                                                   HttpHeaders headers, std::optional<QString> title,
                                                                   PhaseCallback onPhase,
                                                                   std::shared_ptr<OperationToken> token) const {
    const auto onFinalHead = [&](int status) {
        token->throwIfCanceled();
        // Raising the failure at the response head means that a refused download does not first
        // announce the content phase.
        if (status < 200 || status > 299) throw _buildHttpStatusException(source.hostLabel, source.label, status);
        if (onPhase)
            onPhase(ImportPhase::fetchingContent, u"Downloading M3U playlist from "_s + source.hostLabel + u"..."_s);
    };
    // Progress is reported when a further multiple of progressStepBytes is reached. With a step of
    // 1000 bytes, 999 gives step 0 and stays quiet, 1000 reports, 1500 is still step 1 and stays
    // quiet, and a jump to 3200 reports once for step 3. The setting must not be zero, since it is
    // a divisor.
    qint64 reportedStep = 0;
    const auto onBodyProgress = [&](qint64 received) {
        // Tested before the step filter, so cancellation is noticed on calls that report nothing
        // as well.
        token->throwIfCanceled();
        const qint64 step = received / m_settings.progressStepBytes;
        if (step <= reportedStep) return;
        reportedStep = step;
        if (onPhase)
            onPhase(ImportPhase::fetchingContent,
                    u"Downloading M3U playlist ("_s + text::megabytesText(received) + u" MB received)..."_s);
    };
    QCoro::Task<net::HttpResponse> fetching =
        _sendFollowingRedirects(client, std::move(headers), source.address, token, onFinalHead, onBodyProgress);
    net::HttpResponse response = co_await fetching;
    token->throwIfCanceled();
    // onFinalHead has already refused most bad statuses. This catches a redirect whose Location is
    // present but cannot be resolved: its head was taken for a followed redirect and not reported,
    // yet the response comes back as the last one.
    if (response.status < 200 || response.status > 299)
        throw _buildHttpStatusException(source.hostLabel, source.label, response.status);
    if (response.body.isEmpty()) throw failure::emptyResponse(source.hostLabel, source.label, response.status);

    // Measured now because the body is moved out for parsing, and the closing log line still needs
    // its size.
    const qint64 size = response.body.size();
    if (onPhase)
        onPhase(ImportPhase::processing, u"Processing "_s + text::megabytesText(size) +
                                             u" MB playlist & classifying Live TV, Movies, and Series..."_s);
    // A title of white space counts as no title, so the derived one is used.
    const QString trimmedTitle = title ? text::trim(*title) : QString();
    const QString playlistTitle = trimmedTitle.isEmpty() ? _derivePlaylistTitle(source.address) : trimmedTitle;
    // Relative entries resolve against the address that actually served the playlist. The body is handed
    // over, decoded and parsed on the worker, so its only copy goes with it.
    QCoro::Task<PlaylistDocumentPtr> parsing =
        m_parser.parseBytesAsync(std::exchange(response.body, QByteArray()), source.label,
                                 PlaylistSourceType::remoteUrl, playlistTitle, response.finalUrl.toString());
    PlaylistDocumentPtr document = co_await parsing;
    // The parser is not given the token, so a cancellation during parsing takes effect here and
    // the finished document is dropped.
    token->throwIfCanceled();
    logIntakeCuts(m_logger, kPlaylistLoaderLogTag.toString(), u"Playlist ("_s + source.label + u')',
                  document->intakeCuts());
    m_logger.info(kPlaylistLoaderLogTag.toString(), u"Loaded remote playlist ("_s + source.label + u", "_s +
                                                        text::megabytesText(size) + u" MB): "_s +
                                                        countsText(*document));
    co_return document;
}

// Rethrows the stored exception to sort it by type. Cancellations and ready-made
// PlaylistLoadExceptions leave unchanged, parser and HTTP failures become user-facing ones, and a
// type without a handler passes through as it is. Texts added here use the labels of the source,
// not its address.
void PlaylistLoader::_rethrowClassified(std::exception_ptr failed, const RemoteSource &source,
                                        std::chrono::steady_clock::time_point started,
                                        const std::shared_ptr<OperationToken> &token) const {
    try {
        std::rethrow_exception(failed);
    } catch (const OperationCanceledException &) {
        m_logger.info(kPlaylistLoaderLogTag.toString(), u"Canceled playlist download: "_s + source.label);
        throw;
    } catch (const PlaylistLoadException &) {
        throw;
    } catch (const M3uParseException &e) {
        m_logger.warning(kPlaylistLoaderLogTag.toString(),
                         u"Parse failure on "_s + source.label + u": "_s + parseFailureText(e));
        throw PlaylistLoadException(e.title(), e.message(), u"Source: "_s + source.label);
    } catch (const net::HttpBodyTooLargeException &) {
        throw failure::responseTooLarge();
    } catch (const net::HttpTransportException &e) {
        switch (e.kind()) {
        case net::HttpFailureKind::Timeout: {
            // A replaced clock could run backwards, so a negative span is raised to zero before it
            // reaches a message.
            const auto elapsed = std::max(m_settings.now() - started, std::chrono::steady_clock::duration::zero());
            const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
            m_logger.warning(kPlaylistLoaderLogTag.toString(),
                             u"Timeout after "_s + number(seconds) + u"s downloading playlist: "_s + source.label);
            // The failure kind does not tell which stage timed out, so elapsed time decides. The
            // cast drops fractions: with a limit of 25, a timeout after 24.9 s counts as 24 and is
            // a connection failure, while one after 25.0 s is a download failure.
            if (seconds < m_settings.connectionTimeoutSeconds)
                throw failure::connectionTimedOut(source.hostLabel, source.label, seconds);
            throw failure::downloadTimedOut(source.hostLabel, source.label, seconds);
        }
        case net::HttpFailureKind::Socket: {
            // The transport's text may quote the address, so it is sanitized once and that form
            // serves the log, the message and the detail.
            const QString reason = SafeLogger::sanitizeText(e.detail());
            m_logger.warning(kPlaylistLoaderLogTag.toString(),
                             u"Network error downloading "_s + source.label + u": "_s + reason);
            throw failure::cannotReach(source.hostLabel, reason);
        }
        case net::HttpFailureKind::Tls: {
            const QString reason = SafeLogger::sanitizeText(e.detail());
            m_logger.warning(kPlaylistLoaderLogTag.toString(),
                             u"TLS handshake failed on "_s + source.label + u": "_s + reason);
            throw failure::tlsFailed(source.hostLabel, reason);
        }
        // These kinds have no text of their own. They leave the switch for the cancellation test
        // and, failing that, the general download error.
        case net::HttpFailureKind::Other:
        case net::HttpFailureKind::Malformed:
        case net::HttpFailureKind::Canceled: break;
        }
        // A client closed by the token's callback reports its abort here.
        if (token->isCanceled()) throw OperationCanceledException();
        throw failure::downloadError(source.hostLabel, SafeLogger::sanitizeText(e.detail()));
    }
}

// Sends one request per hop until a response is not a redirect it can follow, and returns that
// response whatever its status; the caller judges it. The first request is not a redirect, so a
// limit of 8 allows nine requests, numbered 0 to 8, and a redirect in answer to the ninth ends in
// the failure after the loop.
QCoro::Task<net::HttpResponse> PlaylistLoader::_sendFollowingRedirects(
    net::HttpClient *client, HttpHeaders headers, Uri address, std::shared_ptr<OperationToken> token,
    std::function<void(int status)> onFinalHead, std::function<void(qint64 received)> onBodyProgress) const {
    for (int requestNumber = 0; requestNumber <= m_settings.maxRedirects; ++requestNumber) {
        token->throwIfCanceled();
        net::HttpRequest request;
        request.url = address;
        request.headers = buildRequestHeaders(headers);
        // The client must not follow redirects itself: each hop has to pass through the code
        // below, which registers secrets, logs the target and drops credential headers.
        request.redirects = net::RedirectMode::Manual;
        request.connectTimeout = m_settings.connectTimeout;
        request.headTimeout = m_settings.headTimeout;
        request.chunkTimeout = m_settings.chunkTimeout;
        request.keptConnectionIdleLimit = m_settings.keptConnectionIdleLimit;
        request.maxBodyBytes = m_settings.maxBytes;
        // A redirect's body is drained and dropped; only the final response reports.
        bool isFinal = false;
        // A final status that fails the load is refused on the network thread, so its body is not read;
        // onFinalHead raises the failure.
        request.wantsBody = [](int status, const net::HeaderList &responseHeaders) {
            // Redirects are accepted here although their bodies are unused, matching the draining
            // described above. The lambda captures nothing, so it shares no state with this
            // coroutine from the network thread.
            return isFollowedRedirect(status, responseHeaders) || (status >= 200 && status <= 299);
        };
        // isFinal is set before onFinalHead runs, and onProgress stays silent until then. Both
        // lambdas hold references to this iteration's flag, which lives until the awaited send has
        // finished.
        request.onHead = [&isFinal, &onFinalHead](int status, const net::HeaderList &responseHeaders) {
            if (isFollowedRedirect(status, responseHeaders)) return;
            isFinal = true;
            onFinalHead(status);
        };
        request.onProgress = [&isFinal, &onBodyProgress](qint64 received, std::optional<qint64>) {
            if (isFinal) onBodyProgress(received);
        };
        QCoro::Task<net::HttpResponse> sending = client->send(std::move(request));
        net::HttpResponse response = co_await sending;

        if (!isFollowedRedirectStatus(response.status)) co_return response;
        const QString location = text::trim(QString::fromUtf8(response.header("location")));
        // The response goes back as it is, and its 3xx status becomes the caller's HTTP status
        // failure.
        if (location.isEmpty()) co_return response;
        // A relative Location is resolved against the address of this hop, not the first one, so
        // after a move to another host "/list.m3u" stays on that host.
        const std::optional<Uri> target = address.resolved(location);
        if (!target) co_return response;
        // A redirect target can bring new credentials of its own, so they are registered before
        // the next line logs it.
        _registerUrlSecrets(*target);
        m_logger.info(kPlaylistLoaderLogTag.toString(), u"Following HTTP "_s + number(response.status) +
                                                            u" redirect to "_s +
                                                            UrlSanitizer::sanitize(target->toString()));
        // Credentials meant for one server never travel to another.
        if (!sameOrigin(address, *target)) {
            // The reduced set replaces the headers for all later hops. A chain that goes from one
            // origin to a second and back does not get its Authorization or Cookie header again.
            HttpHeaders kept;
            for (const auto &[name, value] : headers)
                if (!isCredentialHeader(name)) kept.insertOrAssign(name, value);
            headers = std::move(kept);
        }
        address = *target;
    }
    // Reached only when the last permitted request was answered with yet another redirect that
    // could be followed.
    throw failure::tooManyRedirects();
}

// Reads "Name=value" pieces joined by "&". From "User-Agent=My%20App&Cookie=a=b&=x&Foo=" it keeps
// User-Agent "My App" and Cookie "a=b", split at the first "="; "=x" has no name and "Foo=" no
// value, so both are skipped. A literal "&" or "%" inside a value has to be written as %26 or %25.
HttpHeaders PlaylistLoader::_parseOptionalPipeHeaders(const QString &text) {
    HttpHeaders headers;
    if (text::isBlank(text)) return headers;
    for (const QString &piece : text.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals <= 0) continue;
        const QString name = text::trim(QStringView(piece).left(equals));
        // Trimming comes before decoding, so typed blanks around a value vanish while an encoded
        // "%20" at either end stays part of it.
        const std::optional<QString> value = text::percentDecodeStrict(text::trim(QStringView(piece).mid(equals + 1)));
        // Tested before the decoding result, so a nameless piece is ignored even when its value is
        // malformed.
        if (name.isEmpty()) continue;
        // Only the name goes into the failure: the value may be a token.
        if (!value) throw failure::undecodableHeader(name);
        if (value->isEmpty()) continue;
        headers.insertOrAssign(name, *value);
    }
    return headers;
}

// Hands the sanitizer the user info and the values of credential-like query keys. It runs for the
// typed address and again for every redirect target that resolves.
void PlaylistLoader::_registerUrlSecrets(const Uri &address) {
    static constexpr QStringView kSecretKeys[] = {u"username", u"user",  u"u",    u"password", u"pass",
                                                  u"p",        u"token", u"auth", u"key"};
    QStringList values;
    if (address.hasUserInfo()) {
        for (const QString &part : address.userInfo().split(u':')) {
            values << part;
            // Both spellings are registered, since later text may show either: "ann:p%40ss" yields
            // "ann", "p%40ss" and "p@ss".
            const QString decoded = text::percentDecodeLenient(part);
            if (decoded != part) values << decoded;
        }
    }
    for (const auto &[key, value] : address.queryItems()) {
        // Keys are compared whole and in lower case, so "Token" matches the list and "keyword"
        // does not match "key".
        const QString lowered = text::toLower(key);
        if (std::find(std::begin(kSecretKeys), std::end(kSecretKeys), lowered) != std::end(kSecretKeys))
            values << value;
    }
    if (!values.isEmpty()) UrlSanitizer::registerSensitiveValues(values);
}

// Each remote load gets a client of its own, so the cancellation callback's close() cannot abort
// another load.
std::unique_ptr<net::HttpClient> PlaylistLoader::_createRedirectCapableHttpClient() {
    return std::make_unique<net::HttpClient>();
}

// The tests run from specific to general, and the order matters: 403, 404 and 429 are also below
// 500 and would otherwise get the plain text. What remains below 500, including an unfollowed 302,
// becomes "HTTP 302 Error"; 500 and above falls through to the server error.
PlaylistLoadException PlaylistLoader::_buildHttpStatusException(const QString &hostLabel, const QString &label,
                                                                int status) {
    const QString code = number(status);
    const QString detail = u"GET "_s + label + u" -> HTTP "_s + code;
    if (status == 401 || status == 403) {
        return {u"Access Denied (HTTP "_s + code + u')',
                u"The server at "_s + hostLabel + u" rejected the playlist request (HTTP "_s + code +
                    u"). Verify your username, password, or whether your subscription is active."_s,
                detail};
    }
    if (status == 404) {
        return {u"Playlist Not Found (HTTP 404)"_s,
                u"The server at "_s + hostLabel +
                    u" returned HTTP 404 Not Found. Check the URL path (e.g. /get.php) and query parameters."_s,
                detail};
    }
    if (status == 429 || status == 458) {
        return {u"Connection Limit or Rate Limit (HTTP "_s + code + u')',
                u"The provider server returned HTTP "_s + code +
                    u". Close other active players or wait a moment before retrying."_s,
                detail};
    }
    if (status < 500) {
        return {u"HTTP "_s + code + u" Error"_s,
                u"The playlist server at "_s + hostLabel + u" returned HTTP "_s + code + u'.', detail};
    }
    return {u"Provider Server Error (HTTP "_s + code + u')',
            u"The playlist server at "_s + hostLabel + u" encountered an internal error (HTTP "_s + code +
                u"). Try again or use \"Add Xtream Codes\"."_s,
            detail};
}

// Names a playlist after its host and last path segment, as in "host (tv.m3u)". A segment ending
// in ".php" in any letter case, a blank one, or one longer than 40 UTF-16 units is left out, which
// gives "M3U Playlist (host)".
QString PlaylistLoader::_derivePlaylistTitle(const Uri &address) {
    const QStringList segments = address.pathSegments();
    const QString segment = segments.isEmpty() ? QString() : text::trim(segments.last());
    const QString host = hostOf(address);
    if (!segment.isEmpty() && !text::toLower(segment).endsWith(u".php") && segment.size() <= 40)
        return host + u" ("_s + segment + u')';
    return u"M3U Playlist ("_s + host + u')';
}

// Checks the file, reads it on a worker and parses it, with the same phases as a remote load.
// Neither the read nor the parser receives the token, so a cancellation takes effect at the next
// test between steps.
QCoro::Task<PlaylistDocumentPtr> PlaylistLoader::loadFromFile(QString path, std::optional<QString> title,
                                                              PhaseCallback onPhase,
                                                              std::shared_ptr<OperationToken> token) const {
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    if (onPhase) onPhase(ImportPhase::connecting, u"Validating local M3U playlist file..."_s);
    const QString trimmedPath = text::trim(path);
    if (trimmedPath.isEmpty()) throw failure::invalidFilePath();
    const QFileInfo info(trimmedPath);
    // False for a directory as well as for a missing path, so both get the same failure.
    if (!info.isFile()) throw failure::fileNotFound();
    if (info.size() == 0) throw failure::emptyFile();
    // Refuses an oversized file from its metadata, before a single byte is read.
    if (info.size() > m_settings.maxBytes) throw failure::fileTooLarge();
    token->throwIfCanceled();

    // The log lines below carry this last piece instead of the full path, which keeps directory
    // names out of them.
    QString name = lastPathPiece(trimmedPath);
    if (name.isEmpty()) name = u"Local Playlist"_s;
    m_logger.info(kPlaylistLoaderLogTag.toString(), u"Reading local playlist file: "_s + name);
    // A file name can come from anywhere; isolated, it cannot reorder the words around it.
    if (onPhase)
        onPhase(ImportPhase::fetchingContent, u"Reading local M3U file ("_s + text::isolateBidi(name) + u")..."_s);

    // The lambda owns copies of the path and the limit, because it runs on another thread and must
    // not reach into this coroutine or the loader.
    auto read = [trimmedPath, limit = m_settings.maxBytes] { return readWholeFile(trimmedPath, limit); };
    QCoro::Task<QByteArray> reading = async::onWorker(std::move(read));
    QByteArray bytes = co_await reading;
    token->throwIfCanceled();
    // The file may have grown since the metadata check. The read stops one byte past the limit,
    // and that extra byte is what triggers this.
    if (bytes.size() > m_settings.maxBytes) throw failure::fileTooLarge();

    if (onPhase) onPhase(ImportPhase::processing, u"Processing & classifying Live TV, Movies, and Series..."_s);
    const QString trimmedTitle = title ? text::trim(*title) : QString();
    const QString playlistTitle = trimmedTitle.isEmpty() ? name : trimmedTitle;

    PlaylistDocumentPtr document;
    // Holds a copy of the parser's exception, so logging and conversion happen after the handler
    // has ended. Other exception types are not caught here and go on to the caller.
    std::optional<M3uParseException> parseFailure;
    try {
        // No base address is passed, unlike the remote load, which supplies the final URL for
        // relative entries.
        QCoro::Task<PlaylistDocumentPtr> parsing = m_parser.parseBytesAsync(
            std::exchange(bytes, QByteArray()), name, PlaylistSourceType::localFile, playlistTitle);
        document = co_await parsing;
    } catch (const M3uParseException &e) {
        parseFailure = e;
    }
    if (parseFailure) {
        m_logger.warning(kPlaylistLoaderLogTag.toString(),
                         u"Failed to parse \""_s + name + u"\": "_s + parseFailureText(*parseFailure));
        throw PlaylistLoadException(parseFailure->title(), parseFailure->message());
    }
    token->throwIfCanceled();
    logIntakeCuts(m_logger, kPlaylistLoaderLogTag.toString(), u"Playlist ("_s + name + u')', document->intakeCuts());
    m_logger.info(kPlaylistLoaderLogTag.toString(),
                  u"Parsed local playlist \""_s + name + u"\": "_s + countsText(*document));
    co_return document;
}

} // namespace nimbral
