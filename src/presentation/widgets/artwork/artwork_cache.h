#pragma once

#include "infrastructure/metadata/lru_cache.h"

#include <QImage>
#include <QString>
#include <cstddef>
#include <optional>

namespace nimbral {

// Decoded artwork kept for the image views, keyed by address and decode width, within a count and a byte
// budget; the least recently used image goes first. Beside it, the addresses that could not be had this
// session. UI thread only.
class ArtworkCache {
public:
    static constexpr std::size_t kMaxImages = 250;
    static constexpr qint64 kMaxBytes = 67'108'864;
    // Addresses come from strangers: the failures kept are bounded by count and by their total length.
    static constexpr std::size_t kMaxFailures = 20'000;
    static constexpr qsizetype kMaxFailureUnits = 4 * 1024 * 1024;

    explicit ArtworkCache(std::size_t maxImages = kMaxImages, qint64 maxBytes = kMaxBytes);

    // The image, now the most recently used; nothing when it is not kept.
    std::optional<QImage> find(const QString &address, int decodeWidth);
    // Whether the image is kept, without making it more recent.
    bool contains(const QString &address, int decodeWidth) const;
    // Keeps the image as the most recently used, replacing an earlier one of the key, and drops the least
    // recently used ones until both budgets hold. An image larger than the whole byte budget is not kept.
    void insert(const QString &address, int decodeWidth, QImage image);

    // Remembers that the address gave no picture (whatever the width), the most recent failure first to
    // stay when the bounds are reached.
    void rememberFailure(const QString &address);
    // Whether the address failed earlier, keeping it fresh.
    bool hasFailed(const QString &address);

    std::size_t size() const { return m_images.size(); }
    qint64 bytes() const { return m_bytes; }

private:
    struct Key {
        QString address;
        int decodeWidth = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &key) const noexcept;
    };

    bool _remove(const Key &key);

    std::size_t m_maxImages;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    LruCache<Key, QImage, KeyHash> m_images;
    LruCache<QString, bool> m_failures;
    qsizetype m_failureUnits = 0;
};

} // namespace nimbral
