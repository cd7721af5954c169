/*
 * Builds the addresses of the Xtream player API, sends the requests and turns their replies into
 * trimmed text, and words failures for display. A request runs from _buildApiUri to
 * _fetchUtf8Body, which checks the token and the HTTP status before it hands the bytes to
 * _decodeUtf8Body. The client it runs on comes from _createHttpClient, so cancelling the operation
 * also closes the client. What these steps throw can be turned into one short text by
 * _summarizeSectionError.
 */
#include "infrastructure/xtream/xtream_client.h"

#include "core/async/worker.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;

const QByteArray kUserAgent = "VLC/3.0.20 LibVLC/3.0.20 ZozozavEROD/1.0";
const QByteArray kAccept = "application/json, text/plain, */*";

// Login refusals and a missing endpoint get advice of their own, and only the general case names
// the request. For example, 503 with the label "VOD streams" gives the title "Xtream Server Error
// (HTTP 503)" and a message that mentions VOD streams.
XtreamException httpStatusFailure(int status, const QString &label) {
    const QString code = QString::number(status);
    if (status == 401 || status == 403) {
        return {u"Authentication Rejected (HTTP "_s + code + u')',
                u"The Xtream server rejected the login credentials or blocked access (HTTP "_s + code +
                    u"). Verify your username and password."_s};
    }
    if (status == 404) {
        return {u"Xtream API Endpoint Not Found (HTTP 404)"_s,
                u"Could not find /player_api.php on this server. Check the Server URL and port number."_s};
    }
    return {u"Xtream Server Error (HTTP "_s + code + u')',
            u"The server returned HTTP "_s + code + u" while requesting "_s + label + u'.'};
}

// Only 200 to 299 pass, so a redirect status such as 302 that gets this far counts as a failure.
bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

// In place, so a body of hundreds of megabytes is not copied again.
QString decodeAndTrim(const QByteArray &bytes) {
    QString decoded = text::decodeUtf8Lenient(bytes);
    // The tail is cut before the front, so that the later remove(0, begin) has fewer characters to
    // move. Text of nothing but white space is cut to length 0 here, and the second loop then ends
    // at once.
    qsizetype end = decoded.size();
    while (end > 0 && text::isTrimSpace(decoded.at(end - 1).unicode()))
        --end;
    decoded.truncate(end);
    qsizetype begin = 0;
    while (begin < decoded.size() && text::isTrimSpace(decoded.at(begin).unicode()))
        ++begin;
    if (begin > 0) decoded.remove(0, begin);
    return decoded;
}

QCoro::Task<> waitOnEventLoop(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

} // namespace

Uri XtreamEndpoint::apiUri(QStringView action) const {
    return XtreamClient::_buildApiUri(server, username, password, action);
}

XtreamClient::XtreamClient(SafeLogger &logger, XtreamClientSettings settings)
    : m_logger(logger), m_settings(std::move(settings)) {}

Uri XtreamClient::_buildApiUri(const Uri &server, QStringView username, QStringView password, QStringView action,
                               const XtreamQueryParameters &extraParams) {
    // One trailing slash is dropped before the endpoint is added: "/panel/" gives
    // "/panel/player_api.php", and an empty path gives "/player_api.php".
    QString path = server.path();
    if (path.endsWith(u'/')) path.chop(1);
    path += u"/player_api.php"_s;
    QString query =
        u"username="_s + Uri::encodeQueryComponent(username) + u"&password="_s + Uri::encodeQueryComponent(password);
    if (!action.isEmpty()) query += u"&action="_s + Uri::encodeQueryComponent(action);
    for (const auto &[name, value] : extraParams)
        query += u'&' + Uri::encodeQueryComponent(name) + u'=' + Uri::encodeQueryComponent(value);
    // The new query replaces whatever query the server address carried, and its fragment is
    // dropped.
    return server.withPath(path).withQuery(query).withFragment(std::nullopt);
}

std::unique_ptr<net::HttpClient> XtreamClient::_createHttpClient(const std::shared_ptr<OperationToken> &token) {
    auto client = std::make_unique<net::HttpClient>();
    // The token can outlive the client, so the callback holds a QPointer, which turns null when
    // the client is destroyed, and does not keep the client alive.
    token->onCancel([weak = QPointer<net::HttpClient>(client.get())] {
        if (weak) weak->close();
    });
    return client;
}

