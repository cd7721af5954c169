#pragma once

#include "core/net/http_client.h"
#include "core/net/http_content_decoder.h"
#include "core/net/http_response_reader.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

namespace nimbral::net::detail {

// Where one hop goes: the connection to open and the text of the request line and Host field.
struct HttpTarget {
    QString host; // ACE form, an IPv6 literal without brackets
    quint16 port = 0;
    bool tls = false;
    QByteArray hostField;     // host and, when it is not the default one, ":" and the port
    QByteArray requestTarget; // path and query as the address writes them
};

// None for anything but an http or https address with a host that can be connected to.
std::optional<HttpTarget> targetOf(const Uri &url);

// The bytes of a request head and its body.
QByteArray serializeRequest(const QByteArray &method, const HttpTarget &target, const HeaderList &headers,
                            const QByteArray &body, bool offerGzip);

// One call of send(): the request and each hop of an automatic redirect, every hop on a connection of its
// own that is dropped when the hop ends. Socket callbacks record state; the awaiting frame resumes through
// a queued call, so no code of the caller's runs inside a socket signal except the onHead and onProgress
// callbacks it asked for.
class HttpExchange : public QObject {
public:
    enum class Stop { None, Timeout, Token, Cap, Closed, Callback };

    explicit HttpExchange(HttpRequest request);
    ~HttpExchange() override;

    const HttpRequest &request() const { return m_request; }
    void start();
    // Ends the exchange early; safe inside any callback and more than once.
    void stop(Stop reason);

    Stop stopReason() const { return m_stop; }
    bool transportFailed() const { return m_transportFailed; }
    HttpFailureKind failureKind() const { return m_failureKind; }
    const QString &failureDetail() const { return m_failureDetail; }
    std::exception_ptr callbackError() const { return m_callbackError; }
    qint64 refusedTotal() const { return m_refusedTotal; }
    HttpResponse takeResponse();

    // Resumes the awaiting frame once the exchange is done.
    struct Completion {
        HttpExchange *exchange;
        bool await_ready() const noexcept { return exchange->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) const noexcept { exchange->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Completion completion() { return Completion{this}; }

private:
    enum class Phase { Connecting, AwaitingHead, ReadingBody };

    void startHop();
    void enterConnecting();
    void writeRequest();
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onEndOfStream();
    void consume(const QByteArray &bytes);
    void acceptHead();
    bool followRedirect();
    bool reportHead();
    void deliver(const QByteArray &raw);
    void keep(QByteArray piece);
    void completeResponse();
    void fail(HttpFailureKind kind, QString detail);
    void timeOut(HttpFailureKind kind, QString detail);
    void dropSocket();
    void finish();

    HttpRequest m_request;
    // The current hop.
    Uri m_url;
    QByteArray m_method;
    QByteArray m_body;
    int m_redirectsFollowed = 0;
    QPointer<QAbstractSocket> m_socket;
    qint64 m_requestBytes = 0;
    qint64 m_written = 0;
    std::optional<HttpResponseReader> m_reader;
    std::unique_ptr<HttpContentDecoder> m_decoder;
    bool m_offerGzip = false;

    Phase m_phase = Phase::Connecting;
    Stop m_stop = Stop::None;
    bool m_done = false;
    bool m_transportFailed = false;
    HttpFailureKind m_failureKind = HttpFailureKind::Other;
    QString m_failureDetail;
    std::exception_ptr m_callbackError;
    int m_status = 0;
    HeaderList m_headers;
    QByteArray m_bodyReceived;
    qint64 m_received = 0;
    qint64 m_refusedTotal = 0;
    std::optional<qint64> m_announced;
    bool m_truncated = false;
    std::coroutine_handle<> m_waiter;
    QTimer m_connectTimer;
    QTimer m_headTimer;
    QTimer m_chunkTimer;
    QTimer m_totalTimer;
};

} // namespace nimbral::net::detail
