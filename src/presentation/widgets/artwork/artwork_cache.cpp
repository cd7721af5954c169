/*
 * Runs two least-recently-used maps, one of decoded images and one of failed addresses, each with
 * a running total beside it. Every insertion, replacement and removal has to adjust the matching
 * total, so single entries leave through _remove() or forgetFailure(), never straight from the
 * maps.
 */
#include "presentation/widgets/artwork/artwork_cache.h"

#include <QHashFunctions>

namespace nimbral {

// The failure map has one spare place, so rememberFailure() can add first and then trim by itself.
ArtworkCache::ArtworkCache(std::size_t maxImages, qint64 maxBytes, SteadyNow now)
    : m_maxImages(maxImages), m_maxBytes(maxBytes), m_images(maxImages),
      m_now(now ? std::move(now) : SteadyNow([] { return std::chrono::steady_clock::now(); })),
      m_failures(kMaxFailures + 1) {}

std::optional<QImage> ArtworkCache::find(const QString &address, int decodeWidth) {
    const QImage *image = m_images.touch(Key{address, decodeWidth});
    if (!image) return std::nullopt;
    return *image;
}

bool ArtworkCache::contains(const QString &address, int decodeWidth) const {
    return m_images.peek(Key{address, decodeWidth}) != nullptr;
}

void ArtworkCache::insert(const QString &address, int decodeWidth, QImage image) {
    Key key{address, decodeWidth};
    // The old image goes even when the new one then proves too large to keep.
    _remove(key);
    const qint64 imageBytes = image.sizeInBytes();
    if (imageBytes > m_maxBytes || m_maxImages == 0) return;
    // Dropped here rather than by the map's own count limit, so the byte total follows every drop.
    while (m_images.size() >= m_maxImages || m_bytes + imageBytes > m_maxBytes) {
        // Copied because _remove() destroys the entry holding the key. The loop ends at the latest
        // with an empty map, as the image alone fits.
        const Key oldest = *m_images.leastRecentlyUsed();
        _remove(oldest);
    }
    m_bytes += imageBytes;
    m_images.put(std::move(key), std::move(image));
}

void ArtworkCache::rememberFailure(const QString &address, ArtworkFailure failure) {
    // An address longer than the whole length budget would push out every other note.
    if (address.size() > kMaxFailureUnits) return;
    if (const FailureNote *known = m_failures.peek(address)) {
        const ArtworkFailure kept = known->failure == ArtworkFailure::final ? ArtworkFailure::final : failure;
        m_failures.put(address, FailureNote{kept, m_now()});
        return;
    }
    m_failureUnits += address.size();
    m_failures.put(address, FailureNote{failure, m_now()});
    // Dropped here rather than by the map's own count limit, so the length total follows every drop.
    while (m_failures.size() > kMaxFailures || m_failureUnits > kMaxFailureUnits)
        forgetFailure(*m_failures.leastRecentlyUsed());
}

bool ArtworkCache::hasFailed(const QString &address) {
    const FailureNote *note = m_failures.touch(address);
    if (!note) return false;
    // An expired note stays in place; another failure restarts its pause.
    return note->failure == ArtworkFailure::final || m_now() - note->at < kPassingFailurePause;
}

void ArtworkCache::forgetFailure(const QString &address) {
    // A copy: the address may be the map's own key.
    const QString forgotten = address;
    if (m_failures.remove(forgotten)) m_failureUnits -= forgotten.size();
}

void ArtworkCache::forgetFailures() {
    // Map and total are reset before the signal, so a view asking again at once is not refused.
    m_failures = LruCache<QString, FailureNote>(kMaxFailures + 1);
    m_failureUnits = 0;
    emit m_notifier.failuresForgotten();
}

bool ArtworkCache::_remove(const Key &key) {
    const QImage *image = m_images.peek(key);
    if (!image) return false;
    // Subtracted first, since the removal ends the image's life.
    m_bytes -= image->sizeInBytes();
    return m_images.remove(key);
}

} // namespace nimbral
