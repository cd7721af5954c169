// Resume points: committing the playing item's position, with the thresholds that keep snapshot-rate
// commits cheap and writes rare.
#include "application/player_controller.h"

#include "core/text/text.h"
#include "core/time/whole_seconds.h"
#include "domain/models/continue_watching_policy.h"

#include <chrono>
#include <cstdlib>

namespace nimbral {

namespace {

// An unforced commit waits for this much movement since the last one.
constexpr int64_t kCommitStepSeconds = 5;
// An unforced commit writes once this much movement has gathered since the last write.
constexpr int64_t kWriteStepSeconds = 30;

// A movie needs its movie pointer, and other kinds need both the series and the episode. entryFor
// dereferences these without checking, so this test has to pass first.
bool hasItem(const ActiveVodPlaybackContext &context) {
    if (context.kind == ContinueWatchingKind::movie) return context.movie != nullptr;
    return context.series && context.episode;
}

// Provider items store no address: it would carry the account's credentials; replay rebuilds it.
ContinueWatchingEntry entryFor(const ActiveVodPlaybackContext &context, int64_t positionSeconds,
                               int64_t durationSeconds, Instant updatedAt) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = context.contentKey();
    fields.kind = context.kind;
    fields.positionSeconds = positionSeconds;
    fields.durationSeconds = durationSeconds;
    fields.updatedAt = updatedAt;
    if (context.kind == ContinueWatchingKind::movie) {
        const VodItem &movie = *context.movie;
        fields.itemId = movie.id();
        fields.title = movie.name();
        fields.category = movie.category();
        fields.streamUrl = movie.isXtream() ? QString() : movie.streamUrl();
        fields.posterUrl = movie.posterUrl();
        fields.containerExtension = text::nonEmpty(movie.containerExtension());
        fields.httpHeaders = movie.httpHeaders();
    } else {
        const SeriesItem &series = *context.series;
        const SeriesEpisode &episode = *context.episode;
        fields.itemId = episode.id();
        // The series id, series name, season and episode numbers are set in this branch alone; a
        // movie's entry leaves them at their defaults.
        fields.seriesId = series.id();
        fields.seriesName = series.name();
        fields.seasonNumber = episode.seasonNumber();
        fields.episodeNumber = episode.episodeNumber();
        fields.title = episode.title();
        fields.category = series.category();
        // Whether the address is withheld is decided by the series, not the episode, just as the
        // category comes from the series.
        fields.streamUrl = series.isXtream() ? QString() : episode.streamUrl();
        // An episode without a poster of its own falls back to the series poster.
        fields.posterUrl = episode.posterUrl() ? episode.posterUrl() : series.posterUrl();
        fields.containerExtension = episode.containerExtension();
        fields.httpHeaders = episode.httpHeaders();
    }
    return ContinueWatchingEntry(std::move(fields));
}

} // namespace

// Takes the latest snapshot into the active context, then picks one of three outcomes: remove a
// finished item, skip the commit, or hand an entry to _storeCommittedEntry. `force` bypasses both
// step thresholds, but not the finished or tracking checks.
QCoro::Task<> PlayerController::_commitActiveVodProgress(bool force, bool notify, bool playbackEnded) {
    // A context without its item has nothing to store.
    if (!m_activeVodContext || !hasItem(*m_activeVodContext)) co_return;
    // Taken before the first suspension: the controller may be destroyed while a store or removal
    // is pending, and this local can still be tested afterwards without touching a member.
    const std::weak_ptr<bool> alive = m_alive;
    ActiveVodPlaybackContext &context = *m_activeVodContext;
    // Zero or negative snapshot values never overwrite what the context holds. If the context has
    // 600 s and the snapshot reports 0, the commit still uses 600 s.
    if (m_currentSnapshot.position() > std::chrono::microseconds(0)) context.position = m_currentSnapshot.position();
    if (m_currentSnapshot.duration() > std::chrono::microseconds(0)) context.duration = m_currentSnapshot.duration();
    const int64_t position = wholeSeconds(context.position);
    const int64_t duration = wholeSeconds(context.duration);

    // Tested ahead of the tracking and step checks, so a finished item loses its resume point even
    // if it has barely moved since the last commit.
    if (continue_watching::isFinished(playbackEnded, position, duration)) {
        const bool removed = co_await _removeFinishedEntry(context.sourceId, context.contentKey());
        // Listeners hear about it only if an entry really went away; repeated commits after the
        // end find nothing and stay silent.
        if (removed && notify && !alive.expired()) emit changed();
        co_return;
    }
    // Applies to forced commits too, and returns before the two step marks change.
    if (!ContinueWatchingPolicy::shouldTrack(duration, position)) co_return;
    // The absolute difference makes a backward seek count as movement. With the last commit at 100
    // s, 104 s stops here, while 105 s and 95 s both go on.
    if (!force && std::llabs(position - context.lastCommittedPositionSeconds) < kCommitStepSeconds) co_return;

    // A persisted mark of 0 counts as not yet written, so the first commit that gets here writes
    // at once. After a write at 100 s, unforced commits at 110 s and 120 s stay in memory and one
    // at 130 s writes again.
    const bool write = force || context.lastPersistedPositionSeconds == 0 ||
                       std::llabs(position - context.lastPersistedPositionSeconds) >= kWriteStepSeconds;
    // Both marks move before the suspension below, so a commit that starts while this one is still
    // storing measures its steps from the new position.
    context.lastCommittedPositionSeconds = position;
    if (write) context.lastPersistedPositionSeconds = position;

    // The entry is complete before anything suspends, and `context` is not used after the await,
    // when the active playback may already be another one.
    ContinueWatchingEntry entry = entryFor(context, position, duration, m_clock->now().toLocal());
    co_await _storeCommittedEntry(context.sourceId, std::move(entry), write);
    if (notify && !alive.expired()) emit changed();
}

