#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <optional>

namespace nimbral::testing {

// One request as the server saw it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent on the request line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // first match, name compared ignoring ASCII case
};

// What a route answers. With `chunks` set the body goes out with chunked transfer encoding,
// one chunk per element, `chunkDelay` apart; otherwise `body` goes out with a Content-Length.
struct ScriptedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds headDelay{0};
    QList<QByteArray> chunks;
    std::chrono::milliseconds chunkDelay{0};
    bool closeAfterHead = false; // send the head, then drop the connection without a body
    bool neverAnswer = false;    // accept the request and stay silent
    // Faults on the wire. `statusLine` replaces "HTTP/1.1 <status> <reason>"; `announcedLength` is sent as
    // Content-Length in place of the body's size; `bodyEndsAtClose` sends no length at all;
    // `omitLastChunk` ends a chunked body without its terminating chunk; `closeAfter` drops the connection
    // that long after the last byte written (and the head says "Connection: close").
    QByteArray statusLine;
    std::optional<qint64> announcedLength;
    bool bodyEndsAtClose = false;
    bool omitLastChunk = false;
    std::optional<std::chrono::milliseconds> closeAfter;
};

// Qt HttpServer on 127.0.0.1 with a random port; routes match the path exactly (query ignored),
// unknown paths answer 404. With a TLS configuration it speaks https only.
class LoopbackHttpServer : public QAbstractHttpServer {
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    explicit LoopbackHttpServer(std::optional<QSslConfiguration> tls = std::nullopt);

    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>", or "https://…" with TLS
    QString url(const QString &pathAndQuery) const;

    void route(const QString &path, ScriptedResponse response);
    void route(const QString &path, Handler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // TLS handshakes clients began, that is connections opened to a TLS server.
    int tlsHandshakes() const { return m_tlsHandshakes; }
    // The most requests received and not yet answered with a head at any one time.
    int mostRequestsInFlight() const { return m_mostInFlight; }
    // Runs once per request as it arrives, before its route answers: a step timed by the clock instead may
    // come before a busy machine's client has sent anything.
    std::function<void(const RecordedRequest &)> onRequest;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void respond(QTcpSocket *socket, const ScriptedResponse &response);

    quint16 m_port = 0;
    bool m_tls = false;
    QHash<QString, Handler> m_routes;
    QList<RecordedRequest> m_requests;
    int m_tlsHandshakes = 0;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
};

// Accepts connections and never writes a byte: for connect, head and idle time-outs.
class SilentTcpServer {
public:
    SilentTcpServer();
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &pathAndQuery) const;
    int acceptedConnections() const { return m_accepted; }

private:
    QTcpServer m_server;
    int m_accepted = 0;
};

// Closes every connection as soon as it is accepted: no response head ever arrives.
class HangUpServer {
public:
    HangUpServer();
    QString url(const QString &pathAndQuery) const;

private:
    QTcpServer m_server;
};

// Answers whatever arrives with a plain HTTP line, which a TLS client cannot read as a handshake.
class PlainTextServer {
public:
    PlainTextServer();
    QString httpsUrl(const QString &pathAndQuery) const;

private:
    QTcpServer m_server;
};

// Answers each request, once its head has arrived, with exactly the bytes given, then closes the connection:
// for replies no HTTP server would write. Counts the requests it answered. With `pieceBytes` the bytes go out that
// many at a time, a turn of the event loop and a millisecond apart, so that a client mostly reads them one by one.
class RawReplyServer {
public:
    explicit RawReplyServer(QByteArray wire, qsizetype pieceBytes = 0);
    QString url(const QString &pathAndQuery) const;
    int answered() const { return m_answered; }

private:
    void answer(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_wire;
    qsizetype m_pieceBytes;
    int m_answered = 0;
};

// A loopback port that nothing listens on (a connection is refused).
quint16 closedPort();

} // namespace nimbral::testing
