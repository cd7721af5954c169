/*
 * Relays the artwork cache's forgotten failures to QML as a signal, connected once when the
 * singleton is built.
 */
#include "presentation/widgets/artwork/artwork_retry.h"

#include "presentation/widgets/artwork/artwork_image_provider.h"

#include <QQmlEngine>

namespace nimbral {

ArtworkRetry::ArtworkRetry(ArtworkCacheNotifier *notifier) {
    if (notifier) connect(notifier, &ArtworkCacheNotifier::failuresForgotten, this, &ArtworkRetry::askAgain);
}

ArtworkRetry *ArtworkRetry::create(QQmlEngine *engine, QJSEngine *) {
    const auto *provider =
        dynamic_cast<ArtworkImageProvider *>(engine->imageProvider(QLatin1String(ArtworkImageProvider::kProviderId)));
    // Without the provider or its cache the notifier is null, and the constructor then connects
    // nothing.
    return new ArtworkRetry(provider && provider->cache() ? &provider->cache()->notifier() : nullptr);
}

} // namespace nimbral
