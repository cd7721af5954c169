#pragma once

#include "core/async/operation_token.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_decode_pool.h"
#include "presentation/widgets/artwork/artwork_key.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <chrono>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace nimbral {

// How long one artwork request may take.
struct ArtworkTimeLimits {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds head{15'000};
    std::chrono::milliseconds chunk{15'000};
    std::chrono::milliseconds total{30'000};
};

// The artwork fetches under way, by address and decode width, so that views asking for the same picture at
// once share one request and one decode, and the pool their decodes run on. UI thread only.
class ArtworkFetches {
public:
    struct Flight;

    explicit ArtworkFetches(ArtworkTimeLimits limits = {}, ArtworkDecodePool &decodes = artworkDecodePool());
    ~ArtworkFetches();

    const ArtworkTimeLimits &limits() const { return m_limits; }
    ArtworkDecodePool &decodes() const { return m_decodes; }

    // The fetch under way for the address and width, or null.
    std::shared_ptr<Flight> find(const QString &address, int decodeWidth) const;
    void add(const QString &address, int decodeWidth, std::shared_ptr<Flight> flight);
    // Drops the entry of the address and width when it is still this flight.
    void remove(const QString &address, int decodeWidth, const Flight *flight);

private:
    using Key = ArtworkKey;
    using KeyHash = ArtworkKeyHash;

    ArtworkTimeLimits m_limits;
    ArtworkDecodePool &m_decodes;
    std::unordered_map<Key, std::shared_ptr<Flight>, KeyHash> m_flights;
};

// The artwork from the cache, else fetched over HTTP(S), decoded on the fetches' decode pool and kept in the cache;
// a fetch of the same address and width under way is joined rather than started again, and is given up once every
// asker has cancelled, its decode with it when it has not read a pixel yet. Any failure gives a null image and leaves
// no trace but the cache's note of it, which answers later asks for the address without a request: for the session
// after a final answer, for a short pause after a passing failure. Artwork views fall back to their placeholders
// without a word. Throws OperationCanceledException once the token is cancelled; a cancelled fetch is no failure. UI
// thread.
QCoro::Task<QImage> fetchArtwork(std::shared_ptr<ArtworkCache> cache, std::shared_ptr<ArtworkFetches> fetches,
                                 QString address, int decodeWidth, std::shared_ptr<OperationToken> token);

} // namespace nimbral
