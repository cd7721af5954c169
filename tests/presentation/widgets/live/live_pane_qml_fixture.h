#pragma once

#include "presentation/nimbral_qml_fixture.h"
#include "presentation/widgets/artwork/artwork_image_provider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <atomic>
#include <chrono>
#include <memory>

namespace nimbral::testing {

// The artwork provider with a count of the images the engine asked it for (from its image thread).
class CountingArtworkProvider : public ArtworkImageProvider {
public:
    CountingArtworkProvider(std::shared_ptr<ArtworkCache> cache, std::shared_ptr<std::atomic<int>> requests)
        : ArtworkImageProvider(std::move(cache)), m_requests(std::move(requests)) {}

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override {
        ++*m_requests;
        return ArtworkImageProvider::requestImageResponse(id, requestedSize);
    }

private:
    std::shared_ptr<std::atomic<int>> m_requests;
};

// The Nimbral fixture with "image://art" served from a fresh cache, counting the requests.
class LivePaneQmlFixture : public NimbralQmlFixture {
protected:
    void prepareEngine(QQmlEngine &engine) override {
        NimbralQmlFixture::prepareEngine(engine);
        engine.addImageProvider(QLatin1String(ArtworkImageProvider::kProviderId),
                                new CountingArtworkProvider(artworkCache, artworkRequests));
    }

    int artworkRequestCount() const { return artworkRequests->load(); }

    // Delegates of a list are children of its content item but not QObject children of the root: this
    // walks the item tree.
    QQuickItem *visualItem(const QString &objectName) const {
        QQuickItem *root = const_cast<LivePaneQmlFixture *>(this)->view().rootObject();
        return root ? findVisual(root, objectName) : nullptr;
    }

    static QQuickItem *findVisual(QQuickItem *from, const QString &objectName) {
        if (from->objectName() == objectName) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = findVisual(child, objectName)) return found;
        return nullptr;
    }

    // An image element that still waits for its image (status 2 is Loading): a response still on its way
    // when the window goes is never freed.
    static bool isImageLoading(QQuickItem *item) {
        return item->inherits("QQuickImageBase") && item->property("status").toInt() == 2;
    }
    static bool anyImageLoading(QQuickItem *from) {
        if (isImageLoading(from)) return true;
        const QList<QQuickItem *> children = from->childItems();
        for (QQuickItem *child : children)
            if (anyImageLoading(child)) return true;
        return false;
    }

    // How far the artwork cache's clock runs ahead of the steady clock, for a test to pass the pause after a failure.
    std::shared_ptr<std::chrono::steady_clock::duration> artworkClockAhead =
        std::make_shared<std::chrono::steady_clock::duration>();
    std::shared_ptr<ArtworkCache> artworkCache =
        std::make_shared<ArtworkCache>(ArtworkCache::kMaxImages, ArtworkCache::kMaxBytes, [ahead = artworkClockAhead] {
            return std::chrono::steady_clock::now() + *ahead;
        });
    std::shared_ptr<std::atomic<int>> artworkRequests = std::make_shared<std::atomic<int>>(0);
};

} // namespace nimbral::testing
