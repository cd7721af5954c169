#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/async/operation_token.h"
#include "core/uri/uri.h"

namespace nimbral::net {

namespace detail {
class PendingSend;
}

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Why a request produced no whole HTTP answer. A connect time-out is a socket failure (the loaders'
// failure tables treat it so); waits for the head or for a chunk are time-outs. A connection closed
// before any byte of an answer is a socket failure, one closed before the answer was whole is Other;
// Malformed is an answer that breaks HTTP: a status line or head that does not parse, framing that
// contradicts itself, a body that does not decode as its Content-Encoding says.
enum class HttpFailureKind { Timeout, Socket, Tls, Other, Canceled, Malformed };

// Thrown when no whole HTTP answer arrived. Cancellation through the token throws
// OperationCanceledException instead; Canceled here means the request was aborted for another reason.
class HttpTransportException : public std::runtime_error {
public:
    HttpTransportException(HttpFailureKind kind, QString detail);
    HttpFailureKind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }

private:
    HttpFailureKind m_kind;
    QString m_detail;
};

// Thrown when the body passes `maxBodyBytes` under CapMode::Abort; the reply is aborted at once.
class HttpBodyTooLargeException : public std::runtime_error {
public:
    HttpBodyTooLargeException(qint64 limit, qint64 received);
    qint64 limit() const { return m_limit; }
    qint64 received() const { return m_received; }

private:
    qint64 m_limit;
    qint64 m_received;
};

enum class RedirectMode {
    Manual, // 3xx comes back as a response; the caller follows it
    // Same-or-safer redirects, at most `maxRedirects`; the connect and body limits start afresh for each hop,
    // the head limit covers the whole chain. Every
    // request header goes on to the next hop, so credential headers call for Manual.
    Automatic,
    None, // 3xx comes back as a response and is never followed
};

enum class CapMode {
    Abort,     // stop the transfer and throw HttpBodyTooLargeException
    DropChunk, // drop a chunk that would pass the cap and read on to the end
};

struct HttpRequest {
    QByteArray method = "GET";
    Uri url; // http or https; anything else fails with HttpFailureKind::Other before a request is made
    // Sent as given after Host; names are not folded. A header whose name is no HTTP token or whose value
    // holds CR, LF or NUL is left out, so text from a user cannot add header lines; Host, Content-Length
    // and Transfer-Encoding are the client's own. Nothing else is added but Accept-Encoding (below).
    HeaderList headers;
    QByteArray body;
    // From the start until the request is written (name lookup, connect, TLS); a Socket failure.
    std::optional<std::chrono::milliseconds> connectTimeout;
    // From sending the request to the response head (from the start when there is no connect limit); with
    // automatic redirects, to the final response's head.
    std::optional<std::chrono::milliseconds> headTimeout;
    std::optional<std::chrono::milliseconds> chunkTimeout; // between body chunks after the head, the first included
    std::optional<std::chrono::milliseconds> totalTimeout; // whole exchange
    RedirectMode redirects = RedirectMode::Automatic;
    int maxRedirects = 5;
    // A kept connection idle for longer than this (in whole seconds) is closed instead of carrying the request;
    // without it curl's own limit applies.
    std::optional<std::chrono::seconds> keptConnectionIdleLimit;
    // Without an Accept-Encoding header of the caller's, gzip is offered, gzip and deflate bodies are
    // decompressed transparently and the cap counts decompressed bytes. With one, bodies come as sent.
    std::optional<qint64> maxBodyBytes;
    CapMode capMode = CapMode::Abort;
    // Called on the caller's thread once the head of the final response is known (after automatic
    // redirects), before any body report. An exception thrown here stops the transfer, and send() rethrows it.
    std::function<void(int status, const HeaderList &headers)> onHead;
    // Called on the network thread as soon as the head of the final response is known, for refusals that need
    // only the head: false ends the transfer before any body byte is kept (the connection is closed), and the
    // response comes back with an empty body and `bodyRefused` set, after onHead. It runs on another thread
    // than the caller's, so it may read only what it holds itself. An exception thrown here ends the transfer
    // at once, and send() rethrows it.
    std::function<bool(int status, const HeaderList &headers)> wantsBody;
    // Called on the caller's thread as the body is kept: bytes so far and the announced length (none for a
    // decompressed body). Pieces that arrive while a report waits are counted in the next one; the last
    // report gives the whole body.
    // An exception thrown here stops the transfer, and send() rethrows it.
    std::function<void(qint64 received, std::optional<qint64> announced)> onProgress;
};

struct HttpResponse {
    int status = 0;
    HeaderList headers;
    QByteArray body;
    Uri finalUrl;               // after automatic redirects
    bool bodyTruncated = false; // CapMode::DropChunk dropped at least one chunk
    bool bodyRefused = false;   // wantsBody refused the body, which was not read

    QByteArray header(const QByteArray &name) const; // first match ignoring ASCII case; empty when absent
};

// HTTP and HTTPS through libcurl on a network thread of its own: one multi handle keeps connections (HTTP/2
// where the server offers it) for every client; DNS answers and TLS sessions are shared. Certificates are
// checked against the system store and the host name; the standard proxy variables apply as curl reads
// them. Bodies are received and decoded on the network thread; each send() is a coroutine that resumes on
// the thread that called it. A response is returned only when it is whole by its own framing. The
// token's cancel aborts the request and the task throws OperationCanceledException. No cookie jar
// (cookies travel only as the caller's headers), no cache, no authentication exchange.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request, std::shared_ptr<OperationToken> token = nullptr);

    // Aborts every request in flight (each throws HttpTransportException of kind Canceled, or
    // OperationCanceledException when its token is cancelled). Later sends fail the same way.
    // Safe to call from a token callback or from onProgress, and more than once.
    void close();
    bool isClosed() const { return m_closed; }

private:
    bool m_closed = false;
    std::vector<QPointer<detail::PendingSend>> m_inFlight;
};

} // namespace nimbral::net
