/*
 * Carries what the user did with each source, such as favourites and resume points, between memory
 * and storage. The controller's members hold the active source's state, while
 * m_userActivityBySource holds a record for each source known so far. A change goes from the
 * members through a snapshot into that map, then to the source's own file if it keeps one, and to
 * the key/value store. Activating a source runs the other way, from file or map into the members.
 * Resume points that came without stream addresses must get them back from the file before that
 * file is written again.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"
#include "core/async/run_detached.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

namespace {

void toggleId(IdSet &ids, const QString &id) {
    if (!ids.erase(id)) ids.insert(id);
}

// The key/value copy lies in a plain file, so resume points keep their place there but not the stream
// address and headers, which may carry tokens and cookies; the protected activity file keeps those.
SourceUserActivity withoutStreamDetails(const SourceUserActivity &activity) {
    ContinueWatchingMap stripped;
    stripped.reserve(activity.continueWatching().size());
    for (const auto &[key, entry] : activity.continueWatching()) {
        ContinueWatchingEntry::Fields fields = entry.fields();
        fields.streamUrl.clear();
        fields.httpHeaders = {};
        stripped.insertOrAssign(key, ContinueWatchingEntry(std::move(fields)));
    }
    return activity.copyWith(std::move(stripped));
}

// Entries with an empty stream address take address and headers from the stored entry of the same key.
ContinueWatchingMap withStreamDetailsFrom(const ContinueWatchingMap &entries, const ContinueWatchingMap &stored) {
    // The result has exactly the keys of entries. A key found only in stored is not brought back,
    // so a resume point removed in memory stays removed.
    ContinueWatchingMap merged;
    merged.reserve(entries.size());
    for (const auto &[key, entry] : entries) {
        const ContinueWatchingEntry *source = entry.streamUrl().isEmpty() ? stored.find(key) : nullptr;
        if (!source) {
            merged.insertOrAssign(key, entry);
            continue;
        }
        ContinueWatchingEntry::Fields fields = entry.fields();
        fields.streamUrl = source->streamUrl();
        fields.httpHeaders = source->httpHeaders();
        merged.insertOrAssign(key, ContinueWatchingEntry(std::move(fields)));
    }
    return merged;
}

// The active source's favourite channels, then every source's activity; the first failure ends it.
void writeActivityPreferences(KeyValueStore &store, const IdSet &favoriteChannelIds,
                              const OrderedMap<QString, SourceUserActivity> &bySource) {
    const std::vector<QString> &favorites = favoriteChannelIds.keys();
    store.setStringList(preference_keys::favoriteChannelIds, QStringList(favorites.begin(), favorites.end()));
    json::Json object = json::Json::object();
    for (const auto &[sourceId, activity] : bySource)
        object[json::keyOf(sourceId)] = withoutStreamDetails(activity).toJson();
    store.setString(preference_keys::userActivityBySource, QString::fromUtf8(json::dump(object)));
}

// What the user is told: the system's reason. The file's path, long and inside the data folder, goes to the log.
QString saveFailureCause(const std::exception &failure) {
    if (const auto *fileFailure = dynamic_cast<const io::FileSystemException *>(&failure))
        return fileFailure->message();
    return QString::fromUtf8(failure.what());
}

} // namespace

// ----- Favourites and recent channels.

void PlayerController::toggleFavorite(const Channel &channel) {
    // The set has to change before the save starts, because the save copies the members into its
    // snapshot.
    toggleId(m_favoriteChannelIds, channel.id());
    ++m_userActivityRevision;
    _startPersistActiveUserActivity();
    _recomputeLiveCategoriesAndChannels();
    emit changed();
}

void PlayerController::toggleFavoriteMovie(const VodItem &movie) {
    toggleId(m_favoriteMovieIds, movie.id());
    ++m_userActivityRevision;
    _startPersistActiveUserActivity();
    _recomputeMovieCategoriesAndMovies();
    emit changed();
}

void PlayerController::toggleFavoriteSeries(const SeriesItem &series) {
    toggleId(m_favoriteSeriesIds, series.id());
    ++m_userActivityRevision;
    _startPersistActiveUserActivity();
    _recomputeSeriesCategoriesAndSeries();
    emit changed();
}

// Moves the channel to the front of the recent list, newest first and without duplicates:
// recording c on [a, b, c] gives [c, a, b]. It does not emit changed() itself.
void PlayerController::_recordRecentLiveChannel(const Channel &channel) {
    // Without channels to check against (no document, or none in it), any channel counts.
    if (m_playlist && !m_playlist->channels().empty() && !m_playlist->channelsById().contains(channel.id())) return;
    if (!m_recentChannelIds.isEmpty() && m_recentChannelIds.front() == channel.id()) return;
    m_recentChannelIds.removeAll(channel.id());
    m_recentChannelIds.prepend(channel.id());
    if (m_recentChannelIds.size() > SourceUserActivity::kMaxRecentChannels)
        m_recentChannelIds.resize(SourceUserActivity::kMaxRecentChannels);
    _startPersistActiveUserActivity();
    _recomputeLiveCategoriesAndChannels();
}

ChannelList PlayerController::recentChannels() const {
    ChannelList channels;
    if (!m_playlist) return channels;
    const ChannelsById &byId = m_playlist->channelsById();
    // Ids the current playlist does not know are skipped here but stay in the stored list, so they
    // show again once a playlist holds them.
    for (const QString &id : m_recentChannelIds) {
        if (const ChannelPtr *channel = byId.find(id)) channels.push_back(*channel);
    }
    return channels;
}

// ----- Snapshots.

SourceUserActivity PlayerController::_snapshotCurrentUserActivity(const QString &sourceId) const {
    // The source id only labels the record; the contents come from the members. Callers therefore
    // check first that it is the active source, or one source's favourites would be filed under
    // another.
    SourceUserActivity::Fields fields;
    fields.sourceId = sourceId;
    fields.favoriteChannelIds = m_favoriteChannelIds;
    fields.favoriteMovieIds = m_favoriteMovieIds;
    fields.favoriteSeriesIds = m_favoriteSeriesIds;
    fields.recentChannelIds = m_recentChannelIds;
    fields.continueWatching = m_continueWatchingByKey;
    fields.manualEpgMappings = m_manualEpgMappings;
    fields.lockedCategoryKeys = m_lockedCategoryKeys;
    return SourceUserActivity(std::move(fields));
}

// The counterpart of _snapshotCurrentUserActivity: a field handled in only one of the two would be
// lost, or carried over from one source to the next.
void PlayerController::_applyUserActivitySnapshot(const SourceUserActivity &activity) {
    m_favoriteChannelIds = activity.favoriteChannelIds();
    m_favoriteMovieIds = activity.favoriteMovieIds();
    m_favoriteSeriesIds = activity.favoriteSeriesIds();
    m_recentChannelIds = activity.recentChannelIds();
    m_continueWatchingByKey = activity.continueWatching();
    ++m_userActivityRevision;
    _invalidateContinueWatchingCache();
    m_manualEpgMappings = activity.manualEpgMappings();
    m_lockedCategoryKeys = activity.lockedCategoryKeys();
}

// ----- Persisting.

void PlayerController::_startPersistActiveUserActivity() {
    async::runDetached(_persistActiveUserActivity(), [&logger = m_logger](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Saving the user activity failed: ") + failure);
    });
}

// Without a target the active source is saved. Its map record is refreshed from the members first;
// another source is written from the record the map already holds, since the members say nothing
// about it.
QCoro::Task<> PlayerController::_persistActiveUserActivity(std::optional<QString> targetSourceId) {
    const QString activeKey = _activeSourceKey();
    const QString target = targetSourceId.value_or(activeKey);
    if (target == activeKey) {
        m_userActivityBySource.insertOrAssign(target, _snapshotCurrentUserActivity(target));
    } else if (!m_userActivityBySource.contains(target)) {
        co_return; // callers pass the active source or one the map holds
    }
    // What failed before goes with this change, so it lands as soon as the disk takes it again.
    _startSavingFailedActivitiesAgain(target);
    // Looked up only now, because the retry above can insert a fresh snapshot of the active source
    // into the map. The write takes its own copy, so later changes to the map do not reach a save
    // already running.
    co_await _writeUserActivityToStorage(*m_userActivityBySource.find(target));
}

bool PlayerController::_keepsUserActivityFile(const QString &sourceId) const {
    // The default session never has a file, even should a saved record claim its id.
    if (!sourceId.startsWith(u"src_") || sourceId == defaultSessionSourceId()) return false;
    for (const SavedSourceRecord &record : m_savedSourceRecords) {
        if (record.sourceId() == sourceId) return record.rememberOnDevice();
    }
    return false;
}

// Writes the file first, if the source keeps one, then the key/value copy. A failed file save is
// noted for a later retry and does not hold back the second step.
QCoro::Task<> PlayerController::_writeUserActivityToStorage(SourceUserActivity activity) {
    const QString sourceId = activity.sourceId();
    // finishSavesBeforeExit waits until no such ticket is left, so it is taken before the first
    // wait and held to the end of the coroutine.
    const async::PendingCount::Ticket underWay =
        m_activityWrites.take(QStringLiteral("the user activity of ") + sourceId);
    // The controller may be destroyed during a co_await, so this is checked after each one before
    // a member is touched.
    const std::weak_ptr<bool> alive = m_alive;
    if (_keepsUserActivityFile(sourceId)) {
        std::optional<QString> failureCause;
        try {
            // Saving the stripped entries as they are would wipe the addresses the file still holds.
            if (m_sourcesWithStrippedStreamDetails.contains(sourceId)) {
                const ContinueWatchingMap stored = co_await _restoreStrippedStreamDetails(sourceId);
                if (alive.expired()) co_return;
                activity = activity.copyWith(withStreamDetailsFrom(activity.continueWatching(), stored));
                // _restoreStrippedStreamDetails completes the map record; the members need the
                // same, or the next snapshot would put the empty addresses back. The active source
                // is asked for after the wait, as it may have changed meanwhile.
                if (sourceId == _activeSourceKey()) {
                    m_continueWatchingByKey = withStreamDetailsFrom(m_continueWatchingByKey, stored);
                    _invalidateContinueWatchingCache();
                }
            }
            co_await m_vault->saveUserActivity(activity);
        } catch (const std::exception &failure) {
            if (alive.expired()) co_return;
            m_logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Could not save user activity for ") +
                                                             sourceId + QStringLiteral(": ") +
                                                             QString::fromUtf8(failure.what()));
            failureCause = saveFailureCause(failure);
        }
        if (alive.expired()) co_return;
        // A source removed while its save ran has nothing left to save.
        if (failureCause && _keepsUserActivityFile(sourceId)) {
            _noteSaveFailed(sourceId, *failureCause);
        } else {
            _noteSaveLanded(sourceId);
        }
    } else {
        // Its activity lives only in the key/value copy now; a file save that failed earlier is moot.
        _noteSaveLanded(sourceId);
    }
    // The callback reads the members and the map, not the activity passed in, so the copy holds
    // the state at the time it runs.
    _writePreference([this](KeyValueStore &store) {
        writeActivityPreferences(store, m_favoriteChannelIds, m_userActivityBySource);
    });
}

// Reads the source's file, fills the missing addresses in its map record and returns the stored
// entries so that callers can complete copies of their own. An empty result can also mean that the
// controller is gone, which callers must check for.
QCoro::Task<ContinueWatchingMap> PlayerController::_restoreStrippedStreamDetails(QString sourceId) {
    const std::weak_ptr<bool> alive = m_alive;
    const SourceUserActivity stored = co_await m_vault->loadUserActivity(sourceId);
    if (alive.expired()) co_return ContinueWatchingMap();
    if (const SourceUserActivity *entry = m_userActivityBySource.find(sourceId)) {
        m_userActivityBySource.insertOrAssign(
            sourceId, entry->copyWith(withStreamDetailsFrom(entry->continueWatching(), stored.continueWatching())));
    }
    // Reached only after a successful load: if the load throws, the mark stays and the next save
    // tries again before it writes over the file.
    m_sourcesWithStrippedStreamDetails.erase(sourceId);
    co_return stored.continueWatching();
}

// ----- Activating a source.

QCoro::Task<> PlayerController::_loadAndActivateUserActivityForSource(QString sourceId, bool guideBesideLibrary) {
    const std::weak_ptr<bool> alive = m_alive;
    // The file is read only when the map has no record, or has one without addresses whose source
    // keeps a file. Otherwise the record in memory is used, which may hold changes not yet saved.
    if (!m_userActivityBySource.contains(sourceId)) {
        SourceUserActivity loaded = co_await m_vault->loadUserActivity(sourceId);
        if (alive.expired()) co_return;
        m_userActivityBySource.insertOrAssign(sourceId, std::move(loaded));
        m_sourcesWithStrippedStreamDetails.erase(sourceId);
    } else if (m_sourcesWithStrippedStreamDetails.contains(sourceId) && _keepsUserActivityFile(sourceId)) {
        co_await _restoreStrippedStreamDetails(sourceId);
        if (alive.expired()) co_return;
    }
    if (const SourceUserActivity *activity = m_userActivityBySource.find(sourceId))
        _applyUserActivitySnapshot(SourceUserActivity(*activity));

    // With the flag set the guide read is only begun; without it, activation lasts until the guide
    // step has finished.
    if (guideBesideLibrary) {
        _beginGuideCacheRead(sourceId);
    } else {
        co_await _storeGuideCache(std::move(sourceId));
    }
}

bool PlayerController::_hasStrippedStreamDetails(const QString &sourceId) const {
    return m_sourcesWithStrippedStreamDetails.contains(sourceId);
}

} // namespace nimbral
