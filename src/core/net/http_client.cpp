#include "core/net/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <coroutine>
#include <utility>

namespace nimbral::net {

HttpTransportException::HttpTransportException(HttpFailureKind kind, QString detail)
    : std::runtime_error(detail.toStdString()), m_kind(kind), m_detail(std::move(detail)) {}

HttpBodyTooLargeException::HttpBodyTooLargeException(qint64 limit, qint64 received)
    : std::runtime_error("response body exceeds " + std::to_string(limit) + " bytes"), m_limit(limit),
      m_received(received) {}

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

namespace detail {

namespace {

// RFC 9110 token characters.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isSendableHeader(const QByteArray &name, const QByteArray &value) {
    if (name.isEmpty()) return false;
    for (char c : name)
        if (!isTokenChar(c)) return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

HttpFailureKind kindOfNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return HttpFailureKind::Socket;
    case QNetworkReply::SslHandshakeFailedError: return HttpFailureKind::Tls;
    case QNetworkReply::TimeoutError: return HttpFailureKind::Timeout;
    case QNetworkReply::OperationCanceledError: return HttpFailureKind::Canceled;
    default: return HttpFailureKind::Other;
    }
}

// Qt reports 4xx and 5xx answers, and redirects it refused to follow, as errors too; with a status those
// are answers for the caller to judge. Any other error after the head means the body was cut short.
bool isHttpAnswer(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError || error == QNetworkReply::TooManyRedirectsError ||
        error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::ProtocolInvalidOperationError)
        return true;
    const int code = static_cast<int>(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

// One request in flight. Owned by the send() frame; every Qt callback only records state, and the frame
// resumes through a queued call, so no caller code runs inside a reply signal or inside abort().
class HttpExchange : public QObject {
public:
    enum class Stop { None, Timeout, Token, Cap, Closed, Callback };
    enum class Phase { Connecting, AwaitingHead, ReadingBody };

    explicit HttpExchange(HttpRequest request) : m_request(std::move(request)) {
        for (QTimer *timer : {&m_connectTimer, &m_headTimer, &m_chunkTimer, &m_totalTimer})
            timer->setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this,
                [this] { timeOut(HttpFailureKind::Socket, QStringLiteral("Connection timed out")); });
        connect(&m_headTimer, &QTimer::timeout, this, [this] {
            timeOut(HttpFailureKind::Timeout, QStringLiteral("Timed out waiting for the response head"));
        });
        connect(&m_chunkTimer, &QTimer::timeout, this, [this] {
            timeOut(HttpFailureKind::Timeout, QStringLiteral("Timed out waiting for the response body"));
        });
        connect(&m_totalTimer, &QTimer::timeout, this,
                [this] { timeOut(HttpFailureKind::Timeout, QStringLiteral("Request timed out")); });
    }

    ~HttpExchange() override {
        if (!m_reply) return;
        m_reply->disconnect(this);
        // Nothing of ours listens any more, so the synchronous finish of abort() is harmless here.
        if (m_reply->isRunning()) m_reply->abort();
        m_reply->deleteLater();
    }

    const HttpRequest &request() const { return m_request; }

    void start(QNetworkReply *reply) {
        m_reply = reply;
        connect(reply, &QNetworkReply::requestSent, this, &HttpExchange::onRequestSent);
        connect(reply, &QNetworkReply::redirected, this, [this] { enterConnecting(); });
        connect(reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::onHead);
        connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
        connect(reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
        connect(reply, &QObject::destroyed, this, [this] { stop(Stop::Closed); });
        if (m_request.totalTimeout) m_totalTimer.start(*m_request.totalTimeout);
        enterConnecting();
    }

    // Ends the exchange early. The abort is queued: QNetworkReply::abort() finishes the reply inside the
    // call, and this may run inside a reply signal or a token callback.
    void stop(Stop reason) {
        if (m_done) return;
        m_stop = reason;
        if (m_reply) {
            m_reply->disconnect(this);
            QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        finish();
    }

    Stop stopReason() const { return m_stop; }
    HttpFailureKind failureKind() const { return m_failureKind; }
    const QString &failureDetail() const { return m_failureDetail; }
    std::exception_ptr callbackError() const { return m_callbackError; }
    qint64 refusedTotal() const { return m_refusedTotal; }
    bool transportFailed() const { return m_transportFailed; }

    HttpResponse takeResponse() {
        HttpResponse response;
        response.status = m_status;
        response.headers = std::move(m_headers);
        response.body = std::move(m_body);
        response.finalUrl = m_finalUrl;
        response.bodyTruncated = m_truncated;
        return response;
    }

    // Resumes the awaiting frame once the exchange is done.
    struct Completion {
        HttpExchange *exchange;
        bool await_ready() const noexcept { return exchange->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) const noexcept { exchange->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Completion completion() { return Completion{this}; }

private:
    void enterConnecting() {
        m_phase = Phase::Connecting;
        m_awaitingRedirect = false;
        m_chunkTimer.stop();
        if (m_request.connectTimeout) {
            m_headTimer.stop();
            m_connectTimer.start(*m_request.connectTimeout);
        } else if (m_request.headTimeout) {
            m_headTimer.start(*m_request.headTimeout);
        }
    }

    void onRequestSent() {
        if (m_phase != Phase::Connecting) return;
        m_phase = Phase::AwaitingHead;
        m_connectTimer.stop();
        if (m_request.connectTimeout && m_request.headTimeout) m_headTimer.start(*m_request.headTimeout);
    }

    void onHead() {
        if (m_phase == Phase::ReadingBody) return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        const int code = status.toInt();
        // Qt shows the head of a redirect it is about to follow, at times twice (again after re-sending the next
        // hop on a fresh connection); the hop's own limits keep running until a head that is not one of those.
        m_awaitingRedirect = m_request.redirects == RedirectMode::Automatic && code >= 300 && code < 400 &&
                             m_reply->hasRawHeader("Location");
        if (m_awaitingRedirect) return;
        m_phase = Phase::ReadingBody;
        m_connectTimer.stop();
        m_headTimer.stop();
        if (m_request.chunkTimeout) m_chunkTimer.start(*m_request.chunkTimeout);
        m_status = code;
        m_headers = m_reply->rawHeaderPairs();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_announced = length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt;
        // Growing a large body by doubling copies it again and again on the UI thread; one allocation up
        // front avoids that. The announced length is only trusted up to the cap (64 MiB without one).
        const qint64 trustedLength = m_request.maxBodyBytes.value_or(qint64(64) << 20);
        if (m_announced && *m_announced > 0 && *m_announced <= trustedLength) m_body.reserve(*m_announced);
        reportHead();
    }

    // False when the caller's callback stopped the exchange.
    bool reportHead() {
        if (m_headReported) return true;
        m_headReported = true;
        if (!m_request.onHead) return true;
        try {
            m_request.onHead(m_status, m_headers);
        } catch (...) {
            m_callbackError = std::current_exception();
            stop(Stop::Callback);
        }
        return !m_done;
    }

    void onReadyRead() {
        if (m_phase != Phase::ReadingBody) onHead();
        // A body shown before Qt follows a redirect stays in the reply: dropped with the hop, or read at the
        // finish when Qt does not follow.
        if (m_done || m_phase != Phase::ReadingBody) return;
        QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty()) return;
        if (m_request.chunkTimeout) m_chunkTimer.start(*m_request.chunkTimeout);
        keep(std::move(chunk));
    }

    // The cap is tested before a chunk is kept, so a body over the limit never grows past it by more
    // than one chunk in memory.
    void keep(QByteArray chunk) {
        const qint64 total = m_received + chunk.size();
        if (m_request.maxBodyBytes && total > *m_request.maxBodyBytes) {
            if (m_request.capMode == CapMode::Abort) {
                m_refusedTotal = total;
                stop(Stop::Cap);
                return;
            }
            m_truncated = true;
            return;
        }
        m_body.append(chunk);
        m_received = total;
        if (!m_request.onProgress) return;
        try {
            m_request.onProgress(m_received, m_announced);
        } catch (...) {
            m_callbackError = std::current_exception();
            stop(Stop::Callback);
        }
    }

    void onFinished() {
        if (m_done) return;
        if (m_phase != Phase::ReadingBody) onHead();
        if (m_done) return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool answered = status.isValid() && isHttpAnswer(error);
        if (answered) {
            m_status = status.toInt();
            m_headers = m_reply->rawHeaderPairs();
            if (!reportHead()) return;
            const QByteArray rest = m_reply->readAll();
            if (!rest.isEmpty()) keep(rest);
            if (m_done) return;
            m_finalUrl = Uri::parse(QString::fromLatin1(m_reply->url().toEncoded())).value_or(m_request.url);
        } else {
            m_transportFailed = true;
            // A head arrived but the body did not: the connection broke or the body was malformed.
            m_failureKind = status.isValid() ? HttpFailureKind::Other : kindOfNetworkError(error);
            m_failureDetail = m_reply->errorString();
        }
        m_reply->disconnect(this);
        finish();
    }

    void timeOut(HttpFailureKind kind, QString detail) {
        if (m_done) return;
        m_failureKind = kind;
        m_failureDetail = std::move(detail);
        stop(Stop::Timeout);
    }

    void finish() {
        m_done = true;
        for (QTimer *timer : {&m_connectTimer, &m_headTimer, &m_chunkTimer, &m_totalTimer})
            timer->stop();
        if (!m_waiter) return;
        // Queued behind the abort posted by stop(), on an object that outlives the exchange.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = QPointer<HttpExchange>(this)] {
                if (!self) return;
                std::coroutine_handle<> waiter = std::exchange(self->m_waiter, {});
                if (waiter) waiter.resume();
            },
            Qt::QueuedConnection);
    }

    HttpRequest m_request;
    QPointer<QNetworkReply> m_reply;
    Phase m_phase = Phase::Connecting;
    Stop m_stop = Stop::None;
    bool m_done = false;
    bool m_transportFailed = false;
    HttpFailureKind m_failureKind = HttpFailureKind::Other;
    QString m_failureDetail;
    std::exception_ptr m_callbackError;
    int m_status = 0;
    HeaderList m_headers;
    QByteArray m_body;
    qint64 m_received = 0;
    qint64 m_refusedTotal = 0;
    std::optional<qint64> m_announced;
    bool m_truncated = false;
    bool m_headReported = false;
    bool m_awaitingRedirect = false;
    Uri m_finalUrl;
    std::coroutine_handle<> m_waiter;
    QTimer m_connectTimer;
    QTimer m_headTimer;
    QTimer m_chunkTimer;
    QTimer m_totalTimer;
};

} // namespace detail

using detail::HttpExchange;

HttpClient::HttpClient(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setAutoDeleteReplies(false);
}

HttpClient::~HttpClient() {
    close();
}

void HttpClient::close() {
    m_closed = true;
    // Moved out first: a stopped exchange may resume code that sends again.
    std::vector<QPointer<HttpExchange>> inFlight;
    inFlight.swap(m_inFlight);
    for (const auto &exchange : inFlight)
        if (exchange) exchange->stop(HttpExchange::Stop::Closed);
}

namespace {

QNetworkRequest buildNetworkRequest(const HttpRequest &request, const QUrl &url) {
    QNetworkRequest built(url);
    built.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    built.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    built.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    built.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    built.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (request.redirects == RedirectMode::Automatic) {
        built.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        built.setMaximumRedirectsAllowed(request.maxRedirects);
    } else {
        built.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    // The caller's byte cap guards against large decompressed bodies; Qt's ratio check would stop a
    // legitimate, highly repetitive playlist long before it.
    built.setDecompressedSafetyCheckThreshold(-1);
    for (const auto &[name, value] : request.headers)
        if (detail::isSendableHeader(name, value)) built.setRawHeader(name, value);
    return built;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, std::shared_ptr<OperationToken> token) {
    if (token) token->throwIfCanceled();
    if (m_closed) throw HttpTransportException(HttpFailureKind::Canceled, QStringLiteral("The HTTP client is closed"));
    // Qt would also open "file:", "qrc:" and "data:" addresses; a redirect target or typed text must not.
    if (request.url.scheme() != u"http" && request.url.scheme() != u"https")
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Unsupported address scheme"));
    const QUrl url = QUrl::fromEncoded(request.url.toEncoded(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Malformed request address"));

    auto exchange = std::make_unique<HttpExchange>(std::move(request));
    const HttpRequest &sent = exchange->request();
    const QNetworkRequest networkRequest = buildNetworkRequest(sent, url);
    QNetworkReply *reply = nullptr;
    if (sent.method == "GET" && sent.body.isEmpty())
        reply = m_manager->get(networkRequest);
    else if (sent.method == "HEAD")
        reply = m_manager->head(networkRequest);
    else
        reply = m_manager->sendCustomRequest(networkRequest, sent.method, sent.body);
    exchange->start(reply);

    std::erase_if(m_inFlight, [](const QPointer<HttpExchange> &entry) { return entry.isNull(); });
    m_inFlight.emplace_back(exchange.get());
    if (token) {
        QPointer<HttpExchange> weak(exchange.get());
        token->onCancel([weak] {
            if (weak) weak->stop(HttpExchange::Stop::Token);
        });
    }

    co_await exchange->completion();

    switch (exchange->stopReason()) {
    case HttpExchange::Stop::Token: throw OperationCanceledException();
    case HttpExchange::Stop::Closed:
        if (token && token->isCanceled()) throw OperationCanceledException();
        throw HttpTransportException(HttpFailureKind::Canceled, QStringLiteral("The request was aborted"));
    case HttpExchange::Stop::Cap:
        throw HttpBodyTooLargeException(exchange->request().maxBodyBytes.value_or(0), exchange->refusedTotal());
    case HttpExchange::Stop::Callback: std::rethrow_exception(exchange->callbackError());
    case HttpExchange::Stop::Timeout: throw HttpTransportException(exchange->failureKind(), exchange->failureDetail());
    case HttpExchange::Stop::None: break;
    }
    if (exchange->transportFailed()) {
        if (token && token->isCanceled()) throw OperationCanceledException();
        throw HttpTransportException(exchange->failureKind(), exchange->failureDetail());
    }
    co_return exchange->takeResponse();
}

} // namespace nimbral::net
