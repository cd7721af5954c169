// The continue-watching queries the dashboard and the panes read on every rebuild, memoised per revision.
#include "application/player_controller.h"

#include <algorithm>

namespace nimbral {

namespace {

// One shared empty list, so callers get a valid pointer and no allocation is made per query.
const ContinueWatchingListPtr &emptyList() {
    static const ContinueWatchingListPtr empty = std::make_shared<const ContinueWatchingList>();
    return empty;
}

bool hasSeriesId(const ContinueWatchingEntry &entry) {
    return entry.seriesId() && !entry.seriesId()->isEmpty();
}

// Entries whose item the catalogue no longer lists are hidden, not deleted: a refresh may bring it back.
bool isInCatalogue(const ContinueWatchingEntry &entry, const PlaylistDocument &document) {
    if (entry.kind() == ContinueWatchingKind::movie) return document.movieIdSet().contains(entry.itemId());
    // An episode without a series id cannot be checked against the catalogue, so it stays visible.
    return !hasSeriesId(entry) || document.seriesIdSet().contains(*entry.seriesId());
}

} // namespace

// Has to follow every change to m_continueWatchingByKey; otherwise the queries go on returning
// lists built from the old entries.
void PlayerController::_invalidateContinueWatchingCache() {
    ++m_continueWatchingRevision;
    m_cachedContinueWatchingEntries.reset();
    m_cachedContinueWatchingEpisodes.reset();
    m_cachedLatestEpisodeBySeries.reset();
}

ContinueWatchingListPtr PlayerController::continueWatchingEntries() const {
    if (m_continueWatchingByKey.empty()) return emptyList();
    // The list depends on the entries and on the catalogue, so both the revision and the document
    // must match.
    if (m_cachedContinueWatchingEntries && m_cachedContinueWatchingRevision == m_continueWatchingRevision &&
        m_cachedContinueWatchingDocument == m_playlist)
        return m_cachedContinueWatchingEntries;

    // With no playlist, or one that has neither movies nor series, nothing is filtered; otherwise
    // every entry would vanish until a catalogue is there. One non-empty list turns the filter on
    // for both kinds.
    const bool filters = m_playlist && (!m_playlist->movies().empty() || !m_playlist->series().empty());
    ContinueWatchingList entries;
    entries.reserve(m_continueWatchingByKey.size());
    for (const auto &[key, entry] : m_continueWatchingByKey)
        if (!filters || isInCatalogue(entry, *m_playlist)) entries.push_back(entry);
    // Newest first; entries with equal times keep the order of the map.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const ContinueWatchingEntry &a, const ContinueWatchingEntry &b) { return a.updatedAt() > b.updatedAt(); });

    // Picked from the finished list, so episodes share its filter and order.
    ContinueWatchingList episodes;
    for (const ContinueWatchingEntry &entry : entries)
        if (entry.kind() == ContinueWatchingKind::episode) episodes.push_back(entry);

    m_cachedContinueWatchingEntries = std::make_shared<const ContinueWatchingList>(std::move(entries));
    m_cachedContinueWatchingEpisodes = std::make_shared<const ContinueWatchingList>(std::move(episodes));
    m_cachedContinueWatchingRevision = m_continueWatchingRevision;
    m_cachedContinueWatchingDocument = m_playlist;
    return m_cachedContinueWatchingEntries;
}

ContinueWatchingListPtr PlayerController::continueWatchingEpisodes() const {
    if (m_continueWatchingByKey.empty()) return emptyList();
    // Called for its effect: it fills or confirms both memos, which are set and reset together, so
    // the episode list is present afterwards.
    continueWatchingEntries();
    return m_cachedContinueWatchingEpisodes;
}

// Reads the map directly, so progress is found even for a movie the filtered list hides. The
// result is a copy and is not affected by later changes.
std::optional<ContinueWatchingEntry> PlayerController::getMovieProgress(const QString &movieId) const {
    const ContinueWatchingEntry *entry = m_continueWatchingByKey.find(ContinueWatchingEntry::movieKey(movieId));
    return entry ? std::optional<ContinueWatchingEntry>(*entry) : std::nullopt;
}

std::optional<ContinueWatchingEntry> PlayerController::getEpisodeProgress(const QString &seriesId,
                                                                          const QString &episodeId) const {
    const ContinueWatchingEntry *entry =
        m_continueWatchingByKey.find(ContinueWatchingEntry::episodeKey(seriesId, episodeId));
    return entry ? std::optional<ContinueWatchingEntry>(*entry) : std::nullopt;
}

std::optional<ContinueWatchingEntry>
PlayerController::getLatestEpisodeProgressForSeries(const QString &seriesId) const {
    if (m_continueWatchingByKey.empty()) return std::nullopt;
    // The document is not compared, because this lookup does not filter by catalogue.
    if (!m_cachedLatestEpisodeBySeries || m_cachedContinueWatchingRevision != m_continueWatchingRevision) {
        ContinueWatchingMap latest;
        for (const auto &[key, entry] : m_continueWatchingByKey) {
            if (entry.kind() != ContinueWatchingKind::episode || !hasSeriesId(entry)) continue;
            const ContinueWatchingEntry *held = latest.find(*entry.seriesId());
            // Only a strictly later time replaces the held entry: with times 5, 9 and 9 the first
            // 9 stays.
            if (!held || entry.updatedAt() > held->updatedAt()) latest.insertOrAssign(*entry.seriesId(), entry);
        }
        // The entries memo of this revision stays valid: both record the same revision.
        if (m_cachedContinueWatchingRevision != m_continueWatchingRevision) {
            m_cachedContinueWatchingEntries.reset();
            m_cachedContinueWatchingEpisodes.reset();
        }
        m_cachedLatestEpisodeBySeries = std::make_shared<const ContinueWatchingMap>(std::move(latest));
        m_cachedContinueWatchingRevision = m_continueWatchingRevision;
    }
    const ContinueWatchingEntry *entry = m_cachedLatestEpisodeBySeries->find(seriesId);
    return entry ? std::optional<ContinueWatchingEntry>(*entry) : std::nullopt;
}

QCoro::Task<> PlayerController::removeContinueWatching(QString contentKey) {
    // An unknown key ends here, with nothing written and no signal sent.
    if (!continue_watching::eraseEntry(m_continueWatchingByKey, contentKey)) co_return;
    _invalidateContinueWatchingCache();
    // The item may still be playing: its next commit stores and writes the point again.
    if (m_activeVodContext && m_activeVodContext->contentKey() == contentKey) {
        // Both marks return to 0 because progress is measured against them, and the old ones
        // belong to the point just erased.
        m_activeVodContext->lastCommittedPositionSeconds = 0;
        m_activeVodContext->lastPersistedPositionSeconds = 0;
    }
    // Saving may outlast the controller, so the signal is sent only if it still exists.
    const std::weak_ptr<bool> alive = m_alive;
    co_await _persistActiveUserActivity();
    if (alive.expired()) co_return;
    emit changed();
}

} // namespace nimbral
