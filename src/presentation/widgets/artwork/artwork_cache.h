#pragma once

#include "infrastructure/metadata/lru_cache.h"
#include "presentation/widgets/artwork/artwork_key.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace nimbral {

// Why an address gave no picture.
enum class ArtworkFailure {
    final,   // the server's own answer or the bytes themselves: asking again gives the same
    passing, // the network or a busy server: worth asking again a little later
};

// Announces that the cache forgot its failures, so that views showing a fallback for one may ask again.
class ArtworkCacheNotifier : public QObject {
    Q_OBJECT

signals:
    void failuresForgotten();
};

// Decoded artwork kept for the image views, keyed by address and decode width, within a count and a byte
// budget; the least recently used image goes first. Beside it, the addresses that could not be had: for the
// session when the failure was final, for a short pause when it was passing. UI thread only.
class ArtworkCache {
public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::size_t kMaxImages = 250;
    static constexpr qint64 kMaxBytes = 67'108'864;
    // Addresses come from strangers: the failures kept are bounded by count and by their total length.
    static constexpr std::size_t kMaxFailures = 20'000;
    static constexpr qsizetype kMaxFailureUnits = 4 * 1024 * 1024;
    // Long enough that a list full of one dead host's logos does not ask it again at every scroll.
    static constexpr std::chrono::seconds kPassingFailurePause{15};

    // `now` is the steady clock when empty.
    explicit ArtworkCache(std::size_t maxImages = kMaxImages, qint64 maxBytes = kMaxBytes, SteadyNow now = {});

    // The image, now the most recently used; nothing when it is not kept.
    std::optional<QImage> find(const QString &address, int decodeWidth);
    // Whether the image is kept, without making it more recent.
    bool contains(const QString &address, int decodeWidth) const;
    // Keeps the image as the most recently used, replacing an earlier one of the key, and drops the least
    // recently used ones until both budgets hold. An image larger than the whole byte budget is not kept.
    void insert(const QString &address, int decodeWidth, QImage image);

    // Remembers that the address gave no picture (whatever the width), the most recent failure first to
    // stay when the bounds are reached. A passing failure never replaces a final one.
    void rememberFailure(const QString &address, ArtworkFailure failure);
    // Whether the address is not to be asked for now: it failed for good, or in passing less than the pause
    // ago. Keeps it fresh.
    bool hasFailed(const QString &address);
    void forgetFailure(const QString &address);
    // Every address may be asked for again, as when the source they came from is refreshed; the notifier says so.
    void forgetFailures();
    ArtworkCacheNotifier &notifier() { return m_notifier; }

    std::size_t size() const { return m_images.size(); }
    qint64 bytes() const { return m_bytes; }
    // No image past this many bytes is kept, nor handed to a view.
    qint64 maxBytes() const { return m_maxBytes; }

private:
    using Key = ArtworkKey;
    using KeyHash = ArtworkKeyHash;

    struct FailureNote {
        ArtworkFailure failure = ArtworkFailure::final;
        std::chrono::steady_clock::time_point at;
    };

    bool _remove(const Key &key);

    std::size_t m_maxImages;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    LruCache<Key, QImage, KeyHash> m_images;
    SteadyNow m_now;
    LruCache<QString, FailureNote> m_failures;
    qsizetype m_failureUnits = 0;
    ArtworkCacheNotifier m_notifier;
};

} // namespace nimbral
