/*
 * Derives both identifiers from `kind` first, so fields set for the other kind are ignored; a
 * missing movie, series or episode contributes an empty id instead of a null dereference.
 */
#include "application/active_vod_playback_context.h"

#include "domain/models/continue_watching_entry.h"

namespace nimbral {

QString ActiveVodPlaybackContext::contentKey() const {
    if (kind == ContinueWatchingKind::movie) return ContinueWatchingEntry::movieKey(movie ? movie->id() : QString());
    return ContinueWatchingEntry::episodeKey(series ? series->id() : QString(), episode ? episode->id() : QString());
}

QString ActiveVodPlaybackContext::playableChannelId() const {
    if (kind == ContinueWatchingKind::movie) return movie ? movie->playableChannelId() : QString();
    return episode ? episode->playableChannelId() : QString();
}

} // namespace nimbral
