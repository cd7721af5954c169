#include "presentation/widgets/artwork/artwork_fetch.h"

#include "core/async/shared_task.h"
#include "core/net/http_client.h"
#include "core/text/outside_data_bounds.h"
#include "core/uri/uri.h"

#include <QHashFunctions>

namespace nimbral {

struct ArtworkFetches::Flight {
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(0);
    async::SharedTask<QImage> image;
    int askers = 0;
};

namespace {

net::HttpRequest artworkRequest(Uri url, const ArtworkTimeLimits &limits) {
    net::HttpRequest request;
    request.url = std::move(url);
    request.connectTimeout = limits.connect;
    request.headTimeout = limits.head;
    request.chunkTimeout = limits.chunk;
    request.totalTimeout = limits.total;
    request.maxBodyBytes = kMaxArtworkBytes;
    return request;
}

ArtworkFailure failureOfStatus(int status) {
    // A server that is busy, failing or asking to be asked later may well answer next time; any other
    // refusal stands.
    return status == 408 || status == 429 || status >= 500 ? ArtworkFailure::passing : ArtworkFailure::final;
}

// Takes the flight out of the table when the fetch ends, however it ends, before its askers resume.
struct FlightEnd {
    std::shared_ptr<ArtworkFetches> fetches;
    QString address;
    int decodeWidth = 0;
    const ArtworkFetches::Flight *flight = nullptr;
    ~FlightEnd() { fetches->remove(address, decodeWidth, flight); }
};

QCoro::Task<QImage> fetchOnce(std::shared_ptr<ArtworkCache> cache, std::shared_ptr<ArtworkFetches> fetches,
                              QString address, int decodeWidth, const ArtworkFetches::Flight *flight, Uri url,
                              std::shared_ptr<OperationToken> token) {
    const FlightEnd end{fetches, address, decodeWidth, flight};
    net::HttpClient http;
    net::HttpResponse response;
    try {
        QCoro::Task<net::HttpResponse> sending = http.send(artworkRequest(url, fetches->limits()), token);
        response = co_await sending;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (const net::HttpTransportException &failure) {
        // Given up by the client itself, not refused by the server: the next ask may well succeed.
        if (failure.kind() == net::HttpFailureKind::Canceled) co_return QImage();
        // A missing logo is an ordinary sight; the view shows its placeholder.
        cache->rememberFailure(address, ArtworkFailure::passing);
        co_return QImage();
    } catch (const net::HttpBodyTooLargeException &) {
        cache->rememberFailure(address, ArtworkFailure::final);
        co_return QImage();
    } catch (const std::exception &) {
        cache->rememberFailure(address, ArtworkFailure::passing);
        co_return QImage();
    }
    if (response.status < 200 || response.status > 299) {
        cache->rememberFailure(address, failureOfStatus(response.status));
        co_return QImage();
    }
    if (response.body.isEmpty()) {
        cache->rememberFailure(address, ArtworkFailure::final);
        co_return QImage();
    }
    token->throwIfCanceled();

    QCoro::Task<QImage> decoding =
        fetches->decodes().decode(std::move(response.body), decodeWidth, cache->maxBytes(), token);
    QImage image = co_await decoding;
    // An image the cache would not keep would be decoded again at every ask, and is too large for any view.
    if (image.isNull() || image.sizeInBytes() > cache->maxBytes()) {
        cache->rememberFailure(address, ArtworkFailure::final);
        co_return QImage();
    }
    token->throwIfCanceled();
    cache->forgetFailure(address);
    cache->insert(address, decodeWidth, image);
    co_return image;
}

} // namespace

ArtworkFetches::ArtworkFetches(ArtworkTimeLimits limits, ArtworkDecodePool &decodes)
    : m_limits(limits), m_decodes(decodes) {}

ArtworkFetches::~ArtworkFetches() = default;

std::shared_ptr<ArtworkFetches::Flight> ArtworkFetches::find(const QString &address, int decodeWidth) const {
    const auto found = m_flights.find(Key{address, decodeWidth});
    return found == m_flights.end() ? nullptr : found->second;
}

void ArtworkFetches::add(const QString &address, int decodeWidth, std::shared_ptr<Flight> flight) {
    m_flights[Key{address, decodeWidth}] = std::move(flight);
}

void ArtworkFetches::remove(const QString &address, int decodeWidth, const Flight *flight) {
    const auto found = m_flights.find(Key{address, decodeWidth});
    if (found != m_flights.end() && found->second.get() == flight) m_flights.erase(found);
}

QCoro::Task<QImage> fetchArtwork(std::shared_ptr<ArtworkCache> cache, std::shared_ptr<ArtworkFetches> fetches,
                                 QString address, int decodeWidth, std::shared_ptr<OperationToken> token) {
    if (std::optional<QImage> kept = cache->find(address, decodeWidth)) co_return *kept;
    if (cache->hasFailed(address)) co_return QImage();
    const std::optional<Uri> url = Uri::parse(address);
    if (!url || (url->scheme() != u"http" && url->scheme() != u"https")) co_return QImage();
    token->throwIfCanceled();

    std::shared_ptr<ArtworkFetches::Flight> flight = fetches->find(address, decodeWidth);
    if (!flight) {
        flight = std::make_shared<ArtworkFetches::Flight>();
        fetches->add(address, decodeWidth, flight);
        flight->image = async::SharedTask<QImage>(
            fetchOnce(cache, fetches, address, decodeWidth, flight.get(), *url, flight->token));
    }
    ++flight->askers;
    // The shared fetch is given up once nobody waits for it, and a later ask starts a new one.
    token->onCancel([fetches, address, decodeWidth, left = std::weak_ptr(flight)] {
        const std::shared_ptr<ArtworkFetches::Flight> flight = left.lock();
        if (!flight || --flight->askers > 0) return;
        fetches->remove(address, decodeWidth, flight.get());
        flight->token->cancel();
    });
    QCoro::Task<QImage> waiting = flight->image.wait();
    QImage image = co_await waiting;
    token->throwIfCanceled();
    co_return image;
}

} // namespace nimbral
