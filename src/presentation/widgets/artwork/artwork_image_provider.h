#pragma once

#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_fetch.h"

#include <QQuickAsyncImageProvider>
#include <memory>

namespace nimbral {

// Serves "image://art/…" (see artworkImageSource) from the shared artwork cache, fetching what it lacks on
// the UI thread and decoding it on a worker; requests for the same picture at once share one fetch. The engine asks
// from its image thread; the work hops to the UI thread and the answer comes back through the response. An element that
// drops its request cancels the fetch. Failures, placeholder-domain addresses and malformed ids answer with no image
// and no error text, so the element shows its fallback without a warning.
class ArtworkImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char *kProviderId = "art";

    explicit ArtworkImageProvider(std::shared_ptr<ArtworkCache> cache,
                                  std::shared_ptr<ArtworkFetches> fetches = std::make_shared<ArtworkFetches>());

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    const std::shared_ptr<ArtworkCache> &cache() const { return m_cache; }

private:
    std::shared_ptr<ArtworkCache> m_cache;
    std::shared_ptr<ArtworkFetches> m_fetches;
};

} // namespace nimbral
