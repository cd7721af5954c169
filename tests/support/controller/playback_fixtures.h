#pragma once

#include "application/active_vod_playback_context.h"
#include "core/logging/safe_logger.h"
#include "domain/playback/playback_snapshot.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace nimbral::testing {

// Small values for the playback tests of the controller.

// A live channel named "Channel <id>" at a loopback address that nothing serves.
inline ChannelPtr liveChannel(const QString &id, const QString &name = {}) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = name.isEmpty() ? QStringLiteral("Channel ") + id : name;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/") + id + QStringLiteral(".ts");
    fields.group = QStringLiteral("News");
    return std::make_shared<const Channel>(std::move(fields));
}

// What the engine would publish for `channel` in `status`, with `more` on top.
inline PlaybackSnapshot snapshotOf(const ChannelPtr &channel, PlaybackStatus status,
                                   const PlaybackSnapshot::Changes &more = {}) {
    PlaybackSnapshot::Fields fields;
    fields.status = status;
    fields.activeChannel = channel;
    if (channel) fields.sanitizedStreamUrl = channel->streamUrl();
    return PlaybackSnapshot(std::move(fields)).copyWith(more);
}

// Movie "m1" or episode "e1" of series "s1", as the movie and episode playback sets them.
inline ActiveVodPlaybackContext movieContext() {
    VodItem::Fields movie;
    movie.id = QStringLiteral("m1");
    movie.name = QStringLiteral("Film");
    ActiveVodPlaybackContext context;
    context.sourceId = QStringLiteral("src_default_session");
    context.movie = std::make_shared<const VodItem>(std::move(movie));
    return context;
}

inline ActiveVodPlaybackContext episodeContext() {
    SeriesItem::Fields series;
    series.id = QStringLiteral("s1");
    series.name = QStringLiteral("Show");
    SeriesEpisode::Fields episode;
    episode.id = QStringLiteral("e1");
    ActiveVodPlaybackContext context;
    context.sourceId = QStringLiteral("src_default_session");
    context.kind = ContinueWatchingKind::episode;
    context.series = std::make_shared<const SeriesItem>(std::move(series));
    context.episode = SeriesEpisode(std::move(episode));
    return context;
}

// The channel a context's item is played as.
inline ChannelPtr playedChannelOf(const ActiveVodPlaybackContext &context) {
    return liveChannel(context.playableChannelId(), QStringLiteral("Film"));
}

inline QStringList logMessages(const SafeLogger &logger, const QString &tag) {
    QStringList messages;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.tag() == tag) messages.append(entry.message());
    return messages;
}

// The name the controller gives its automatic-retry timer in the timer source.
inline const QString kRetryTimer = QStringLiteral("retryTimer");

// A journal without the calls of one seam that every snapshot makes.
inline QStringList without(QStringList calls, const QString &callText) {
    calls.removeAll(callText);
    return calls;
}

} // namespace nimbral::testing