QCoro::Task<QString> XtreamClient::_fetchUtf8Body(net::HttpClient *client, QString label,
                                                  std::chrono::milliseconds timeout,
                                                  std::shared_ptr<OperationToken> token, Uri address,
                                                  qint64 maxBodyBytes) {
    net::HttpRequest request;
    request.url = std::move(address);
    request.headers = {{"User-Agent", kUserAgent}, {"Accept", kAccept}};
    // The same limit applies to the head and to each chunk separately, so a long download may take
    // longer than `timeout` in total as long as chunks keep arriving.
    request.headTimeout = timeout;
    request.chunkTimeout = timeout;
    request.maxBodyBytes = maxBodyBytes;
    // Refused on the network thread as soon as the head is known, so the body of a refused request is never
    // read; the head callback raises the failure.
    request.wantsBody = [](int status, const net::HeaderList &) { return isSuccessStatus(status); };
    request.onHead = [token, label](int status, const net::HeaderList &) {
        token->throwIfCanceled();
        if (!isSuccessStatus(status)) throw httpStatusFailure(status, label);
    };
    request.onProgress = [token](qint64, std::optional<qint64>) { token->throwIfCanceled(); };

    net::HttpResponse response;
    try {
        QCoro::Task<net::HttpResponse> sending = client->send(std::move(request), token);
        response = co_await sending;
    } catch (const net::HttpBodyTooLargeException &) {
        // The figure in the text is kMaxBodyBytes: 262,144,000 / 1,048,576 = 250.
        throw XtreamException(u"Catalog Response Too Large"_s,
                              u"The server response exceeded the 250 MB safety limit."_s);
    }
    token->throwIfCanceled();
    // Tested again on the finished response, so that the body of a refused status cannot go on to
    // decoding.
    if (!isSuccessStatus(response.status)) throw httpStatusFailure(response.status, label);

    QCoro::Task<QString> decoding = _decodeUtf8Body(std::move(response.body));
    QString body = co_await decoding;
    token->throwIfCanceled();
    // The text is already trimmed, so a reply of white space alone is reported as empty too.
    if (body.isEmpty()) {
        throw XtreamException(u"Empty Server Response"_s,
                              u"The Xtream server returned an empty response during "_s + label + u'.');
    }
    co_return body;
}

QCoro::Task<QString> XtreamClient::_decodeUtf8Body(QByteArray bytes) {
    // The limit is inclusive: 524,288 bytes are decoded right here, 524,289 go to a worker.
    if (bytes.size() <= kWorkerDecodeThresholdBytes) co_return decodeAndTrim(bytes);
    auto job = [bytes = std::move(bytes)] { return decodeAndTrim(bytes); };
    QCoro::Task<QString> decoding = async::onWorker(std::move(job));
    co_return co_await decoding;
}

QString XtreamClient::_summarizeSectionError(std::exception_ptr error) {
    // Rethrowing lets the handlers sort the failure by type, so `error` must not be null. Texts
    // from the transport and from other exceptions are redacted, because request addresses carry
    // the user name and password.
    try {
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        return e.message();
    } catch (const net::HttpTransportException &e) {
        if (e.kind() == net::HttpFailureKind::Timeout) return u"Request timed out waiting for server response."_s;
        return SafeLogger::sanitizeText(e.detail());
    } catch (const std::exception &e) {
        return SafeLogger::sanitizeText(QString::fromUtf8(e.what()));
    } catch (...) {
        return u"Unknown error"_s;
    }
}

QCoro::Task<> XtreamClient::_pause(std::chrono::milliseconds duration) const {
    if (m_settings.pause) return m_settings.pause(duration);
    return waitOnEventLoop(duration);
}

XtreamEndpoint XtreamClient::_endpointFor(const UrlValidationResult &validated, QString username, QString password,
                                          XtreamStreamFormat preferredFormat) {
    XtreamEndpoint endpoint;
    // Callers must have checked that `validated.uri` holds a value, as both operations do before
    // they get here.
    endpoint.server = *validated.uri;
    endpoint.serverUrl = validated.effectiveUrlString();
    endpoint.username = std::move(username);
    endpoint.password = std::move(password);
    endpoint.preferredFormat = preferredFormat;
    // Reads the endpoint's own copies, since the parameters were moved from above.
    endpoint.hostSummary = XtreamCredentials{endpoint.serverUrl, endpoint.username, endpoint.password, preferredFormat}
                               .serverHostSummary();
    return endpoint;
}

} // namespace nimbral
