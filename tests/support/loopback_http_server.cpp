#include "support/loopback_http_server.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace nimbral::testing {

namespace {

// A status not listed still gets a phrase, so the status line keeps its three parts; a test that
// needs other wording sets statusLine.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// The size goes out in hexadecimal, as chunked encoding wants it: 26 bytes are announced as "1a".
// An empty chunk would become "0\r\n\r\n", the very bytes that end a body, so each scripted chunk
// needs at least one byte.
QByteArray chunkFrame(const QByteArray &chunk) {
    return QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    // A missing header and one sent with an empty value both give an empty result; look through
    // `headers` to tell them apart.
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(std::optional<QSslConfiguration> tls) : m_tls(tls.has_value()) {
    QTcpServer *listener = nullptr;
    if (tls) {
        auto *secure = new QSslServer(this);
        secure->setSslConfiguration(*tls);
        // Counted at the start of the handshake, so one that fails later is included.
        QObject::connect(secure, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_tlsHandshakes; });
        listener = secure;
    } else {
        listener = new QTcpServer(this);
    }
    // Tests open a hundred connections at once; past the default backlog of 50 the kernel drops
    // connection attempts and the client retries a second later.
    listener->setListenBacklogSize(1024);
    // Port 0 lets the system pick a free port. If listening fails, m_port stays 0 and the URLs
    // carry that 0. bind() expects a server that already listens, so this comes first.
    if (listener->listen(QHostAddress::LocalHost, 0)) m_port = listener->serverPort();
    bind(listener);
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? u"https" : u"http").arg(m_port);
}

QString LoopbackHttpServer::url(const QString &pathAndQuery) const {
    return baseUrl() + pathAndQuery;
}

void LoopbackHttpServer::route(const QString &path, ScriptedResponse response) {
    // A fixed answer is stored as a handler that ignores the request, so lookup knows one kind of
    // route. Registering a path again replaces its earlier route.
    m_routes.insert(path, [response](const RecordedRequest &) { return response; });
}

void LoopbackHttpServer::route(const QString &path, Handler handler) {
    m_routes.insert(path, std::move(handler));
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.target = request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    recorded.headers = request.headers();
    recorded.body = request.body();
    m_requests.append(recorded);
    // The count goes up before the handler runs and down in respond(), so the peak includes
    // requests still waiting out their headDelay.
    m_mostInFlight = std::max(m_mostInFlight, ++m_inFlight);
    // The lookup comes after this call, so onRequest can still add or replace the route that
    // answers this very request.
    if (onRequest) onRequest(recorded);

    const auto found = m_routes.constFind(request.url().path());
    // Returning false makes QAbstractHttpServer call missingHandler(), which sends the 404 and
    // takes the request off the in-flight count.
    if (found == m_routes.constEnd()) return false;
    respond(socket, (*found)(recorded));
    return true;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    ScriptedResponse notFound;
    notFound.status = 404;
    notFound.body = "not found";
    respond(socket, notFound);
}

