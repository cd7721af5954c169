/*
 * Turns a request into an awaitable result. send() checks the request, gives it to a PendingSend
 * owned by the coroutine frame, suspends until that object completes, then maps its stop reason or
 * outcome to an exception or a response. close() and token callbacks reach a suspended send only
 * through weak pointers, so neither keeps it alive.
 */
#include "core/net/http_client.h"

#include "core/net/curl_transfer.h"
#include "core/net/http_syntax.h"

#include <utility>

namespace nimbral::net {

// The base is initialised first, so the text is read before detail is moved from.
HttpTransportException::HttpTransportException(HttpFailureKind kind, QString detail)
    : std::runtime_error(detail.toStdString()), m_kind(kind), m_detail(std::move(detail)) {}

HttpBodyTooLargeException::HttpBodyTooLargeException(qint64 limit, qint64 received)
    : std::runtime_error("response body exceeds " + std::to_string(limit) + " bytes"), m_limit(limit),
      m_received(received) {}

// A repeated header yields only its first value, and a present but empty one looks the same as an
// absent one.
QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

using detail::PendingSend;

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

HttpClient::~HttpClient() {
    close();
}

void HttpClient::close() {
    // Set before the stops, so a send() made by resumed code throws.
    m_closed = true;
    // Moved out first: a stopped send may resume code that sends again.
    std::vector<QPointer<PendingSend>> inFlight;
    inFlight.swap(m_inFlight);
    for (const auto &pending : inFlight)
        if (pending) pending->stop(PendingSend::Stop::Closed);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, std::shared_ptr<OperationToken> token) {
    if (token) token->throwIfCanceled();
    if (m_closed) throw HttpTransportException(HttpFailureKind::Canceled, QStringLiteral("The HTTP client is closed"));
    if (request.url.scheme() != u"http" && request.url.scheme() != u"https")
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Unsupported address scheme"));
    if (!isHttpToken(request.method))
        throw HttpTransportException(HttpFailureKind::Other, QStringLiteral("Malformed request method"));

    auto pending = std::make_unique<PendingSend>(std::move(request));
    pending->start();

    // Finished sends leave null entries; without this the list would grow until close().
    std::erase_if(m_inFlight, [](const QPointer<PendingSend> &entry) { return entry.isNull(); });
    m_inFlight.emplace_back(pending.get());
    if (token) {
        // The callback may run after this send has ended and its PendingSend is gone.
        QPointer<PendingSend> weak(pending.get());
        token->onCancel([weak] {
            if (weak) weak->stop(PendingSend::Stop::Token);
        });
    }

    co_await pending->completion();

    // The stop reason outranks the outcome: a stopped send throws even if a response was stored.
    switch (pending->stopReason()) {
    case PendingSend::Stop::Token: throw OperationCanceledException();
    case PendingSend::Stop::Closed:
        if (token && token->isCanceled()) throw OperationCanceledException();
        throw HttpTransportException(HttpFailureKind::Canceled, QStringLiteral("The request was aborted"));
    case PendingSend::Stop::Callback: std::rethrow_exception(pending->callbackError());
    case PendingSend::Stop::None: break;
    }
    detail::TransferOutcome &outcome = pending->outcome();
    // With a cap of 1000 and a refused total of 1500, limit() gives 1000 and received() 1500.
    if (outcome.capExceeded)
        throw HttpBodyTooLargeException(pending->request().maxBodyBytes.value_or(0), outcome.refusedTotal);
    if (outcome.error) std::rethrow_exception(outcome.error);
    if (outcome.failed) {
        // A failure that coincides with a cancelled token is reported as cancellation.
        if (token && token->isCanceled()) throw OperationCanceledException();
        throw HttpTransportException(outcome.kind, outcome.detail);
    }
    co_return std::move(outcome.response);
}

} // namespace nimbral::net
