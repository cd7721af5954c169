#include "presentation/widgets/artwork/artwork_image_provider.h"

#include "core/async/run_detached.h"
#include "presentation/widgets/artwork/artwork_fetch.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <mutex>

namespace nimbral {

namespace {

class ArtworkImageResponse;

// What the image thread and the UI thread share about one request. The response pointer is cleared
// under the lock before the response dies, so the UI thread never finishes a response that is gone.
struct ResponseState {
    std::mutex lock;
    ArtworkImageResponse *response = nullptr;
    QImage image;
    bool cancelled = false;
    // UI thread only.
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(0);

    bool isCancelled() {
        std::lock_guard guard(lock);
        return cancelled;
    }
    void finish(QImage result);
};

class ArtworkImageResponse final : public QQuickImageResponse {
public:
    explicit ArtworkImageResponse(std::shared_ptr<ResponseState> state) : m_state(std::move(state)) {
        std::lock_guard guard(m_state->lock);
        m_state->response = this;
    }
    ~ArtworkImageResponse() override {
        std::lock_guard guard(m_state->lock);
        m_state->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override {
        std::lock_guard guard(m_state->lock);
        // A null image gives no factory: the element ends ready with no size, and no warning is printed.
        return QQuickTextureFactory::textureFactoryForImage(m_state->image);
    }

    void cancel() override {
        {
            std::lock_guard guard(m_state->lock);
            m_state->cancelled = true;
        }
        // The token belongs to the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [state = m_state] { state->token->cancel(); }, Qt::QueuedConnection);
    }

    void announceFinished() { emit finished(); }

private:
    std::shared_ptr<ResponseState> m_state;
};

void ResponseState::finish(QImage result) {
    std::lock_guard guard(lock);
    image = std::move(result);
    // Even a cancelled response must finish, or the engine keeps it forever.
    if (response) response->announceFinished();
}

QCoro::Task<> serveArtwork(std::shared_ptr<ResponseState> state, std::shared_ptr<ArtworkCache> cache,
                           std::shared_ptr<ArtworkFetches> fetches, std::optional<ArtworkImageRequest> request) {
    QImage image;
    try {
        if (request && !state->isCancelled() && !ArtworkPolicy::isPlaceholderDomain(request->address)) {
            QCoro::Task<QImage> fetching =
                fetchArtwork(cache, fetches, request->address, request->decodeWidth, state->token);
            image = co_await fetching;
        }
    } catch (const OperationCanceledException &) {
        image = QImage();
    } catch (const std::exception &) {
        // Silent like every artwork failure; the response must still finish.
        image = QImage();
    }
    state->finish(std::move(image));
}

} // namespace

ArtworkImageProvider::ArtworkImageProvider(std::shared_ptr<ArtworkCache> cache, std::shared_ptr<ArtworkFetches> fetches)
    : m_cache(std::move(cache)), m_fetches(std::move(fetches)) {}

QQuickImageResponse *ArtworkImageProvider::requestImageResponse(const QString &id, const QSize &) {
    auto state = std::make_shared<ResponseState>();
    auto *response = new ArtworkImageResponse(state);
    // Always answered from the event loop, after the engine has connected to the response.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, cache = m_cache, fetches = m_fetches, request = parseArtworkImageId(id)] {
            async::runDetached(serveArtwork(state, cache, fetches, request), [](QString) {});
        },
        Qt::QueuedConnection);
    return response;
}

} // namespace nimbral