// Parameters are taken by value so that the coroutine owns them across its suspensions, whatever
// happens to the playback context they came from. An active source's entry goes into the live map,
// another source's into its stored activity.
QCoro::Task<> PlayerController::_storeCommittedEntry(QString sourceId, ContinueWatchingEntry entry, bool write) {
    if (sourceId == _activeSourceKey()) {
        m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        // Trimming follows the insert, so the new entry is counted towards the limit.
        continue_watching::evictOldestBeyond(m_continueWatchingByKey, continue_watching::kMaxActiveEntries);
        _invalidateContinueWatchingCache();
        // Without a write, the source's in-memory activity is still refreshed from the live state,
        // so it does not lag behind until the next write.
        if (write)
            co_await _persistActiveUserActivity();
        else
            m_userActivityBySource.insertOrAssign(sourceId, _snapshotCurrentUserActivity(sourceId));
        co_return;
    }

    // The playback outlived its source's turn as the active one: its stored activity takes the entry.
    const SourceUserActivity *stored = m_userActivityBySource.find(sourceId);
    // Works on a copy, because the insert further down replaces the map value that `stored` points
    // to. A source with no stored activity starts from an empty one.
    const SourceUserActivity activity = stored ? *stored : SourceUserActivity::empty(sourceId);
    ContinueWatchingMap entries = activity.continueWatching();
    const QString key = entry.contentKey(); // a copy: the entry is moved in the same call
    entries.insertOrAssign(key, std::move(entry));
    SourceUserActivity updated = activity.copyWith(std::move(entries));
    // Memory takes the new activity whether or not a write follows, so positions between two
    // writes are kept for the session.
    m_userActivityBySource.insertOrAssign(sourceId, updated);
    if (write) co_await _writeUserActivityToStorage(std::move(updated));
}

// Returns true only when an entry was erased. A missing entry causes no storage write, which keeps
// repeated calls for the same finished item cheap.
QCoro::Task<bool> PlayerController::_removeFinishedEntry(QString sourceId, QString contentKey) {
    if (sourceId == _activeSourceKey()) {
        if (!continue_watching::eraseEntry(m_continueWatchingByKey, contentKey)) co_return false;
        _invalidateContinueWatchingCache();
        co_await _persistActiveUserActivity();
        co_return true;
    }
    const SourceUserActivity *stored = m_userActivityBySource.find(sourceId);
    if (!stored) co_return false;
    ContinueWatchingMap entries = stored->continueWatching();
    if (!continue_watching::eraseEntry(entries, contentKey)) co_return false;
    // Built in full from `stored` before the insert below replaces the value that pointer refers
    // to.
    SourceUserActivity updated = stored->copyWith(std::move(entries));
    m_userActivityBySource.insertOrAssign(sourceId, updated);
    co_await _writeUserActivityToStorage(std::move(updated));
    co_return true;
}

} // namespace nimbral
