#include "core/net/http_exchange.h"

#include "core/net/http_syntax.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace nimbral::net::detail {

namespace {

// A name that is no HTTP token or a value holding CR, LF or NUL would let text from a user add lines.
bool isSendableHeader(const QByteArray &name, const QByteArray &value) {
    if (!isHttpToken(name)) return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

bool namedAs(const QByteArray &name, QByteArrayView wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The connection and the framing of the body are this client's; a caller's value would contradict them.
bool isOwnedByTheClient(const QByteArray &name) {
    return namedAs(name, "Host") || namedAs(name, "Content-Length") || namedAs(name, "Transfer-Encoding");
}

QByteArray fieldValue(const HeaderList &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers)
        if (namedAs(key, name)) return value;
    return {};
}

bool isPrintableAscii(const QByteArray &text) {
    for (char c : text)
        if (c <= ' ' || c >= 0x7F) return false;
    return true;
}

bool isFollowedRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HttpFailureKind kindOfSocketError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::AddressInUseError:
    case QAbstractSocket::SocketAddressNotAvailableError: return HttpFailureKind::Socket;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return HttpFailureKind::Tls;
    case QAbstractSocket::SocketTimeoutError: return HttpFailureKind::Timeout;
    default: return HttpFailureKind::Other;
    }
}

} // namespace

std::optional<HttpTarget> targetOf(const Uri &url) {
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    // Qt's strict reading rejects hosts that cannot be looked up ("my host") and gives the ACE form of
    // international names.
    const QUrl parsed = QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
    const QString host = parsed.host(QUrl::FullyEncoded);
    if (!parsed.isValid() || host.isEmpty()) return std::nullopt;

    HttpTarget target;
    target.tls = scheme == u"https";
    target.host = host;
    const int defaultPort = target.tls ? 443 : 80;
    const int port = parsed.port(defaultPort);
    if (port < 0 || port > 65535) return std::nullopt;
    target.port = static_cast<quint16>(port);
    target.hostField = host.contains(u':') ? '[' + host.toLatin1() + ']' : host.toLatin1();
    if (port != defaultPort) target.hostField += ':' + QByteArray::number(port);
    // The address already writes its path and query percent-encoded; they go out as written.
    target.requestTarget = url.path().isEmpty() ? QByteArray("/") : url.path().toLatin1();
    if (const std::optional<QString> query = url.query()) target.requestTarget += '?' + query->toLatin1();
    if (!isPrintableAscii(target.requestTarget) || !isPrintableAscii(target.hostField)) return std::nullopt;
    return target;
}

QByteArray serializeRequest(const QByteArray &method, const HttpTarget &target, const HeaderList &headers,
                            const QByteArray &body, bool offerGzip) {
    QByteArray wire = method + ' ' + target.requestTarget + " HTTP/1.1\r\nHost: " + target.hostField + "\r\n";
    for (const auto &[name, value] : headers)
        if (isSendableHeader(name, value) && !isOwnedByTheClient(name)) wire += name + ": " + value + "\r\n";
    if (offerGzip) wire += "Accept-Encoding: gzip\r\n";
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    wire += "\r\n";
    wire += body;
    return wire;
}

HttpExchange::HttpExchange(HttpRequest request)
    : m_request(std::move(request)), m_url(m_request.url), m_method(m_request.method), m_body(m_request.body) {
    // Without an Accept-Encoding of the caller's, gzip is offered and undone here, under the caller's cap.
    m_offerGzip = std::none_of(m_request.headers.begin(), m_request.headers.end(), [](const auto &header) {
        return namedAs(header.first, "Accept-Encoding") && isSendableHeader(header.first, header.second);
    });
    for (QTimer *timer : {&m_connectTimer, &m_headTimer, &m_chunkTimer, &m_totalTimer})
        timer->setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { timeOut(HttpFailureKind::Socket, QStringLiteral("Connection timed out")); });
    connect(&m_headTimer, &QTimer::timeout, this,
            [this] { timeOut(HttpFailureKind::Timeout, QStringLiteral("Timed out waiting for the response head")); });
    connect(&m_chunkTimer, &QTimer::timeout, this,
            [this] { timeOut(HttpFailureKind::Timeout, QStringLiteral("Timed out waiting for the response body")); });
    connect(&m_totalTimer, &QTimer::timeout, this,
            [this] { timeOut(HttpFailureKind::Timeout, QStringLiteral("Request timed out")); });
}

HttpExchange::~HttpExchange() {
    // The socket dies with this object; nothing of ours may hear its last signals.
    if (m_socket) m_socket->disconnect(this);
}

void HttpExchange::start() {
    if (m_request.totalTimeout) m_totalTimer.start(*m_request.totalTimeout);
    startHop();
}

