#include "presentation/widgets/artwork/artwork_fetch.h"

#include "core/async/worker.h"
#include "core/net/http_client.h"
#include "core/uri/uri.h"
#include "presentation/widgets/artwork/artwork_decode.h"

#include <chrono>

namespace nimbral {

namespace {

using namespace std::chrono_literals;

constexpr qint64 kMaxArtworkBytes = 16 * 1024 * 1024;

net::HttpRequest artworkRequest(Uri url) {
    net::HttpRequest request;
    request.url = std::move(url);
    request.connectTimeout = 10s;
    request.headTimeout = 15s;
    request.chunkTimeout = 15s;
    request.totalTimeout = 30s;
    request.maxBodyBytes = kMaxArtworkBytes;
    return request;
}

} // namespace

QCoro::Task<QImage> fetchArtwork(std::shared_ptr<ArtworkCache> cache, QString address, int decodeWidth,
                                 std::shared_ptr<OperationToken> token) {
    if (std::optional<QImage> kept = cache->find(address, decodeWidth)) co_return *kept;
    if (cache->hasFailed(address)) co_return QImage();
    const std::optional<Uri> url = Uri::parse(address);
    if (!url || (url->scheme() != u"http" && url->scheme() != u"https")) co_return QImage();

    net::HttpClient http;
    net::HttpResponse response;
    try {
        QCoro::Task<net::HttpResponse> sending = http.send(artworkRequest(*url), token);
        response = co_await sending;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (const net::HttpTransportException &failure) {
        // Given up by the client itself, not refused by the server: the next ask may well succeed.
        if (failure.kind() == net::HttpFailureKind::Canceled) co_return QImage();
        // A missing logo is an ordinary sight; the view shows its placeholder.
        cache->rememberFailure(address);
        co_return QImage();
    } catch (const std::exception &) {
        cache->rememberFailure(address);
        co_return QImage();
    }
    if (response.status < 200 || response.status > 299 || response.body.isEmpty()) {
        cache->rememberFailure(address);
        co_return QImage();
    }
    token->throwIfCanceled();

    auto decode = [body = std::move(response.body), decodeWidth] { return decodeArtwork(body, decodeWidth); };
    QCoro::Task<QImage> decoding = async::onWorker(std::move(decode));
    QImage image = co_await decoding;
    if (image.isNull()) cache->rememberFailure(address);
    token->throwIfCanceled();
    if (!image.isNull()) cache->insert(address, decodeWidth, image);
    co_return image;
}

} // namespace nimbral
