#include "core/net/http_client.h"

#include "core/net/http_exchange.h"
#include "core/net/http_syntax.h"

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

using detail::HttpExchange;

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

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

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, std::shared_ptr<OperationToken> token) {
    if (token) token->throwIfCanceled();
    if (m_closed) throw HttpTransportException(HttpFailureKind::Canceled, QStringLiteral("The HTTP client is closed"));
    if (request.url.scheme() != u"http" && request.url.scheme() != u"https")
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Unsupported address scheme"));
    if (!detail::targetOf(request.url))
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Malformed request address"));
    if (!isHttpToken(request.method))
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Malformed request method"));

    auto exchange = std::make_unique<HttpExchange>(std::move(request));
    exchange->start();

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