void HttpExchange::startHop() {
    const std::optional<HttpTarget> target = targetOf(m_url);
    if (!target) {
        fail(HttpFailureKind::Other, QStringLiteral("Malformed request address"));
        return;
    }
    m_reader.emplace(m_method == "HEAD");
    m_decoder.reset();
    const QByteArray wire = serializeRequest(m_method, *target, m_request.headers, m_body, m_offerGzip);
    m_requestBytes = wire.size();
    m_written = 0;

    QAbstractSocket *socket = nullptr;
    QSslSocket *tls = nullptr;
    if (target->tls) {
        tls = new QSslSocket(this);
        socket = tls;
        // The handshake belongs to the connect phase: the request goes out once it is done.
        connect(tls, &QSslSocket::encrypted, this, [this, wire] { m_socket->write(wire); });
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, [this, wire] { m_socket->write(wire); });
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QAbstractSocket::bytesWritten, this, &HttpExchange::onBytesWritten);
    connect(socket, &QAbstractSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpExchange::onEndOfStream);
    m_socket = socket;
    enterConnecting();
    if (tls)
        tls->connectToHostEncrypted(target->host, target->port);
    else
        socket->connectToHost(target->host, target->port);
}

void HttpExchange::enterConnecting() {
    m_phase = Phase::Connecting;
    m_chunkTimer.stop();
    if (m_request.connectTimeout) {
        m_headTimer.stop();
        m_connectTimer.start(*m_request.connectTimeout);
    } else if (m_request.headTimeout) {
        m_headTimer.start(*m_request.headTimeout);
    }
}

void HttpExchange::onBytesWritten(qint64 bytes) {
    m_written += bytes;
    if (m_phase != Phase::Connecting || m_written < m_requestBytes) return;
    m_phase = Phase::AwaitingHead;
    m_connectTimer.stop();
    if (m_request.connectTimeout && m_request.headTimeout) m_headTimer.start(*m_request.headTimeout);
}

void HttpExchange::onReadyRead() {
    if (m_done || !m_socket) return;
    consume(m_socket->readAll());
}

void HttpExchange::consume(const QByteArray &bytes) {
    if (bytes.isEmpty()) return;
    if (m_phase == Phase::ReadingBody && m_request.chunkTimeout) m_chunkTimer.start(*m_request.chunkTimeout);
    try {
        const bool inHead = m_reader->phase() == HttpResponseReader::Phase::Head;
        QByteArray raw;
        m_reader->feed(bytes, raw);
        if (inHead && m_reader->phase() != HttpResponseReader::Phase::Head) {
            acceptHead();
            // A followed redirect started the next hop; a refused head or a failure ended everything.
            if (m_done || m_phase != Phase::ReadingBody) return;
        }
        deliver(raw);
        if (!m_done && m_reader->phase() == HttpResponseReader::Phase::Complete) completeResponse();
    } catch (const HttpMalformedResponse &e) {
        fail(HttpFailureKind::Malformed,
             QStringLiteral("Malformed HTTP response (%1)").arg(QString::fromUtf8(e.what())));
    }
}

