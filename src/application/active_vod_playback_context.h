#pragma once

#include "domain/models/continue_watching_kind.h"
#include "domain/models/series_episode.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace nimbral {

// The movie or episode being played, with what is known of its progress; the controller updates the
// position fields as snapshots arrive.
struct ActiveVodPlaybackContext {
    QString sourceId{}; // the active source when playback began, "src_default_session" without one
    ContinueWatchingKind kind = ContinueWatchingKind::movie;
    VodItemPtr movie{};                     // kind movie
    SeriesItemPtr series{};                 // kind episode
    std::optional<SeriesEpisode> episode{}; // kind episode
    std::chrono::microseconds position{0};
    std::chrono::microseconds duration{0};
    int64_t lastCommittedPositionSeconds = 0;
    int64_t lastPersistedPositionSeconds = 0;
    bool upNextDismissed = false;

    // "movie:" + movie id, or "episode:" + series id + ":" + episode id.
    QString contentKey() const;
    // The id of the channel the movie or episode is played as (empty without one); snapshots are matched
    // by it, never by the content key.
    QString playableChannelId() const;
};

} // namespace nimbral
