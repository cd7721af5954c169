/*
 * Decides when playback counts as finished and trims the map of entries, with eviction going
 * through `eraseEntry` so that the survivors keep their order.
 */
#include "application/continue_watching_rules.h"

namespace nimbral::continue_watching {

bool isFinished(bool playbackEnded, int64_t positionSeconds, int64_t durationSeconds) {
    if (playbackEnded) return true;
    if (durationSeconds < 1 || positionSeconds < 1) return false;
    if (positionSeconds >= durationSeconds) return true;
    const double fraction = static_cast<double>(positionSeconds) / static_cast<double>(durationSeconds);
    // Both limits must hold: of 7200 s, 7056 is 98 % but leaves 144 s, so it finishes from 7140;
    // of 600 s, 540 leaves 60 s but is only 90 %, so it finishes from 588.
    return fraction >= 0.98 && durationSeconds - positionSeconds <= 60;
}

bool eraseEntry(ContinueWatchingMap &map, const QString &contentKey) {
    if (!map.contains(contentKey)) return false;
    ContinueWatchingMap rest;
    // Can't wrap below zero, as the key was just found.
    rest.reserve(map.size() - 1);
    for (const auto &[key, entry] : map)
        if (key != contentKey) rest.insertOrAssign(key, entry);
    map = std::move(rest);
    return true;
}

void evictOldestBeyond(ContinueWatchingMap &map, std::size_t limit) {
    while (map.size() > limit) {
        const auto &entries = map.entries();
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i].second.updatedAt() <= entries[oldest].second.updatedAt()) oldest = i;
        const QString key = entries[oldest].first; // a copy: the map is rebuilt under it
        eraseEntry(map, key);
    }
}

} // namespace nimbral::continue_watching
