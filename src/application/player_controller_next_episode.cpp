// The episode after the playing one: the up-next prompt of the last 30 s, the 8 s countdown after the end,
// and the guard that advances from each episode once.
#include "application/player_controller.h"

#include "domain/models/series_season.h"

#include <algorithm>
#include <exception>

namespace nimbral {

namespace {

constexpr std::chrono::microseconds kUpNextWindow = std::chrono::seconds(30);
constexpr std::chrono::seconds kCountdownStart{8};
// Each tick takes one whole second off the countdown, so this interval and that step must stay
// equal for the number shown to mean seconds.
constexpr std::chrono::milliseconds kCountdownTick{1000};

// Paused counts, so the prompt stays up when the viewer pauses near the end; opening does not, as
// no picture is showing yet.
bool isShowingPlayback(PlaybackStatus status) {
    return status == PlaybackStatus::playing || status == PlaybackStatus::paused || status == PlaybackStatus::buffering;
}

} // namespace

std::optional<SeriesDetails> PlayerController::_seriesDetailsForNextEpisode(const SeriesItemPtr &series) const {
    // Looks in the cache first, then at the series open in the browser, and builds from the
    // playlist only for a series that is not Xtream. An Xtream series without loaded details gives
    // nothing, so it has no next episode until they arrive.
    if (const SeriesDetails *cached = m_seriesDetailsCache.find(series->id())) return *cached;
    if (m_selectedSeries && m_selectedSeries->id() == series->id() && m_selectedSeriesDetails)
        return m_selectedSeriesDetails;
    // Built afresh rather than cached here: a getter leaves the cache to selectEpisode's background fill.
    if (!series->isXtream()) return _buildM3uSeriesDetails(series);
    return std::nullopt;
}

std::optional<SeriesEpisode> PlayerController::_nextEpisodeAfter(const SeriesItemPtr &series,
                                                                 const SeriesEpisode &episode) const {
    const std::optional<SeriesDetails> details = _seriesDetailsForNextEpisode(series);
    if (!details) return std::nullopt;
    // The seasons are joined into one run in listing order, so the last episode of a season leads
    // to the first of the next: after S1E2 in S1E1, S1E2, S2E1 comes S2E1. The pointers refer into
    // `details`, which must outlive them.
    std::vector<const SeriesEpisode *> episodes;
    for (const SeriesSeason &season : details->seasons())
        for (const SeriesEpisode &each : season.episodes())
            episodes.push_back(&each);

    auto playing = std::find_if(episodes.begin(), episodes.end(),
                                [&](const SeriesEpisode *each) { return each->id() == episode.id(); });
    // Providers renumber ids between listings; the season, number and title still name the episode.
    if (playing == episodes.end())
        playing = std::find_if(episodes.begin(), episodes.end(), [&](const SeriesEpisode *each) {
            return each->seasonNumber() == episode.seasonNumber() && each->episodeNumber() == episode.episodeNumber() &&
                   each->title() == episode.title();
        });
    // Neither an episode that is not found nor the very last one has a successor.
    if (playing == episodes.end() || std::next(playing) == episodes.end()) return std::nullopt;
    // Returned as a copy, because the details the pointer refers into end with this call.
    return **std::next(playing);
}

std::optional<SeriesEpisode> PlayerController::nextEpisodeForActivePlayback() const {
    // A result from here proves that the context, its series and its episode exist; the label and
    // thumbnail methods read the series through the context on that strength.
    if (!m_activeVodContext || m_activeVodContext->kind != ContinueWatchingKind::episode ||
        !m_activeVodContext->series || !m_activeVodContext->episode)
        return std::nullopt;
    return _nextEpisodeAfter(m_activeVodContext->series, *m_activeVodContext->episode);
}

std::optional<QString> PlayerController::nextEpisodeDisplayLabelForActivePlayback() const {
    const std::optional<SeriesEpisode> next = nextEpisodeForActivePlayback();
    if (!next) return std::nullopt;
    return next->formatCleanDisplayLabel(m_activeVodContext->series->name());
}

std::optional<QString> PlayerController::nextEpisodeThumbnailForActivePlayback() const {
    const std::optional<SeriesEpisode> next = nextEpisodeForActivePlayback();
    if (!next) return std::nullopt;
    const SeriesItem &series = *m_activeVodContext->series;
    // Only the cache is asked here. Details that come from elsewhere still yield a next episode,
    // but its picture then rests on the episode itself and the series item's poster.
    const SeriesDetails *details = m_seriesDetailsCache.find(series.id());

    std::optional<QString> seasonImage;
    if (details) {
        for (const SeriesSeason &season : details->seasons()) {
            const SeriesEpisodeList &episodes = season.episodes();
            // Either a matching season number or the episode's own id is enough, which also finds
            // a season whose number differs from its episodes'. The first match wins, even if it
            // has no cover.
            const bool holdsNext = season.seasonNumber() == next->seasonNumber() ||
                                   std::any_of(episodes.begin(), episodes.end(),
                                               [&](const SeriesEpisode &e) { return e.id() == next->id(); });
            if (holdsNext) {
                seasonImage = season.coverUrl();
                break;
            }
        }
    }
    // The poster from the details is preferred; the one from the series list is the fallback.
    const std::optional<QString> seriesPoster =
        details && details->posterUrl() ? details->posterUrl() : series.posterUrl();
    return next->resolveEpisodeThumbnailUrl(seasonImage, seriesPoster);
}

bool PlayerController::isUpNextPromptVisible() const {
    if (!m_activeVodContext || m_activeVodContext->kind != ContinueWatchingKind::episode ||
        m_activeVodContext->upNextDismissed)
        return false;
    // The prompt gives way once the countdown or the advance itself has taken over.
    if (m_isAdvancingToNextEpisode || isNextEpisodeCountdownActive()) return false;
    if (!isShowingPlayback(m_currentSnapshot.status())) return false;
    const std::chrono::microseconds position = m_currentSnapshot.position();
    const std::chrono::microseconds duration = m_currentSnapshot.duration();
    // With an episode of 2,700 s the prompt shows from 2,670 s (30 s left), not at 2,669 s (31 s
    // left), and is gone at 2,700 s. A duration or position of zero means the times are not known
    // yet.
    const std::chrono::microseconds remaining = duration - position;
    if (duration <= std::chrono::microseconds(0) || position <= std::chrono::microseconds(0)) return false;
    if (remaining <= std::chrono::microseconds(0) || remaining > kUpNextWindow) return false;
    // Asked last, because the lookup may build the details of a whole series.
    return nextEpisodeForActivePlayback().has_value();
}

bool PlayerController::isNextEpisodeCountdownActive() const {
    // A set countdown alone is not enough: if the next episode can no longer be found, nothing is
    // reported as counting.
    return m_nextEpisodeCountdown && nextEpisodeForActivePlayback();
}

void PlayerController::dismissUpNextPrompt() {
    if (!m_activeVodContext || m_activeVodContext->kind != ContinueWatchingKind::episode ||
        m_activeVodContext->upNextDismissed)
        return;
    // The mark is kept in the context of the playing episode, so it goes when that context does.
    m_activeVodContext->upNextDismissed = true;
    _syncPlaybackNotifier();
    emit changed();
}

void PlayerController::cancelNextEpisodeCountdown() {
    // Remembered before the resets, so that the many callers that cancel as a precaution cause no
    // notification when nothing was running.
    const bool wasRunning = m_nextEpisodeCountdownTimer || m_nextEpisodeCountdown;
    // Safe inside the timer's own callback: timers copy their callback before running it.
    m_nextEpisodeCountdownTimer.reset();
    m_nextEpisodeCountdown.reset();
    if (wasRunning) emit changed();
}

void PlayerController::_startNextEpisodeCountdownIfEligible() {
    // An earlier countdown ends even if no new one may start.
    cancelNextEpisodeCountdown();
    if (m_isAdvancingToNextEpisode || !m_playbackPreferences.autoPlayNextEpisode()) return;
    if (!m_activeVodContext || !m_activeVodContext->episode || !m_activeVodContext->series) return;
    if (!nextEpisodeForActivePlayback()) return;

    // The ids and the playback id are copied into the callback, so each tick compares what is
    // playing now with what had just ended. Since selectChannel issues a new id, replaying the
    // same episode also ends the old countdown.
    const QString seriesId = m_activeVodContext->series->id();
    const QString episodeId = m_activeVodContext->episode->id();
    const int64_t playbackCounter = m_playbackTracker.lastIssuedId();
    m_nextEpisodeCountdown = kCountdownStart;
    m_nextEpisodeCountdownTimer = m_timers->createTimer(QStringLiteral("nextEpisodeCountdown"));
    m_nextEpisodeCountdownTimer->start(kCountdownTick, true, [this, seriesId, episodeId, playbackCounter] {
        _onNextEpisodeCountdownTick(seriesId, episodeId, playbackCounter);
    });
    emit changed();
}

// The user may have started other playback since the countdown began, so every tick checks again. Episode
// ids are only unique within a series, so the series is checked too.
void PlayerController::_onNextEpisodeCountdownTick(const QString &seriesId, const QString &episodeId,
                                                   int64_t playbackCounter) {
    const bool samePlayback = m_playbackTracker.lastIssuedId() == playbackCounter && m_activeVodContext &&
                              m_activeVodContext->series && m_activeVodContext->series->id() == seriesId &&
                              m_activeVodContext->episode && m_activeVodContext->episode->id() == episodeId;
    if (m_isAdvancingToNextEpisode || !samePlayback || !m_playbackPreferences.autoPlayNextEpisode() ||
        !m_nextEpisodeCountdown || !nextEpisodeForActivePlayback()) {
        cancelNextEpisodeCountdown();
        return;
    }
    // From 8 the first seven ticks leave 7, 6, 5, 4, 3, 2 and 1; the eighth finds 1 and starts the
    // episode, about 8 s after the countdown began.
    const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(*m_nextEpisodeCountdown);
    if (remaining > std::chrono::seconds(1)) {
        m_nextEpisodeCountdown = remaining - std::chrono::seconds(1);
        emit changed();
        return;
    }
    cancelNextEpisodeCountdown();
    // The id goes along so that playNextEpisode can decline if another episode has become current.
    _startDetached(playNextEpisode(episodeId), QStringLiteral("Playing the next episode failed: "));
}

QCoro::Task<> PlayerController::playNextEpisode(std::optional<QString> expectedCurrentEpisodeId) {
    // Several triggers can ask for the same advance. This flag stops a second call during the
    // first; the id of the episode last advanced from stops one that comes later.
    if (m_isAdvancingToNextEpisode) co_return;
    const std::optional<SeriesEpisode> next = nextEpisodeForActivePlayback();
    if (!m_activeVodContext || !m_activeVodContext->series || !m_activeVodContext->episode || !next) {
        cancelNextEpisodeCountdown();
        co_return;
    }
    const QString playingId = m_activeVodContext->episode->id();
    if (expectedCurrentEpisodeId && *expectedCurrentEpisodeId != playingId) co_return;
    if (m_lastAdvancedFromEpisodeId == playingId) co_return;

    const std::weak_ptr<bool> alive = m_alive;
    // Both guards are set before the first co_await, because another call could slip in while this
    // one is suspended.
    m_isAdvancingToNextEpisode = true;
    m_lastAdvancedFromEpisodeId = playingId;
    cancelNextEpisodeCountdown();
    _syncPlaybackNotifier();
    emit changed();

    // The dedicated player stays as it is only in picture-in-picture; with it closed, it stays closed.
    const bool preserveViewMode = !m_isDedicatedPlaybackOpen || m_isDesktopPipMode;
    std::exception_ptr failure;
    try {
        co_await selectEpisode(m_activeVodContext->series, *next, true, preserveViewMode, false);
    } catch (...) {
        // Held back rather than thrown on at once: the advancing flag must be cleared first, or
        // every later advance would be refused.
        failure = std::current_exception();
    }
    // The controller is gone, so the failure is passed on without touching a member.
    if (alive.expired()) {
        if (failure) std::rethrow_exception(failure);
        co_return;
    }

    m_isAdvancingToNextEpisode = false;
    // The guard lifts only once another episode reached the player; after a failed open the engine still
    // shows the episode advanced from, which must not be advanced from again until picked by hand.
    const ChannelPtr &shown = m_currentSnapshot.activeChannel();
    // The context can already name the new episode although its open failed, so the channel in the
    // snapshot must also carry that episode's channel id.
    const bool anotherEpisodePlays =
        m_activeVodContext && m_activeVodContext->episode && m_activeVodContext->series &&
        m_activeVodContext->episode->id() != playingId && shown &&
        shown->id() == m_activeVodContext->episode->toPlayableChannel(m_activeVodContext->series->name()).id();
    // The comparison leaves the guard alone if it has come to hold a different episode's id
    // meanwhile.
    if (m_lastAdvancedFromEpisodeId == playingId && anotherEpisodePlays) m_lastAdvancedFromEpisodeId.reset();
    _syncPlaybackNotifier();
    emit changed();
    if (failure) std::rethrow_exception(failure);
}

} // namespace nimbral