// Every way a connection ends: the peer's close (and a reset, which Qt reports the same way) and the
// disconnection that follows. Only the reader says whether the response was whole.
void HttpExchange::onEndOfStream() {
    if (m_done || !m_socket) return;
    const QAbstractSocket *closed = m_socket;
    consume(m_socket->readAll());
    // Those last bytes may have ended the exchange or started the next hop of a redirect.
    if (m_done || m_socket != closed) return;
    try {
        if (m_reader->endOfStream()) {
            completeResponse();
            return;
        }
    } catch (const HttpMalformedResponse &e) {
        fail(HttpFailureKind::Malformed,
             QStringLiteral("Malformed HTTP response (%1)").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (!m_reader->sawAnyByte())
        fail(HttpFailureKind::Socket, QStringLiteral("Connection closed before a response arrived"));
    else
        fail(HttpFailureKind::Other, QStringLiteral("Connection closed before the end of the response"));
}

void HttpExchange::onSocketError(QAbstractSocket::SocketError error) {
    if (m_done || !m_socket) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onEndOfStream();
        return;
    }
    fail(kindOfSocketError(error), m_socket->errorString());
}

void HttpExchange::acceptHead() {
    if (followRedirect()) return;
    m_phase = Phase::ReadingBody;
    m_connectTimer.stop();
    m_headTimer.stop();
    if (m_request.chunkTimeout) m_chunkTimer.start(*m_request.chunkTimeout);
    m_status = m_reader->status();
    m_headers = m_reader->headers();
    if (m_offerGzip) {
        const auto coding = HttpContentDecoder::codingOf(fieldValue(m_headers, "Content-Encoding"));
        if (coding != HttpContentDecoder::Coding::Identity) m_decoder = std::make_unique<HttpContentDecoder>(coding);
    }
    m_announced = m_decoder ? std::nullopt : m_reader->announcedLength();
    // Growing a large body by doubling copies it again and again on the UI thread; one allocation up
    // front avoids that. The announced length is only trusted up to the cap (64 MiB without one).
    const qint64 trustedLength = m_request.maxBodyBytes.value_or(qint64(64) << 20);
    if (m_announced && *m_announced > 0 && *m_announced <= trustedLength) m_bodyReceived.reserve(*m_announced);
    reportHead();
}

// True when the head was a redirect this exchange handles: followed on a new connection, or refused.
bool HttpExchange::followRedirect() {
    const int status = m_reader->status();
    if (m_request.redirects != RedirectMode::Automatic || !isFollowedRedirectStatus(status)) return false;
    // Past the limit the last redirect is the answer.
    if (m_redirectsFollowed >= m_request.maxRedirects) return false;
    const QByteArray location = fieldValue(m_reader->headers(), "Location").trimmed();
    if (location.isEmpty()) return false;
    const std::optional<Uri> next = m_url.resolved(QString::fromUtf8(location));
    if (!next) return false;
    // Never into a local file or another scheme, whoever asks.
    if (next->scheme() != u"http" && next->scheme() != u"https") {
        fail(HttpFailureKind::Other, QStringLiteral("Redirected to an address that is not a web address"));
        return true;
    }
    // Never less safe: a redirect from https to http is the answer, not followed.
    if (m_url.scheme() == u"https" && next->scheme() == u"http") return false;
    ++m_redirectsFollowed;
    const bool toGet = status == 303 ? m_method != "HEAD" : (status == 301 || status == 302) && m_method == "POST";
    if (toGet) {
        m_method = "GET";
        m_body.clear();
    }
    m_url = *next;
    dropSocket();
    startHop();
    return true;
}

// False when the caller's callback stopped the exchange.
bool HttpExchange::reportHead() {
    if (!m_request.onHead) return true;
    try {
        m_request.onHead(m_status, m_headers);
    } catch (...) {
        m_callbackError = std::current_exception();
        stop(Stop::Callback);
    }
    return !m_done;
}

void HttpExchange::deliver(const QByteArray &raw) {
    if (raw.isEmpty()) return;
    if (!m_decoder) {
        keep(raw);
        return;
    }
    m_decoder->feed(raw, [this](QByteArray piece) {
        keep(std::move(piece));
        return !m_done;
    });
}

// The cap is tested before a chunk is kept, so a body over the limit never grows past it by more
// than one chunk in memory. It counts decoded bytes.
void HttpExchange::keep(QByteArray piece) {
    const qint64 total = m_received + piece.size();
    if (m_request.maxBodyBytes && total > *m_request.maxBodyBytes) {
        if (m_request.capMode == CapMode::Abort) {
            m_refusedTotal = total;
            stop(Stop::Cap);
            return;
        }
        m_truncated = true;
        return;
    }
    m_bodyReceived.append(piece);
    m_received = total;
    if (!m_request.onProgress) return;
    try {
        m_request.onProgress(m_received, m_announced);
    } catch (...) {
        m_callbackError = std::current_exception();
        stop(Stop::Callback);
    }
}

void HttpExchange::completeResponse() {
    if (m_decoder) m_decoder->finish();
    dropSocket();
    finish();
}

void HttpExchange::fail(HttpFailureKind kind, QString detail) {
    if (m_done) return;
    m_transportFailed = true;
    m_failureKind = kind;
    m_failureDetail = std::move(detail);
    dropSocket();
    finish();
}

void HttpExchange::timeOut(HttpFailureKind kind, QString detail) {
    if (m_done) return;
    m_failureKind = kind;
    m_failureDetail = std::move(detail);
    stop(Stop::Timeout);
}

void HttpExchange::stop(Stop reason) {
    if (m_done) return;
    m_stop = reason;
    dropSocket();
    finish();
}

// Deferred: this may run inside one of the socket's own signals. Its destructor closes the connection.
void HttpExchange::dropSocket() {
    if (!m_socket) return;
    m_socket->disconnect(this);
    m_socket->deleteLater();
    m_socket = nullptr;
}

void HttpExchange::finish() {
    m_done = true;
    for (QTimer *timer : {&m_connectTimer, &m_headTimer, &m_chunkTimer, &m_totalTimer})
        timer->stop();
    if (!m_waiter) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer<HttpExchange>(this)] {
            if (!self) return;
            std::coroutine_handle<> waiter = std::exchange(self->m_waiter, {});
            if (waiter) waiter.resume();
        },
        Qt::QueuedConnection);
}

HttpResponse HttpExchange::takeResponse() {
    HttpResponse response;
    response.status = m_status;
    response.headers = std::move(m_headers);
    response.body = std::move(m_bodyReceived);
    response.finalUrl = m_url;
    response.bodyTruncated = m_truncated;
    return response;
}

} // namespace nimbral::net::detail