void LoopbackHttpServer::respond(QTcpSocket *socket, const ScriptedResponse &response) {
    if (response.neverAnswer) {
        // A request that will get no head must not stay in the count, or it would raise every
        // later peak. The socket is left open.
        --m_inFlight;
        return;
    }
    // Later steps run from timers, when the client may be gone and the socket deleted; the guarded
    // pointer is then null.
    QPointer<QTcpSocket> target(socket);
    const bool chunked = !response.chunks.isEmpty();

    QByteArray head = response.statusLine.isEmpty()
                          ? "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status)
                          : response.statusLine;
    head += "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // A server that drops the connection after its reply says so, or a client that keeps connections would
    // send its next request on one about to close.
    if (response.closeAfter) head += "Connection: close\r\n";
    // The first matching case decides the framing. A body of "abc" normally gets Content-Length:
    // 3; with announcedLength 10 the head promises 10 and the client is left waiting for 7 more
    // bytes. A Content-Length among the scripted headers suppresses the computed one.
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (response.announcedLength)
        head += "Content-Length: " + QByteArray::number(*response.announcedLength) + "\r\n";
    else if (!hasLength && !response.closeAfterHead && !response.bodyEndsAtClose)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";

    // Runs once the last byte is written; disconnectFromHost() sends what is still buffered first.
    auto lastByteWritten = [target, closeAfter = response.closeAfter] {
        // Without closeAfter the connection stays open for the next request. bodyEndsAtClose only
        // leaves out the length; the close itself has to come from closeAfter.
        if (!target || !closeAfter) return;
        QTimer::singleShot(*closeAfter, target, [target] {
            if (target) target->disconnectFromHost();
        });
    };
    auto sendHead = [this, target, head, response, chunked, lastByteWritten, answered = false]() mutable {
        // A request stops being in flight when its head goes out, so a slow chunked body does not
        // count.
        if (!answered) --m_inFlight;
        answered = true;
        if (!target) return;
        if (response.closeAfterHead) {
            target->write(head);
            target->flush();
            target->disconnectFromHost();
            return;
        }
        if (!chunked) {
            target->write(head + response.body);
            lastByteWritten();
            return;
        }
        target->write(head);
        // Each chunk is its own write, spaced by chunkDelay; the terminating frame follows the last.
        auto remaining = std::make_shared<QList<QByteArray>>(response.chunks);
        // The pending timer owns the next step; the step only knows itself weakly, so a socket that
        // goes away mid-body frees everything.
        auto step = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = step;
        *step = [target, remaining, self, delay = response.chunkDelay, omitLast = response.omitLastChunk,
                 lastByteWritten] {
            if (!target) return;
            // Chunks "ab" and "c" with a delay of 10 ms go out at 0 and 10 ms, and the terminating
            // frame at 20 ms, since the end is noticed one step after the last chunk.
            if (remaining->isEmpty()) {
                if (!omitLast) target->write("0\r\n\r\n");
                lastByteWritten();
                return;
            }
            target->write(chunkFrame(remaining->takeFirst()));
            // lock() succeeds because whoever runs the step holds it strongly: the local `step`
            // the first time, the fired timer's `next` afterwards.
            QTimer::singleShot(delay, target, [next = self.lock()] { (*next)(); });
        };
        (*step)();
    };
    if (response.headDelay.count() > 0)
        QTimer::singleShot(response.headDelay, socket, sendHead);
    else
        sendHead();
}

SilentTcpServer::SilentTcpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_accepted;
            // Nothing reads from the socket or closes it; it lives until the server is destroyed.
            socket->setParent(&m_server);
        }
    });
}

QString SilentTcpServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + pathAndQuery;
}

HangUpServer::HangUpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
}

QString HangUpServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + pathAndQuery;
}

PlainTextServer::PlainTextServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            // The reply goes out on each readyRead, without waiting for a whole request, because a
            // TLS hello never contains the blank line that ends an HTTP head.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            });
        }
    });
}

QString PlainTextServer::httpsUrl(const QString &pathAndQuery) const {
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()) + pathAndQuery;
}

RawReplyServer::RawReplyServer(QByteArray wire, qsizetype pieceBytes)
    : m_wire(std::move(wire)), m_pieceBytes(pieceBytes) {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            auto seen = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, seen] {
                // Only the first head on a connection is answered. Whatever follows is read and
                // dropped, so the reply is neither repeated nor counted twice.
                if (seen->contains("\r\n\r\n")) {
                    socket->readAll();
                    return;
                }
                *seen += socket->readAll();
                // The head may arrive in pieces, even split inside the blank line, so the search
                // covers everything gathered so far.
                if (!seen->contains("\r\n\r\n")) return;
                ++m_answered;
                answer(socket);
            });
        }
    });
}

void RawReplyServer::answer(QTcpSocket *socket) {
    if (m_pieceBytes <= 0) {
        socket->write(m_wire);
        socket->disconnectFromHost();
        return;
    }
    // Turns off the merging of small writes in the TCP stack, which would undo the pacing.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // As a child of the socket the timer dies with it, so it cannot fire for a client that has
    // gone.
    auto *pacer = new QTimer(socket);
    pacer->setInterval(1);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(pacer, &QTimer::timeout, socket, [this, socket, pacer, sent] {
        // With 5 bytes in pieces of 2, ticks send 2, 2 and 1 bytes, as mid() stops at the end;
        // `sent` is then 6 and the next tick closes.
        if (*sent >= m_wire.size()) {
            pacer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(m_wire.mid(*sent, m_pieceBytes));
        socket->flush();
        *sent += m_pieceBytes;
    });
    pacer->start();
}

QString RawReplyServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + pathAndQuery;
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace nimbral::testing
