#pragma once

#include "application/active_vod_playback_context.h"
#include "application/catalogue_section_sort.h"
#include "application/continue_watching_rules.h"
#include "application/controller_dependencies.h"
#include "application/import_options.h"
#include "application/import_source_descriptor.h"
#include "application/locale_notifier.h"
#include "application/parental_restriction_snapshot.h"
#include "application/playback_notifier.h"
#include "core/async/operation_token.h"
#include "core/async/pending_count.h"
#include "core/async/shared_task.h"
#include "domain/models/cast_member.h"
#include "domain/models/catalog_poster_size.h"
#include "domain/models/catalog_sort_order.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/companion_device_identity.h"
#include "domain/models/companion_device_state.h"
#include "domain/models/companion_pairing_session.h"
#include "domain/models/content_section.h"
#include "domain/models/continue_watching_entry.h"
#include "domain/models/epg_program.h"
#include "domain/models/import_phase.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playback_preferences.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_document.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "domain/models/series_details.h"
#include "domain/models/source_epg_cache_snapshot.h"
#include "domain/models/source_user_activity.h"
#include "domain/models/unreadable_files.h"
#include "domain/models/vod_details.h"
#include "domain/models/xmltv_channel_match_result.h"
#include "domain/models/xtream_credentials.h"
#include "domain/models/xtream_stream_format.h"
#include "domain/playback/playback_engine.h"
#include "infrastructure/playback/retry_policy.h"
#include "infrastructure/xtream/xtream_connect_result.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace nimbral {

class PlaylistLoader;
class SafeLogger;
class SourceVaultStorage;

// The one holder of application state: every pane and dialog reads its getters and calls its operations.
// One class over several files, one per concern (player_controller_<concern>.cpp); this header groups
// members the same way.
//
// Listeners connect to changed(), emitted synchronously after any change a view reads. Engine snapshots
// reach playbackNotifier() every time and changed() only when more than position, buffer or statistics
// moved. UI thread only; no operation throws at its caller unless it says so.
//
// Internal operations and state are protected so that the test peer can reach them; the virtual ones are
// where a test makes a step fail or records that it ran.
class PlayerController : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kLogTag = "PlayerController";
    // The source key while no saved source is active.
    static QString defaultSessionSourceId() { return QStringLiteral("src_default_session"); }
    static constexpr std::chrono::milliseconds kOpenTimeout{18000};

    // Does no input or output and never fails; `initialize` runs the start-up afterwards. The first four
    // arguments must outlive the controller; `sampleSettings` says where the built-in samples live.
    PlayerController(SafeLogger &logger, PlaybackEngine &engine, const PlaylistLoader &playlistLoader,
                     SourceVaultStorage &vault, BuiltInSampleSettings sampleSettings = {});
    ~PlayerController() override;

    // --- Services handed out: the engine's video output and the logger's entries. ---
    SafeLogger &logger() const { return m_logger; }
    const Clock &clock() const { return *m_clock; }
    PlaybackEngine &engine() const { return m_engine; }

    // --- Observables. ---
    const PlaybackNotifier &playbackNotifier() const { return m_playbackNotifier; }
    const LocaleNotifier &localeNotifier() const { return m_localeNotifier; }

    // --- Start-up and preferences. ---
    // Loads the preferences, prepares the engine, awaits the start-up restore, loads the companion identity
    // and, with `restoreAndSync`, starts the companion sync without awaiting it. Engine failures end it.
    QCoro::Task<> initialize(bool restoreAndSync);
    // Notifies and writes the vault file and the key/value copy even when nothing changed; fails when the
    // vault write fails (the key/value copy is then not written). While parental control is active and the
    // session locked, a change of its enabled flag, PIN or adult blocking is refused: false, nothing changed.
    QCoro::Task<bool> updatePlaybackPreferences(PlaybackPreferences preferences);
    // An unsupported code does nothing.
    QCoro::Task<> setUiLanguage(QString code);
    void setDiagnosticsEnabled(bool enabled);
    const PlaybackPreferences &playbackPreferences() const { return m_playbackPreferences; }
    const std::optional<QString> &uiLanguageCode() const { return m_uiLanguageCode; }
    QLocale uiLocale() const { return m_localeNotifier.value(); }
    const NimbralLanguageOption &currentLanguageOption() const;
    bool isDiagnosticsEnabled() const { return m_isDiagnosticsEnabled; }
    // The start-up restore while it runs, so that a companion sync can wait for it; null otherwise.
    std::shared_ptr<const async::SharedTask<void>> pendingLaunchRestore() const { return m_pendingLaunchRestore; }

    // --- Imports and saved sources. ---
    const PlaylistDocumentPtr &playlist() const { return m_playlist; }
    ImportPhase importPhase() const { return m_importPhase; }
    bool isPlaylistLoading() const { return m_isPlaylistLoading; }
    const std::optional<QString> &playlistLoadingMessage() const { return m_playlistLoadingMessage; }
    const std::optional<QString> &playlistErrorTitle() const { return m_playlistErrorTitle; }
    const std::optional<QString> &playlistErrorMessage() const { return m_playlistErrorMessage; }
    // The source whose import failed when it is not the one shown; none otherwise.
    const std::optional<QString> &playlistErrorSourceName() const { return m_playlistErrorSourceName; }
    bool isRestoringSource() const { return m_isRestoringSource; }
    // Why the last restore could not read the remembered files, when the user can mend the cause (the key
    // file, a folder's permissions, another key); none otherwise. Refreshing tries the restore again; any
    // import or source selection clears it.
    const std::optional<UnreadableFiles> &restoreFailure() const { return m_restoreFailure; }
    std::optional<QString> restoreFailureReason() const {
        return m_restoreFailure ? std::optional<QString>(m_restoreFailure->reason) : std::nullopt;
    }
    const std::optional<QString> &activeSourceId() const { return m_activeSourceId; }
    const std::optional<QString> &loadedSourceId() const { return m_loadedSourceId; }
    bool isShowingCachedLibrary() const { return m_isShowingCachedLibrary; }
    bool isSyncingCatalogFromServer() const { return m_isSyncingCatalogFromServer; }
    const std::optional<QString> &lastXtreamServerUrl() const { return m_lastXtreamServerUrl; }
    const std::optional<QString> &lastXtreamUsername() const { return m_lastXtreamUsername; }
    XtreamStreamFormat lastXtreamStreamFormat() const { return m_lastXtreamStreamFormat; }
    bool isBackgroundRefreshing() const { return m_isBackgroundRefreshing; }
    const std::optional<QString> &backgroundRefreshError() const { return m_backgroundRefreshError; }
    // The address that may still be imported as a plain playlist after its Xtream validation failed.
    const std::optional<QString> &pendingM3uFallbackUrl() const { return m_pendingM3uFallbackUrl; }
    const std::optional<QString> &pendingM3uFallbackSourceId() const { return m_pendingM3uFallbackSourceId; }
    const std::optional<ImportSourceDescriptor> &activeSourceDescriptor() const { return m_activeSourceDescriptor; }
    const std::optional<ImportSourceDescriptor> &pendingSourceDescriptor() const { return m_pendingSourceDescriptor; }
    const std::optional<XtreamCredentials> &activeXtreamCredentials() const { return m_activeXtreamCredentials; }

    // The imports supersede the running one and never throw: a failure becomes the error state. True (or a
    // successful result) when the document was applied.
    QCoro::Task<bool> loadPlaylistFromUrl(QString url, UrlImportOptions options = {});
    QCoro::Task<bool> loadPlaylistFromFile(QString path, FileImportOptions options = {});
    QCoro::Task<XtreamConnectResult> connectXtreamCodes(XtreamCredentials credentials,
                                                        XtreamConnectOptions options = {});
    // Notifies only when a foreground import was loading.
    void cancelPlaylistLoad();
    // Runs the pending import again, else the active source's; false with neither.
    QCoro::Task<bool> retryLastImport();
    // Notifies only when there was an error to clear.
    void clearPlaylistError();

    // Saved sources. Selecting, removing and renaming pass a vault failure on, after their in-memory changes.
    // A new list on every call.
    std::vector<SavedSourceRecord> savedSources() const { return m_savedSourceRecords; }
    std::optional<SavedSourceRecord> activeSourceRecord() const;
    std::optional<QString> activeServerHostLabel() const;
    QString activeServerDisplayName() const;
    // True when a document was applied, or the result of the re-import a source without library needs.
    QCoro::Task<bool> selectSavedSource(QString sourceId);
    QCoro::Task<> removeSource(QString sourceId);
    // False for a blank name or an unknown id.
    QCoro::Task<bool> renameSource(QString sourceId, QString name);
    virtual QCoro::Task<std::optional<SavedSourceSecret>> getSourceSecretForEditing(QString sourceId);

    // --- Start-up restore, refresh and catalogue completion. ---
    const std::optional<QString> &catalogSyncMessage() const { return m_catalogSyncMessage; }
    // A source is active, or a restore could not read its files, and no foreground import is loading.
    bool canRefresh() const;
    // Runs the active (else the pending) source's import again; false when there is nothing to run. After a
    // restore that could not read the remembered files it runs the restore again instead: true when it
    // brought the library back.
    virtual QCoro::Task<bool> refreshCurrentSource(bool silentBackground = false);
    // Fetches the movies and series a live-only provider library lacks; true when it gained some. Without
    // such a gap it refreshes the source instead (in the foreground when nothing is loaded).
    QCoro::Task<bool> ensureActiveServerCatalogLoaded();

    // --- Applying a loaded playlist (the harness's entry points). ---
    // Cancels the running import and shows the document.
    void applyPlaylistDocument(PlaylistDocumentPtr document, bool openHome);
    // Both show their failure as the import error; neither writes the vault nor changes the active source.
    QCoro::Task<> loadSyntheticBenchmarkPlaylist();
    QCoro::Task<> loadBuiltInVerificationPlaylist();

    // --- Catalogue. ---
    ContentSection selectedSection() const { return m_selectedSection; }
    bool isHomeOpen() const { return m_isHomeOpen; }
    const QString &selectedLiveCategoryId() const { return m_selectedLiveCategoryId; }
    const QString &selectedMovieCategoryId() const { return m_selectedMovieCategoryId; }
    const QString &selectedSeriesCategoryId() const { return m_selectedSeriesCategoryId; }
    const QString &selectedTvGuideCategoryId() const { return m_selectedTvGuideCategoryId; }
    const QString &liveSearchQuery() const { return m_liveSearchQuery; }
    const QString &movieSearchQuery() const { return m_movieSearchQuery; }
    const QString &seriesSearchQuery() const { return m_seriesSearchQuery; }
    const QString &tvGuideSearchQuery() const { return m_tvGuideSearchQuery; }
    CatalogSortOrder movieSortOrder() const { return m_movieSortOrder; }
    CatalogSortOrder seriesSortOrder() const { return m_seriesSortOrder; }
    // Derived lists, replaced as a whole by the recomputes; the TV guide shares the live categories.
    const PlaylistCategoryListPtr &liveCategories() const { return m_liveCategories; }
    const PlaylistCategoryListPtr &movieCategories() const { return m_movieCategories; }
    const PlaylistCategoryListPtr &seriesCategories() const { return m_seriesCategories; }
    const ChannelListPtr &filteredChannels() const { return m_filteredChannels; }
    const ChannelListPtr &filteredTvGuideChannels() const { return m_filteredTvGuideChannels; }
    const VodItemListPtr &filteredMovies() const { return m_filteredMovies; }
    const SeriesItemListPtr &filteredSeries() const { return m_filteredSeries; }
    int64_t totalChannelCount() const;
    int64_t totalMovieCount() const;
    int64_t totalSeriesCount() const;
    // Entries of the selected section's category list, virtual ones included.
    int64_t totalCategoryCount() const;

    void selectSection(ContentSection section);
    // In the selected section; locks are the caller's to check first.
    void selectCategory(QString categoryId);
    // Stored as typed; without a section, the selected one.
    void setSearchQuery(QString text, std::optional<ContentSection> section = std::nullopt);
    void setMovieSortOrder(CatalogSortOrder order);
    void setSeriesSortOrder(CatalogSortOrder order);
    // Fails when the vault write fails; the change and the notification have happened by then.
    QCoro::Task<> setPosterSize(CatalogPosterSize size);
    void openHome();

    // --- Parental control. ---
    // The section's name, ":", then the id unchanged; the TV guide shares the key of live TV.
    static QString categoryLockKey(ContentSection section, QStringView categoryId);
    bool isParentalSessionUnlocked() const { return m_isParentalSessionUnlocked; }
    // Enabled with a PIN verifier stored; enabled without one behaves as off.
    virtual bool isParentalControlActive() const;
    // The category tests do not depend on the session; built-in ids and virtual categories never lock.
    bool isCategoryManuallyLocked(ContentSection section, const QString &categoryId) const;
    // The name comes from the document's category of that id in the section, else it is the id itself.
    virtual bool isCategoryLockedById(ContentSection section, const QString &categoryId) const;
    bool isCategoryLocked(ContentSection section, const PlaylistCategory &category) const;
    // Locked, and the session not unlocked: the PIN is asked for before the category opens.
    bool isCategoryAccessRestricted(ContentSection section, const PlaylistCategory &category) const;
    // Only while active and locked.
    virtual bool isChannelRestricted(const Channel &channel) const;
    virtual bool isMovieRestricted(const VodItem &movie) const;
    virtual bool isSeriesRestricted(const SeriesItem &series) const;
    // The same rule as a value, for work off the UI thread.
    ParentalRestrictionSnapshot parentalRestrictionSnapshot() const;
    // A copy: later changes do not show in it.
    IdSet lockedCategoryKeys() const { return m_lockedCategoryKeys; }

    // PINs are trimmed and must be 4 to 8 digits. A wrong PIN or a bad new one gives false and changes
    // nothing. The three that save the preferences fail when the vault write fails, the change made by then.
    // Enabling is refused (false) while active and locked, so it cannot replace a PIN unchecked; it always
    // turns adult blocking on and leaves the session locked.
    QCoro::Task<bool> enableParentalControl(QString pin);
    QCoro::Task<bool> changeParentalPin(QString currentPin, QString newPin);
    QCoro::Task<bool> disableParentalControl(QString pin);
    // Synchronous: one key derivation.
    bool verifyParentalPin(QStringView pin) const;
    bool verifyAndUnlockParentalSession(QStringView pin);
    void lockParentalSession();
    // Through updatePlaybackPreferences: a new value is refused while active and locked.
    QCoro::Task<bool> setParentalBlockAdultCategories(bool block);
    // Adds or removes a manual lock and persists the activity (never fails). False, with nothing changed,
    // for a built-in id and while active and locked.
    QCoro::Task<bool> toggleCategoryLock(ContentSection section, QString categoryId);

    // --- Favourites, recent channels and user activity. ---
    int userActivityRevision() const { return m_userActivityRevision; }
    // Copies: later changes do not show in them.
    IdSet favoriteChannelIds() const { return m_favoriteChannelIds; }
    IdSet favoriteMovieIds() const { return m_favoriteMovieIds; }
    IdSet favoriteSeriesIds() const { return m_favoriteSeriesIds; }
    const QStringList &recentChannelIds() const { return m_recentChannelIds; }
    // The document's channels for the recent ids, in that order; ids it lacks are skipped.
    ChannelList recentChannels() const;
    const OrderedMap<QString, SourceUserActivity> &userActivityBySource() const { return m_userActivityBySource; }
    // Each adds the id at the end or removes it, then persists without waiting; ids of items the document
    // lacks stay in the set.
    void toggleFavorite(const Channel &channel);
    void toggleFavoriteMovie(const VodItem &movie);
    void toggleFavoriteSeries(const SeriesItem &series);
    bool isFavoriteMovie(const QString &movieId) const { return m_favoriteMovieIds.contains(movieId); }
    bool isFavoriteSeries(const QString &seriesId) const { return m_favoriteSeriesIds.contains(seriesId); }

    // --- Saves of the user's activity and preferences. ---
    // Why they could not be saved (the first failure's cause), from that failure until every save that failed has
    // succeeded since or the user dismissed it; a new failure after that tells again. What failed is saved again
    // with the next change and at the end of the process.
    const std::optional<QString> &saveFailure() const { return m_saveFailure; }
    void dismissSaveFailure();
    // For the end of the process, once the event loop has returned: commits the playing movie's or episode's
    // position and stops playback, makes the failed activity and preference saves once more (also those that fail
    // meanwhile), then handles events until every save asked for has ended, every change under way has made its
    // saves and the key/value writes are on disk, at most `limit`. Logs what did not land; true when everything did.
    bool finishSavesBeforeExit(std::chrono::milliseconds limit);

    // --- Live playback. ---
    const PlaybackSnapshot &currentSnapshot() const { return m_currentSnapshot; }
    // The current snapshot with the controller's retry state filled in (attempt, maximum 3, pending delay).
    PlaybackSnapshot playback() const;
    bool autoRetryEnabled() const { return m_autoRetryEnabled; }
    const ChannelPtr &lastLiveChannel() const { return m_lastLiveChannel; }
    static constexpr std::chrono::seconds kSkipStep{10};

    // Plays a channel. Movies and episodes come with their context already set and `isVodOrEpisode`; a
    // live channel that is already on is only recorded again. Playback failures arrive as error snapshots;
    // only a failed progress commit of the movie being left reaches the caller.
    QCoro::Task<> selectChannel(ChannelPtr channel,
                                std::optional<std::chrono::microseconds> initialPosition = std::nullopt,
                                bool isVodOrEpisode = false);
    // Plays a typed-in address as a live channel (see directStreamChannel).
    QCoro::Task<> openDirectStreamUrl(QString address, std::optional<QString> customTitle = std::nullopt,
                                      QString group = QStringLiteral("Direct Stream Test"));
    // Commits the movie being played (its failure reaches the caller and stops here), clears the movie
    // and picture-in-picture state and the retry count, then stops the engine.
    virtual QCoro::Task<> stopPlayback();
    // An error retries by hand; a movie pauses or resumes; a live stream is started when nothing plays
    // and resumed when paused, never paused from here.
    QCoro::Task<> togglePlayPause();
    // Movies and episodes only; clamped to the known duration.
    QCoro::Task<> seek(std::chrono::microseconds position);
    QCoro::Task<> seekRelative(std::chrono::microseconds delta);
    QCoro::Task<> skipForward(std::chrono::microseconds step = kSkipStep);
    QCoro::Task<> skipBackward(std::chrono::microseconds step = kSkipStep);
    // Live only: through the filtered channels (else the playlist's), wrapping at both ends.
    QCoro::Task<> nextChannel();
    QCoro::Task<> previousChannel();
    // The engine's volume, then the stored preference (whose failure is ignored).
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> adjustVolumeBy(double delta);
    QCoro::Task<> toggleMute();
    QCoro::Task<> selectAudioTrack(MediaTrackInfo track);
    QCoro::Task<> selectSubtitleTrack(MediaTrackInfo track);
    // Drops the next-episode and retry countdowns and pauses a stream that plays or is about to.
    QCoro::Task<> pauseMainPlaybackForTrailer();
    // The playing channel's trimmed address after stopping playback; none, and playback untouched, without one.
    QCoro::Task<std::optional<QString>> stopAndExtractActiveStreamUrl();

    // --- Automatic retry. ---
    // Reopens the playing channel at once with a fresh count; nothing without a channel.
    QCoro::Task<> retryCurrentChannel();
    // The count stays; listeners are told either way.
    void cancelPendingRetry();
    void setAutoRetryEnabled(bool enabled);

    // --- Movies, series and continue watching. ---
    int continueWatchingRevision() const { return m_continueWatchingRevision; }
    const std::optional<ActiveVodPlaybackContext> &activeVodContext() const { return m_activeVodContext; }
    const VodItemPtr &selectedMovie() const { return m_selectedMovie; }
    const SeriesItemPtr &selectedSeries() const { return m_selectedSeries; }
    // Both commit the item being left, then open the dedicated player and play through selectChannel, at the
    // stored resume point when it is 5 s or more in. The item already playing only brings up the player,
    // unless `fromBeginning`, which also deletes its resume point. A failed commit or open reaches the caller.
    QCoro::Task<> selectMovie(VodItemPtr movie, bool fromBeginning = false, bool resumeIfAvailable = true);
    QCoro::Task<> selectEpisode(SeriesItemPtr series, SeriesEpisode episode, bool fromBeginning = false,
                                bool preserveViewMode = false, bool resumeIfAvailable = true);
    // Resume points of the active source whose items the loaded catalogue still has (all of them without a
    // catalogue of movies or series), newest first. One list object per revision and document.
    ContinueWatchingListPtr continueWatchingEntries() const;
    ContinueWatchingListPtr continueWatchingEpisodes() const;
    // The working map's entries, whether or not the catalogue has the item.
    std::optional<ContinueWatchingEntry> getMovieProgress(const QString &movieId) const;
    std::optional<ContinueWatchingEntry> getEpisodeProgress(const QString &seriesId, const QString &episodeId) const;
    std::optional<ContinueWatchingEntry> getLatestEpisodeProgressForSeries(const QString &seriesId) const;
    // Never fails: the activity write swallows its failures.
    QCoro::Task<> removeContinueWatching(QString contentKey);
    // Play the entry's item from the catalogue, else rebuilt from the entry; a provider address is rebuilt
    // from the active account. Failures are those of selectMovie and selectEpisode.
    QCoro::Task<> resumeContinueWatching(ContinueWatchingEntry entry);
    QCoro::Task<> playFromBeginningContinueWatching(ContinueWatchingEntry entry);

    // The episode after the playing one in its series' seasons; none without details of a provider series.
    std::optional<SeriesEpisode> nextEpisodeForActivePlayback() const;
    std::optional<QString> nextEpisodeDisplayLabelForActivePlayback() const;
    std::optional<QString> nextEpisodeThumbnailForActivePlayback() const;
    // During the last 30 s of an episode that has a next one, until dismissed or the countdown runs.
    virtual bool isUpNextPromptVisible() const;
    bool isNextEpisodeCountdownActive() const;
    // Whole seconds left, 8 down to 1; none while no countdown runs.
    const std::optional<std::chrono::microseconds> &nextEpisodeCountdown() const { return m_nextEpisodeCountdown; }
    bool isAdvancingToNextEpisode() const { return m_isAdvancingToNextEpisode; }
    void dismissUpNextPrompt();
    // Notifies only when a countdown was running.
    virtual void cancelNextEpisodeCountdown();
    // Plays the next episode from its beginning, once per episode advanced from; with an expected id, only
    // while that episode is the one playing. A failed selectEpisode reaches the caller.
    QCoro::Task<> playNextEpisode(std::optional<QString> expectedCurrentEpisodeId = std::nullopt);

    // --- Movie and series details. ---
    const std::optional<VodDetails> &selectedMovieDetails() const { return m_selectedMovieDetails; }
    bool isLoadingMovieDetails() const { return m_isLoadingMovieDetails; }
    const std::optional<QString> &movieDetailsError() const { return m_movieDetailsError; }
    const std::optional<SeriesDetails> &selectedSeriesDetails() const { return m_selectedSeriesDetails; }
    bool isLoadingSeriesDetails() const { return m_isLoadingSeriesDetails; }
    const std::optional<QString> &seriesDetailsError() const { return m_seriesDetailsError; }
    int selectedSeasonIndex() const { return m_selectedSeasonIndex; }
    // Each completes when the page shows its details or its error; provider failures become the error text.
    QCoro::Task<> openMovieDetails(VodItemPtr movie);
    QCoro::Task<> selectSeries(SeriesItemPtr series);
    // Fetch again, past the cache.
    QCoro::Task<> retryLoadMovieDetails();
    QCoro::Task<> retryLoadSeriesDetails();
    void closeSelectedMovie();
    void closeSelectedSeries();
    // An index out of range, or the one shown, does nothing.
    void selectSeasonIndex(int index);
    // The member's own photo, else (with cast photos on) one the lookup already found.
    std::optional<QString> resolveCastMemberPhotoUrl(const CastMember &member) const;

    // --- Programme guide. ---
    int tvGuideJumpToNowRevision() const { return m_tvGuideJumpToNowRevision; }
    bool isEpgDiagnosticsExpanded() const { return m_isEpgDiagnosticsExpanded; }
    const ChannelPtr &guideChannel() const { return m_guideChannel; }
    const ChannelEpgSchedulePtr &guideChannelSchedule() const { return m_guideChannelSchedule; }
    const std::optional<EpgProgram> &selectedProgram() const { return m_selectedProgram; }
    bool isLoadingEpg() const { return m_isLoadingEpg; }
    // Shows the best schedule at once and loads a newer one when needed; callers rarely await it.
    virtual QCoro::Task<> loadEpgForChannel(ChannelPtr channel, bool forceRefresh);
    // Memory only; never starts a load.
    virtual ChannelEpgSchedulePtr getCachedScheduleForChannel(const Channel &channel) const;
    // Cancels the visible-row requests and empties the queue; does not notify. A cancelled request may
    // finish inside the call.
    virtual void cancelAllVisibleEpgRequests();
    bool isShowingStaleEpg() const { return m_isShowingStaleEpg; }
    const std::optional<QString> &epgErrorMessage() const { return m_epgErrorMessage; }
    const OrderedMap<QString, SourceEpgCacheSnapshotPtr> &epgCacheBySource() const { return m_epgCacheBySource; }
    // The guide source of the active source, worked out again on every call: an XMLTV address wins over
    // the provider's guide.
    std::optional<QString> effectiveXmltvUrl() const;
    // The loaded playlist's detected guide address when a source would take it as its guide.
    std::optional<QString> acceptedDetectedXmltvUrl() const;
    virtual QString activeEpgSourceTypeLabel() const;
    std::optional<QString> sanitizedEffectiveXmltvLabel() const;
    virtual QString sanitizedActiveEpgSourceIdentifier() const;
    virtual std::optional<QString> activeProviderTimezone() const;
    // The guide grid's rows on screen, top first. Queues provider requests for the first 20 rows without a
    // fresh schedule, or loads a missing XMLTV feed through the guide channel.
    void updateTvGuideVisibleChannels(const ChannelList &channels);
    bool isChannelEpgLoading(const QString &channelId) const;

    // Guide days: local midnights, ascending, never empty (today alone while no programme is known). The
    // same list object comes back while the source's cache record, the shown schedule and the date stay.
    using TvGuideDateList = std::vector<Instant>;
    using TvGuideDateListPtr = std::shared_ptr<const TvGuideDateList>;
    TvGuideDateListPtr availableTvGuideDates() const;
    // The chosen day while it is available, else today when available, else the first day.
    Instant selectedTvGuideDate() const;
    bool canSelectPreviousTvGuideDate() const;
    bool canSelectNextTvGuideDate() const;
    // Takes the date's year, month and day; a day without programmes, or the day shown, does nothing.
    void selectTvGuideDate(const Instant &date);
    void selectPreviousTvGuideDate();
    void selectNextTvGuideDate();
    // Always raises tvGuideJumpToNowRevision and notifies, even when nothing else changed.
    void jumpTvGuideToNow();
    void selectTvGuideChannel(ChannelPtr channel);
    void selectGuideProgram(EpgProgram program);
    // Shows a cached schedule of the channel at once, else starts its load.
    void selectTvGuideChannelAndProgram(ChannelPtr channel, EpgProgram program);
    // Without a channel: the one playing live, else the guide channel, else the document's first.
    void openTvGuideForChannel(ChannelPtr channel = nullptr);
    // Switches to live TV; a channel already on (neither idle nor in error) keeps its stream, any other
    // is played through selectChannel, whose failures reach the caller.
    QCoro::Task<> watchChannelFromTvGuide(ChannelPtr channel);
    // A forced load of the selected guide channel, rest after a failed row request ignored.
    QCoro::Task<> refreshSelectedChannelEpg();
    // The guide channel, else the live channel playing; null while a movie or episode plays.
    ChannelPtr selectedGuideChannel() const;
    std::optional<EpgProgram> selectedGuideProgram() const;
    std::optional<EpgProgram> nowPlayingProgram() const;
    std::optional<EpgProgram> nextProgram() const;
    // The playing live channel's schedule from memory; null while a movie or episode plays.
    ChannelEpgSchedulePtr activeChannelSchedule() const;
    std::optional<EpgProgram> activeChannelNowPlayingProgram() const;
    std::optional<EpgProgram> activeChannelNextProgram() const;
    void toggleEpgDiagnostics();
    // Opens the panel; notifies only when it was closed.
    void setEpgDiagnosticsExpanded();

    // The XMLTV address of the active source, kept in its secret; blank or none clears it. Empties the
    // source's guide cache and reloads the selected guide channel from the feed: false when that ended with
    // an error message. A failed vault save reaches the caller before any guide state changes.
    QCoro::Task<bool> configureXmltvUrl(std::optional<QString> address);
    bool hasXmltvConfigured() const;
    // The cached feed's channels plus the playlist's tvg ids it lacks, by lower-cased name.
    std::vector<XmltvChannelDescriptor> availableXmltvChannels() const;
    // A copy.
    ManualEpgMappings manualEpgMappings() const { return m_manualEpgMappings; }
    // A blank id clears the mapping. Either drops the channel's cached schedule, saves the activity, and
    // reloads the selected guide channel or notifies.
    QCoro::Task<> setManualEpgChannelMapping(ChannelPtr channel, QString guideChannelId);
    // Without a mapping nothing happens.
    QCoro::Task<> clearManualEpgChannelMapping(ChannelPtr channel);

    // --- View modes: the flags only; the home screen moves the picture-in-picture window itself. ---
    bool isFullscreen() const { return m_isFullscreen; }
    bool isTheaterMode() const { return m_isTheaterMode; }
    bool isDesktopPipMode() const { return m_isDesktopPipMode; }
    bool isDedicatedPlaybackOpen() const { return m_isDedicatedPlaybackOpen; }
    const std::optional<ContentSection> &dedicatedPlaybackReturnSection() const {
        return m_dedicatedPlaybackReturnSection;
    }
    bool dedicatedPlaybackReturnsToHome() const { return m_dedicatedPlaybackReturnsToHome; }
    void setFullscreen(bool enabled);
    void toggleTheaterMode();
    // Turning it on turns fullscreen and theater off.
    void setDesktopPipMode(bool enabled);
    void restoreFromDesktopPip();
    // Shows the player of what is playing; does nothing, and does not notify, without an active channel.
    void returnToActivePlayback();
    // Leaves picture-in-picture and stops playback; a failed stop reaches the caller with the flags changed.
    QCoro::Task<> closeDesktopPip();
    // Back to where the dedicated player was opened from, playback going on; a failed progress commit
    // reaches the caller before any flag changes.
    QCoro::Task<> exitDedicatedPlayback();
    bool hasActivePlaybackForPip() const;
    // Left, top, right, bottom in logical pixels; null unless all four are saved and the size is positive.
    std::optional<QRectF> savedPipLogicalBounds() const;
    // Rounds and keeps the bounds in memory before writing; does not notify. Fails when the vault write
    // fails (the key/value copy is then not written).
    QCoro::Task<> savePipWindowBounds(QRectF bounds);
    QCoro::Task<> resetSavedPipWindowBounds();

    // --- Diagnostics. ---
    // The text a user hands to support: telemetry, guide diagnostics and the event log, with addresses,
    // tokens and registered credentials masked. Reads the clock once and changes nothing.
    QString buildRedactedDiagnosticsReport() const;

    // --- Companion. ---
    const CompanionDeviceState &companionState() const { return m_companionState; }
    const std::optional<CompanionPairingSession> &pairingSession() const { return m_pairingSession; }
    const std::optional<QString> &pairingSessionError() const { return m_pairingSessionError; }
    bool isGeneratingPairingSession() const { return m_isGeneratingPairingSession; }
    // Registers the device with the portal; `quiet` leaves the syncing flag alone. A running registration is
    // shared unless `forceRestart`. Portal failures end in the offline state; only a failure to load or create
    // the identity reaches the caller.
    QCoro::Task<> bootstrapCompanionDevice(bool quiet, bool forceRestart = false);
    // Ignored while one runs; ends with `pairingSession` or `pairingSessionError` set and never fails.
    QCoro::Task<> generateCompanionPairingSession(QString intent);
    // Saves the identity with the new address, then registers there. Fails when the identity cannot be
    // loaded or saved; an address of blanks and slashes does nothing.
    QCoro::Task<> updateCompanionPortalBaseUrl(QString portalBaseUrl);
    // One sync at a time: a newer call cancels the running import and runs after the earlier run. True when
    // this run reached the end of its reconciliation; false when superseded or offline. Fails only when waiting
    // for the start-up restore, a registration or the identity fails.
    virtual QCoro::Task<bool> reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch = false);

signals:
    void changed();
    // A refresh of the current source begins, before its first wait: what failed to load from the source may
    // be asked for again.
    void sourceRefreshStarted();

protected:
    // The test peer's way in; production passes ControllerDependencies::production.
    PlayerController(SafeLogger &logger, PlaybackEngine &engine, ControllerDependencies dependencies);

    // --- Start-up and preferences. ---
    // Ends silently at the first failure; notifies no listener, only the locale notifier may change.
    QCoro::Task<> _loadPreferences();
    // Steps of the preference load that read the key/value store; each throws to end the load.
    void _loadUserActivitiesFromPreferences();
    QCoro::Task<> _loadVolumeFromPreferences();
    void _loadLanguageAndServerFromPreferences();
    // Key/value writes: a failure goes on with the operation but is told (see saveFailure).
    void _writePreference(const std::function<void(KeyValueStore &)> &write);
    void _writePreferenceText(const QString &key, const QString &value);
    // The vault's preferences file (its failure reaches the caller), then the key/value copy.
    QCoro::Task<> _savePlaybackPreferences(PlaybackPreferences preferences);
    // updatePlaybackPreferences without the parental guard, for the PIN operations.
    QCoro::Task<> _applyPlaybackPreferences(PlaybackPreferences preferences);
    // activeSourceId, or "src_default_session" without an active source.
    QString _activeSourceKey() const;

    // --- Imports. ---
    // Cancels the details, cast-photo, guide and completion work (not playback) and begins the next import.
    std::shared_ptr<OperationToken> _beginImportOperation();
    struct ImportOutcome;
    void _setPlaylistLoading(ImportPhase phase, QString message);
    void _setPlaylistError(QString title, QString message, std::optional<QString> sourceName = std::nullopt);
    void _handleImportOrRefreshFailure(QString title, QString message, bool silentBackground,
                                       const ImportOutcome &outcome);
    virtual QCoro::Task<bool> _executeSourceDescriptor(ImportSourceDescriptor descriptor, bool openHomeOnSuccess,
                                                       bool silentBackground);
    void _clearPendingM3uFallback();
    // `options` as the address import got them, with the name trimmed; its guide address is not used.
    QCoro::Task<bool> _importAutoDetectedXtreamFromM3uUrl(QString url, ExtractedXtreamFromUrl extraction,
                                                          UrlImportOptions options);
    // The document's detected guide address, trimmed, when it is a valid http or https address; playlists
    // choose it, so a local path or "file:" address never becomes a source's guide.
    static std::optional<QString> _acceptedDetectedXmltvUrl(const PlaylistDocument &document);
    // One import from announcement to applied document; the entry points turn its end into their results.
    struct ImportCourse;
    QCoro::Task<ImportOutcome> _runImportCourse(ImportCourse course);
    // Clears the background-refresh flag of an import that ended early, unless a newer import owns it now.
    void _endBackgroundRefreshUnlessSuperseded(const std::shared_ptr<OperationToken> &token);
    bool _isSupersededByNewerImport(const std::shared_ptr<OperationToken> &token) const;
    // The M3U imports' result and error state for how their course ended.
    bool _playlistImportResult(const ImportOutcome &outcome, const QString &otherFailureTitle, bool silentBackground);
    // lastXtreamServerUrl (the host summary), lastXtreamUsername and lastXtreamStreamFormat.
    void _rememberLastXtreamAccount(const XtreamCredentials &credentials);
    // The caller's id, else the saved source's, else a new one.
    QString _importSourceId(const std::optional<QString> &given, const std::optional<QString> &saved) const;
    // The saved source and its guide address that a finished import records.
    std::pair<SavedSourceRecord, SavedSourceSecret>
    _importedSourceRecordAndSecret(const ImportCourse &course, const ImportSourceDescriptor &resolved,
                                   const PlaylistDocument &document) const;

    // --- Saved sources. ---
    // Makes the imported source the active saved one and writes it to the vault (secret, library cache,
    // index; or deletion and index when not remembered). Ends quietly when superseded; a vault failure
    // reaches the caller.
    QCoro::Task<> _recordAndPersistSource(PlaylistDocumentPtr document, ImportProgress onPhase,
                                          SavedSourceRecord record, SavedSourceSecret secret, bool silentBackground,
                                          std::shared_ptr<OperationToken> token);
    std::optional<Instant> _existingCreatedAt(const QString &sourceId) const;
    // Saved sources an import belongs to; portal-synced sources never match an address or account.
    std::optional<QString> _findExistingSourceIdForUrl(const QString &address) const;
    std::optional<QString> _findExistingSourceIdForFile(const QString &path) const;
    std::optional<QString> _findExistingSourceIdForXtream(const XtreamCredentials &credentials) const;
    // Without the path, address or credentials the kind needs, nothing changes.
    virtual void _hydrateActiveDescriptorFromRecordAndSecret(const SavedSourceRecord &record,
                                                             const SavedSourceSecret &secret);
    // Null without one; good until the list changes, so never held across a wait.
    const SavedSourceRecord *_savedSourceRecord(const QString &sourceId) const;
    // After a vault write of an import: true when the import is over, because it was superseded or its
    // source was removed meanwhile (whose files are then deleted again).
    QCoro::Task<bool> _isImportSaveOver(QString sourceId, std::shared_ptr<OperationToken> token);
    // Both details pages closed and both details caches emptied.
    void _closeDetailsAndEmptyTheirCaches();

    // --- Start-up restore and catalogue completion. ---
    // The account behind whatever is loaded, searched in a fixed order; stores nothing.
    virtual std::optional<XtreamCredentials> _resolveActiveServerXtreamCredentials() const;
    // The restore's steps; their failures reach _restoreRememberedSourcesOnLaunch, which logs them.
    QCoro::Task<> _restoreSelectedRememberedSource(bool networkAllowed);
    // Before the engine starts, whose library loads only once the window has drawn: reads the index and,
    // when a source will be restored, shows the restore as under way, so the first frame never offers a
    // fresh installation, and starts reading that source's library cache, so the slow read overlaps the
    // engine's start. The restore takes both over. An index that cannot be read announces nothing.
    QCoro::Task<> _announceLaunchRestore();
    // The announced restore ends without running (the engine failed to start).
    void _dropAnnouncedLaunchRestore();
    // The cache of `record`: the prefetched one when it is that source's, else read now. Either way the
    // prefetch is used up.
    QCoro::Task<PlaylistDocumentPtr> _takeLaunchLibraryCache(SavedSourceRecord record,
                                                             std::optional<SavedSourceSecret> secret);
    // Begins reading the guide cache of `sourceId` on a worker, unless it is held or already being read, so that
    // it reads beside the library cache; _storeGuideCache takes it. Another source's read is stopped.
    void _beginGuideCacheRead(const QString &sourceId);
    // Stops the guide cache read and forgets it; `unlessAwaited` leaves one that somebody waits for.
    void _dropGuideCacheRead(bool unlessAwaited = false);
    // The guide cache of `sourceId`: the one read ahead when it is that source's, else read now. Either way the
    // read is used up. Throws OperationCanceledException when the read is dropped meanwhile.
    QCoro::Task<SourceEpgCacheSnapshot> _takeGuideCache(QString sourceId);
    // Reads the guide cache of a "src_" id into the map unless it is held there; a read dropped meanwhile stores
    // nothing.
    QCoro::Task<> _storeGuideCache(QString sourceId);
    // After a restore or a switch found the source's files unreadable for `reason`, a cause the user can mend:
    // drops what reading them put in memory (unless it was held before), so the next read takes the files again,
    // and shows the reason in place of the library.
    void _holdUnreadableFilesFailure(const QString &sourceId, UnreadableFiles failure, bool activityWasHeld,
                                     bool activityWasStripped);
    // refreshCurrentSource without waiting for it.
    void _startRefreshInBackground(bool silentBackground);
    // The restore or the switch again, after one that could not read the remembered files; true when the library
    // shows.
    QCoro::Task<bool> _retryUnreadableRestore();

    // --- Applying a loaded playlist. ---
    // Shows the document, resets or keeps the navigation, recomputes every list and notifies once.
    void _applyLoadedPlaylist(PlaylistDocumentPtr document, bool openHome, bool preserveCachedFlag,
                              bool preserveNavigationState);
    static PlaylistDocumentPtr _mergePreservedSectionsOnPartialRefresh(const PlaylistDocumentPtr &fresh,
                                                                       const PlaylistDocumentPtr &previous);
    // After a load of the same source: a vanished selected category falls back to "__all__", the guide
    // channel follows its id.
    void _restoreNavigationAfterReload();
    // The document of a harness load; null when the load was superseded, or when it failed, which then
    // shows as the import error under `failureTitle`.
    QCoro::Task<PlaylistDocumentPtr> _awaitHarnessDocument(std::shared_ptr<OperationToken> token,
                                                           QCoro::Task<PlaylistDocumentPtr> loading,
                                                           QString failureTitle, bool redactFailure);

    // --- Catalogue sections and filters: the recomputes never notify. ---
    void _recomputeLiveCategoriesAndChannels();
    void _recomputeMovieCategoriesAndMovies();
    void _recomputeSeriesCategoriesAndSeries();
    void _recomputeFilteredChannelsOnly();
    void _recomputeFilteredTvGuideChannelsOnly();
    void _recomputeFilteredMoviesOnly();
    void _recomputeFilteredSeriesOnly();
    static QStringList _normalizedSearchTerms(QStringView text);
    void _pauseHiddenTvGuideActivity();
    bool _isParentalSessionRestricted() const;
    // The section's base list for the category and the restriction test while restricted; none when the
    // section shows nothing (no document, or a locked category while restricted).
    template <typename Item> struct SectionBase {
        std::shared_ptr<const std::vector<std::shared_ptr<const Item>>> items;
        std::function<bool(const Item &)> isRestricted;
    };
    template <typename Item>
    std::optional<SectionBase<Item>> _sectionBase(ContentSection section, const QString &categoryId) const;
    std::shared_ptr<const ChannelList> _filteredChannelList(ContentSection section, const QString &categoryId,
                                                            const QString &query) const;
    // Movies or series: a large list is sorted on a worker and shown when ready (`_awaitSortedList`); until
    // then the list holds the new selection, in the order it was shown when only the order changed.
    template <typename Item> void _recomputeSortedSection(bool onlyTheOrderChanged);
    template <typename Item>
    QCoro::Task<> _sortSectionInBackground(std::shared_ptr<OperationToken> token,
                                           typename CatalogueSectionSort<Item>::List base,
                                           typename CatalogueSectionSort<Item>::List selection, CatalogSortOrder order);
    // Awaited between a worker's sort and its application: a seam, so tests decide when a sort comes back.
    virtual QCoro::Task<> _awaitSortedList(ContentSection section, CatalogSortOrder order);

    // --- Movie and series details. ---
    void _closeSelectedMovieInternal();
    void _closeSelectedSeriesInternal();
    // Enriches the cast's photos when the preference allows; the previous enrichment ends either way.
    virtual void _startCastPhotoEnrichment(CastMemberList castMembers);
    // Both caches keep the entry used longest ago first. The regular inserts leave at most 60 entries; the
    // one without eviction serves background fills, and the next regular insert trims the cache back.
    void _putMovieDetailsCache(const QString &movieId, VodDetails details);
    void _putSeriesDetailsCache(const QString &seriesId, SeriesDetails details);
    void _putSeriesDetailsCacheWithoutEviction(const QString &seriesId, SeriesDetails details);
    // A playlist series' details: its episodes grouped into seasons.
    static SeriesDetails _buildM3uSeriesDetails(const SeriesItemPtr &series);
    // What a movie's catalogue entry can show without the provider.
    static VodDetails _buildMovieDetailsFromItem(const VodItemPtr &movie, bool withBackdrop);
    // The active server's account, else the pending import's.
    std::optional<XtreamCredentials> _detailsFetchCredentials() const;

    // --- Movie and episode playback. ---
    // Stores the playing item's position as its resume point, or removes the point of a finished item.
    // Counters and maps change before the first wait, so an overlapping commit sees them. Fails only when
    // the controller's own writes do.
    virtual QCoro::Task<> _commitActiveVodProgress(bool force, bool notify, bool playbackEnded);
    // The common course of selectMovie and selectEpisode; `next` holds the item, the rest is filled here.
    QCoro::Task<> _playVodItem(ActiveVodPlaybackContext next, bool fromBeginning, bool changeView,
                               bool resumeIfAvailable);
    // The view change of playing a movie or episode: the dedicated player, returning to `section`.
    void _openDedicatedPlaybackFor(ContentSection section);
    // Fills the series-details cache for the next-episode logic; never fails, never cancelled.
    QCoro::Task<> _ensureSeriesDetailsLoadedInBackground(SeriesItemPtr series);
    // A committed entry into the working map of the active source, else into the stored activity of the
    // source the playback began in; `write` also writes that activity.
    QCoro::Task<> _storeCommittedEntry(QString sourceId, ContinueWatchingEntry entry, bool write);
    // Removes and writes; true when there was an entry.
    QCoro::Task<bool> _removeFinishedEntry(QString sourceId, QString contentKey);
    QCoro::Task<> _replayContinueWatching(ContinueWatchingEntry entry, bool fromBeginning);
    // The entry's own address, else one rebuilt from the active or pending account; blank without an
    // account, and for a source whose stored addresses could not be restored.
    QString _resolveContinueWatchingStreamUrl(const ContinueWatchingEntry &entry) const;
    // Details for the next-episode logic: the cache, the open series page, or built for a playlist series.
    std::optional<SeriesDetails> _seriesDetailsForNextEpisode(const SeriesItemPtr &series) const;
    std::optional<SeriesEpisode> _nextEpisodeAfter(const SeriesItemPtr &series, const SeriesEpisode &episode) const;
    void _onNextEpisodeCountdownTick(const QString &seriesId, const QString &episodeId, int64_t playbackCounter);
    // Started without waiting; a failure is logged.
    void _startDetached(QCoro::Task<> task, const QString &failureContext);

    // --- Programme guide. ---
    // Drops the guide state of the shown document without notifying; guide caches and mappings stay.
    void _resetEpgStateInternal();
    // The guide channel's load, started without waiting.
    void _startLoadEpgForChannel(ChannelPtr channel);
    // Drops the stored schedule of the channel from the source's cache and, when shown, from the guide;
    // neither saves nor notifies.
    void _invalidateCachedChannelSchedule(const QString &channelId);
    // What a set or cleared manual mapping does after the table changed.
    QCoro::Task<> _applyManualEpgMappingChange(ChannelPtr channel);

    // --- Parental control. ---
    // `parentalPin` holds a verifier: no other reading of the field counts as a configured PIN.
    bool _hasParentalPinVerifier() const;
    ParentalRestrictionRule _parentalRule() const;
    // Active and locked, and `preferences` would change the enabled flag, the PIN or adult blocking.
    bool _refusesParentalPreferenceChange(const PlaybackPreferences &preferences) const;
    // Locks the session, applies the preferences unguarded, recomputes and notifies.
    QCoro::Task<> _switchParentalControl(PlaybackPreferences preferences);
    static constexpr std::chrono::seconds kProviderScheduleTtl{1800};
    static constexpr std::chrono::seconds kXmltvScheduleTtl{7200};
    static constexpr std::size_t kMaxVisibleEpgRows = 20;
    static constexpr std::size_t kMaxVisibleEpgRequests = 3;
    static constexpr std::chrono::seconds kVisibleEpgFailureRest{60};
    static constexpr std::chrono::seconds kEpgProgressTickInterval{30};

    // Which channel a provider guide request asks for, and what the schedule records about the match.
    struct ProviderGuideRequest {
        ChannelPtr requestChannel;
        std::optional<QString> matchedEpgChannelId;
        EpgMatchMethod matchMethod = EpgMatchMethod::xtreamStreamId;
    };

    bool _providerGuideApplies() const;
    ProviderGuideRequest _providerGuideRequestFor(const ChannelPtr &channel) const;
    ChannelEpgSchedulePtr _buildProviderSchedule(const Channel &channel, const QString &sourceKey,
                                                 const ProviderGuideRequest &request, EpgProgramListPtr programs) const;
    // The schedule of a channel in a cached feed, also when nothing matched.
    ChannelEpgSchedulePtr _buildXmltvSchedule(const Channel &channel, const QString &sourceKey,
                                              const SourceEpgCacheSnapshot &record,
                                              const std::optional<QString> &matchedEpgChannelId,
                                              EpgMatchMethod matchMethod) const;
    ChannelEpgSchedulePtr _buildNoGuideSourceSchedule(const Channel &channel, const QString &sourceKey) const;
    // The match of a channel in a cached feed, remembered while the feed, the channel's tvg id and its
    // mapping stay the same: a tvg id the feed lacks costs a scan of the whole feed.
    XmltvChannelMatchResult _matchChannelInCachedFeed(const SourceEpgCacheSnapshot &record,
                                                      const Channel &channel) const;
    // Stores a new record of the source with the schedule put under its channel; returns that record.
    SourceEpgCacheSnapshotPtr _putScheduleInEpgCache(const QString &sourceKey, ChannelEpgSchedulePtr schedule);
    // The programme on air at `now`, else the first one, else none.
    static std::optional<EpgProgram> _programOnAirOrFirst(const ChannelEpgSchedule &schedule, const Instant &now);
    // Shows a schedule that a load of the guide channel brought, clearing the load's flags, and notifies.
    void _showLoadedGuideSchedule(ChannelEpgSchedulePtr schedule);
    // Failures reach loadEpgForChannel.
    QCoro::Task<> _loadChannelScheduleFromXtream(ChannelPtr channel, QString channelId, QString sourceKey,
                                                 std::shared_ptr<OperationToken> token);
    QCoro::Task<> _loadChannelScheduleFromXmltv(ChannelPtr channel, bool forceRefresh, QString channelId,
                                                QString sourceKey, std::shared_ptr<OperationToken> token,
                                                QString xmltvUrl);
    static QString _formatEpgErrorMessage(const std::exception &failure);
    // Saves remembered sources only; never fails.
    QCoro::Task<> _persistEpgCacheForSource(SourceEpgCacheSnapshotPtr snapshot);
    void _persistEpgCacheInBackground(SourceEpgCacheSnapshotPtr snapshot);
    void _ensureEpgProgressTicker();
    void _pumpVisibleEpgQueue();
    QCoro::Task<> _fetchVisibleChannelEpgFromXtream(ChannelPtr channel, QString sourceKey,
                                                    std::shared_ptr<OperationToken> token);

    // --- Favourites, recent channels and user activity. ---
    SourceUserActivity _snapshotCurrentUserActivity(const QString &sourceId) const;
    // Replaces the working collections; recomputes, persists and notifies nothing.
    void _applyUserActivitySnapshot(const SourceUserActivity &activity);
    // A live channel just selected goes first in the recent list (at most 30, no duplicates) and is
    // persisted without waiting; the caller notifies.
    virtual void _recordRecentLiveChannel(const Channel &channel);
    // Refreshes the active source's map entry from the working state (or takes the target's entry) and
    // writes it. Never fails.
    QCoro::Task<> _persistActiveUserActivity(std::optional<QString> targetSourceId = std::nullopt);
    void _startPersistActiveUserActivity();
    // The vault file of a remembered saved source, then the two key/value keys. Never fails.
    QCoro::Task<> _writeUserActivityToStorage(SourceUserActivity activity);
    // Makes the source's map entry, else its vault file, the working state, and loads its guide cache once; with
    // `guideBesideLibrary` the guide cache is only begun, for the caller to store with _storeGuideCache once it has
    // read the library cache as well. An id the vault refuses raises ArgumentError.
    virtual QCoro::Task<> _loadAndActivateUserActivityForSource(QString sourceId, bool guideBesideLibrary = false);
    // A "src_" id with a saved record kept on the device: only those have an activity file.
    bool _keepsUserActivityFile(const QString &sourceId) const;
    // The key/value copy leaves out stream addresses and headers; for a source read from it, they come back
    // from its activity file, once, into its map entry. Returns the file's resume points.
    QCoro::Task<ContinueWatchingMap> _restoreStrippedStreamDetails(QString sourceId);
    // Whether a source's resume points lost their addresses for good.
    virtual bool _hasStrippedStreamDetails(const QString &sourceId) const;

    // --- Saves that failed. `what` is the source id of an activity file, or kKeyValueSaves. ---
    static constexpr const char *kKeyValueSaves = "key/value preferences";
    void _noteSaveFailed(const QString &what, const QString &cause);
    void _noteSaveLanded(const QString &what);
    // Starts the activity saves of every source whose last one failed, besides `except`.
    void _startSavingFailedActivitiesAgain(const std::optional<QString> &except = std::nullopt);
    // The end leaves the playing item as any other leaving does: its position committed, then the stream stopped.
    QCoro::Task<> _leavePlaybackForTheEnd();
    // What the end of the process still waits for: the files of the saves under way and the changes that have yet
    // to make theirs.
    QStringList _unfinishedSaves() const;

    // --- Live playback. ---
    // Opening, buffering, playing or paused: a channel chosen again while its stream is on keeps that stream.
    static bool _isStreamOn(PlaybackStatus status);
    void _onEngineSnapshot(const PlaybackSnapshot &snapshot);
    void _syncPlaybackNotifier();
    // The movie or episode side of the intake: position, duration and the commits a status change asks for.
    void _takeInVodProgress(PlaybackStatus previousStatus);
    // The retry side of the intake: a stream that really plays resets the count, a new error is judged.
    void _takeInRetryState(PlaybackStatus previousStatus);
    // Started without waiting; a failure is logged.
    void _commitActiveVodProgressInBackground(bool force, bool playbackEnded);
    // The live channel to start when nothing plays: the last one, the guide's, the first filtered, the
    // playlist's first; null when there is none.
    ChannelPtr _channelToStartWhenIdle() const;
    // Live only: the channel after (or before) the playing one in the filtered channels, else the playlist's.
    QCoro::Task<> _selectNeighbourChannel(bool forward);
    // When an episode plays to its end: starts the next-episode countdown if one follows and auto-play is on.
    virtual void _startNextEpisodeCountdownIfEligible();

    // --- Automatic retry. ---
    void _evaluateAutomaticRetry(const PlaybackError &error, ChannelPtr channel);
    // Ends the countdown; refreshes the playback notifier when there was one, never the listeners.
    void _cancelRetryTimer();
    void _onRetryCountdownTick();
    // A reopen of `channel` keeping the playback token: from the beginning, live unless a movie is active.
    PlaybackRequest _retryRequest(ChannelPtr channel) const;

    // --- Preferred tracks. ---
    // Runs right after the current event, and only while the playback token is the one it was queued under.
    void _queueTrackSelection(MediaTrackInfo track, bool audio);
    // Whether the next open asks the player to show no subtitle from the first frame.
    bool _opensWithSubtitlesOff() const;

    // --- View modes. ---
    // The common part of returning to the player; false when nothing plays, then nothing changed.
    bool _showPlayerOfActivePlayback();

    // --- Companion. ---
    // One registration; it drops its result once a newer one has started.
    QCoro::Task<> _bootstrapCompanionDeviceInternal(int64_t generation, bool quiet);
    // Not registered, not syncing, the failure's message as the sync error; notifies.
    void _applyCompanionOfflineFallback(const CompanionDeviceIdentity &identity, std::exception_ptr failure);
    // The identity in use, else the stored one (loaded and kept); fails when none can be loaded or created.
    QCoro::Task<CompanionDeviceIdentity> _companionIdentityOrLoad();
    // The registration still running, else null.
    std::shared_ptr<const async::SharedTask<void>> _runningCompanionRegistration() const;
    int64_t _cloudSourceCount() const;
    QCoro::Task<bool> _reloadCompanionAndPlaylistsInternal(int64_t generation, bool skipUnchangedProviderRefetch);
    // The run's steps between its opening and its closing step.
    QCoro::Task<bool> _runCompanionSync(int64_t generation, bool skipUnchangedProviderRefetch);
    struct CloudImportTally;
    // Makes the saved sources agree with the reply and counts its imports; none once the run is superseded.
    QCoro::Task<std::optional<CloudImportTally>>
    _reconcileCloudPlaylists(int64_t generation, CompanionSyncResponse reply, bool skipUnchangedProviderRefetch);
    enum class CloudPlaylistOutcome { superseded, passedOver, unchanged, imported, failed };
    // Stores one delivered playlist's source and imports it unless unchanged.
    QCoro::Task<CloudPlaylistOutcome> _applyCloudPlaylist(int64_t generation, CloudSyncedPlaylist playlist,
                                                          bool skipUnchangedProviderRefetch);
    // Removes each source in order; false once the run is superseded.
    QCoro::Task<bool> _removeCloudSources(int64_t generation, QStringList sourceIds);
    QCoro::Task<> _upsertCloudSourceMetadataAndSecret(SavedSourceRecord record, SavedSourceSecret secret);
    // No source, no catalogue, playback stopped; false once the run is superseded.
    QCoro::Task<bool> _emptyWorkspaceAfterCloudSync(int64_t generation);
    // Once playback has stopped (here and when the shown source is removed): nothing plays or shows, no source
    // is active. Notifies no listener.
    void _clearStoppedPlaybackAndShownSource();
    bool _isCompanionReloadCurrent(int64_t generation) const { return generation == m_companionReloadGeneration; }

    // --- Steps tests observe. ---
    virtual void _recomputeAllSections();
    virtual void _invalidateContinueWatchingCache();
    virtual void _applyPreferencesToActiveTracks(bool forceAudio, bool forceSubtitle);
    virtual void _triggerCastPhotoEnrichmentForActiveDetails();
    // Never fails: the restore logs its own failures.
    virtual QCoro::Task<> _restoreRememberedSourcesOnLaunch(bool networkAllowed);
    virtual QCoro::Task<> _loadLocalCompanionIdentityOnLaunch();

    // ===== State =====

    // Services: received or created once, never replaced.
    SafeLogger &m_logger;
    PlaybackEngine &m_engine;
    std::shared_ptr<PlaylistLoading> m_playlistLoader;
    std::shared_ptr<SourceVault> m_vault;
    std::shared_ptr<PlaylistParsing> m_m3uParser;
    const RetryPolicy m_retryPolicy{};
    std::shared_ptr<CompanionIdentityStore> m_companionIdentityVault;
    std::shared_ptr<CompanionPortal> m_companionPortalClient;
    std::shared_ptr<XtreamService> m_xtreamClient;
    std::shared_ptr<XmltvFeedLoading> m_xmltvLoader;
    std::shared_ptr<CastPhotoEnrichment> m_castPhotoEnricher;
    BuiltInSampleSettings m_sampleSettings;
    std::shared_ptr<KeyValueStore> m_keyValueStore;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<PlaybackTimerSource> m_timers;
    PlatformLocales m_platformLocales;

    // Operation trackers: beginning one cancels the previous operation of its concern.
    LatestOperationTracker m_importTracker;
    LatestOperationTracker m_movieDetailsTracker;
    LatestOperationTracker m_seriesDetailsTracker;
    LatestOperationTracker m_castPhotoTracker;
    LatestOperationTracker m_playbackTracker;
    LatestOperationTracker m_channelEpgTracker;
    LatestOperationTracker m_catalogSyncTracker;

    // Timers, null while not running.
    std::unique_ptr<PlaybackTimer> m_retryTimer;
    std::unique_ptr<PlaybackTimer> m_nextEpisodeCountdownTimer;
    std::unique_ptr<PlaybackTimer> m_epgProgressTicker;

    // Observables.
    PlaybackNotifier m_playbackNotifier{PlaybackSnapshot()};
    LocaleNotifier m_localeNotifier;

    // Start-up and preferences.
    PlaybackPreferences m_playbackPreferences;
    std::optional<QString> m_uiLanguageCode;
    bool m_isDiagnosticsEnabled = false;
    std::shared_ptr<const async::SharedTask<void>> m_pendingLaunchRestore;
    // The source id and cache read ahead of the restore; none once taken.
    std::optional<async::SharedTask<std::pair<QString, PlaylistDocumentPtr>>> m_launchLibraryCachePrefetch;
    // The guide cache being read, ahead of a restore or a switch beside the library cache, or for the one who
    // waits for it; none once read. Dropped, and its read stopped, when another import operation begins or another
    // source's guide is begun, so a superseded read does not hold a second guide in memory.
    struct GuideCacheReadAhead {
        QString sourceId;
        async::SharedTask<SourceEpgCacheSnapshot> read;
        std::stop_source stop;
        bool awaited = false;
    };
    std::optional<GuideCacheReadAhead> m_guideCacheReadAhead;
    // The import operation of the restore announced at start-up, until the restore takes it over.
    std::shared_ptr<OperationToken> m_announcedRestoreToken;

    // Imports, saved sources, restore and catalogue completion.
    PlaylistDocumentPtr m_playlist;
    ImportPhase m_importPhase = ImportPhase::idle;
    bool m_isPlaylistLoading = false;
    std::optional<QString> m_playlistLoadingMessage;
    std::optional<QString> m_playlistErrorTitle;
    std::optional<QString> m_playlistErrorMessage;
    std::optional<QString> m_playlistErrorSourceName;
    bool m_isSyncingCatalogFromServer = false;
    std::optional<QString> m_catalogSyncMessage;
    std::optional<ImportSourceDescriptor> m_activeSourceDescriptor;
    std::optional<ImportSourceDescriptor> m_pendingSourceDescriptor;
    std::optional<XtreamCredentials> m_activeXtreamCredentials;
    std::vector<SavedSourceRecord> m_savedSourceRecords;
    OrderedMap<QString, SavedSourceSecret> m_secretsBySource;
    OrderedMap<QString, PlaylistDocumentPtr> m_documentsBySource;
    std::optional<QString> m_activeSourceId;
    std::optional<QString> m_loadedSourceId;
    bool m_isShowingCachedLibrary = false;
    bool m_isRestoringSource = false;
    std::optional<UnreadableFiles> m_restoreFailure;
    bool m_isBackgroundRefreshing = false;
    std::optional<QString> m_backgroundRefreshError;
    std::optional<QString> m_pendingM3uFallbackUrl;
    std::optional<QString> m_pendingM3uFallbackSourceId;
    std::optional<QString> m_lastXtreamServerUrl;
    std::optional<QString> m_lastXtreamUsername;
    XtreamStreamFormat m_lastXtreamStreamFormat = XtreamStreamFormat::mpegTs;

    // Catalogue sections and filters.
    ContentSection m_selectedSection = ContentSection::liveTv;
    bool m_isHomeOpen = true;
    QString m_selectedLiveCategoryId = QStringLiteral("__all__");
    QString m_selectedMovieCategoryId = QStringLiteral("__all__");
    QString m_selectedSeriesCategoryId = QStringLiteral("__all__");
    QString m_selectedTvGuideCategoryId = QStringLiteral("__all__");
    QString m_liveSearchQuery;
    QString m_movieSearchQuery;
    QString m_seriesSearchQuery;
    QString m_tvGuideSearchQuery;
    CatalogSortOrder m_movieSortOrder = CatalogSortOrder::sourceOrder;
    CatalogSortOrder m_seriesSortOrder = CatalogSortOrder::sourceOrder;
    PlaylistCategoryListPtr m_liveCategories = std::make_shared<const PlaylistCategoryList>();
    PlaylistCategoryListPtr m_movieCategories = std::make_shared<const PlaylistCategoryList>();
    PlaylistCategoryListPtr m_seriesCategories = std::make_shared<const PlaylistCategoryList>();
    ChannelListPtr m_filteredChannels = std::make_shared<const ChannelList>();
    ChannelListPtr m_filteredTvGuideChannels = std::make_shared<const ChannelList>();
    VodItemListPtr m_filteredMovies = std::make_shared<const VodItemList>();
    SeriesItemListPtr m_filteredSeries = std::make_shared<const SeriesItemList>();
    CatalogueSectionSort<VodItem> m_movieSort;
    CatalogueSectionSort<SeriesItem> m_seriesSort;

    // Parental control.
    bool m_isParentalSessionUnlocked = false;
    // The last PIN field tested for a verifier, since the filters ask once per item.
    mutable QString m_verifierMemoText;
    mutable bool m_verifierMemoHolds = false;

    // Favourites, recent channels and user activity: the working state of the active source.
    IdSet m_favoriteChannelIds;
    IdSet m_favoriteMovieIds;
    IdSet m_favoriteSeriesIds;
    QStringList m_recentChannelIds;
    ContinueWatchingMap m_continueWatchingByKey;
    ManualEpgMappings m_manualEpgMappings;
    IdSet m_lockedCategoryKeys;
    OrderedMap<QString, SourceUserActivity> m_userActivityBySource;
    int m_userActivityRevision = 0;
    // Sources whose map entry came from the key/value copy without stream addresses and headers and has not
    // yet taken them back from its activity file.
    IdSet m_sourcesWithStrippedStreamDetails;
    // Activity writes under way, from the call until the key/value copy is written.
    async::PendingCount m_activityWrites;
    // Operations that save after a wait of their own (the engine's reply, a load), from their call until their saves
    // are asked for; each ticket names what the user changed.
    async::PendingCount m_changesUnderWay;
    // Raised by each failed save: the end makes again what failed while it waited.
    int m_saveFailuresNoted = 0;
    // What failed to save and has not been saved since; what the user was told.
    IdSet m_failingSaves;
    std::optional<QString> m_saveFailure;

    // Live playback, automatic retry and preferred tracks.
    PlaybackSnapshot m_currentSnapshot;
    PlaybackSnapshotStream::Subscription m_engineSubscription;
    ChannelPtr m_lastLiveChannel;
    bool m_autoRetryEnabled = true;
    int64_t m_retryAttempt = 0;
    std::optional<std::chrono::microseconds> m_pendingRetryDelay;
    int64_t m_trackPreferencesToken = -1;
    bool m_audioPreferenceApplied = false;
    bool m_subtitlePreferenceApplied = false;
    ChannelPtr m_retryChannel;   // the channel the running countdown reopens
    int64_t m_retryTokenId = -1; // the playback token it was scheduled under

    // Movie and series details.
    VodItemPtr m_selectedMovie;
    std::optional<VodDetails> m_selectedMovieDetails;
    bool m_isLoadingMovieDetails = false;
    std::optional<QString> m_movieDetailsError;
    OrderedMap<QString, VodDetails> m_movieDetailsCache;
    SeriesItemPtr m_selectedSeries;
    std::optional<SeriesDetails> m_selectedSeriesDetails;
    bool m_isLoadingSeriesDetails = false;
    std::optional<QString> m_seriesDetailsError;
    int m_selectedSeasonIndex = 0;
    OrderedMap<QString, SeriesDetails> m_seriesDetailsCache;

    // Movie and episode playback, continue watching and the next episode.
    std::optional<ActiveVodPlaybackContext> m_activeVodContext;
    int m_continueWatchingRevision = 0;
    // Memos of the continue-watching queries, null when dropped; the latest-episode map ignores the document.
    mutable ContinueWatchingListPtr m_cachedContinueWatchingEntries;
    mutable ContinueWatchingListPtr m_cachedContinueWatchingEpisodes;
    mutable std::shared_ptr<const ContinueWatchingMap> m_cachedLatestEpisodeBySeries;
    mutable int m_cachedContinueWatchingRevision = -1;
    mutable PlaylistDocumentPtr m_cachedContinueWatchingDocument;
    std::optional<std::chrono::microseconds> m_nextEpisodeCountdown;
    bool m_isAdvancingToNextEpisode = false;
    std::optional<QString> m_lastAdvancedFromEpisodeId;

    // Programme guide: schedules, the visible-row queue, dates and the XMLTV source.
    ChannelPtr m_guideChannel;
    ChannelEpgSchedulePtr m_guideChannelSchedule;
    std::optional<EpgProgram> m_selectedProgram;
    bool m_isLoadingEpg = false;
    bool m_isShowingStaleEpg = false;
    std::optional<QString> m_epgErrorMessage;
    OrderedMap<QString, SourceEpgCacheSnapshotPtr> m_epgCacheBySource;
    ChannelList m_visibleEpgQueue;
    OrderedMap<QString, std::shared_ptr<OperationToken>> m_visibleEpgInFlight;
    OrderedMap<QString, Instant> m_visibleEpgFailureAt;
    int64_t m_visibleEpgTokenCounter = 0;
    bool m_isPumpingVisibleEpgQueue = false;
    struct XmltvMatchMemo {
        struct Entry {
            std::optional<QString> tvgId;
            std::optional<QString> mapping;
            XmltvChannelMatchResult match;
        };
        // Weak: a replaced feed is freed, not kept for the memo.
        std::weak_ptr<const XmltvChannelMap> channels;
        std::weak_ptr<const EpgProgramsByChannelId> programs;
        OrderedMap<QString, Entry> byChannelId;
    };
    mutable XmltvMatchMemo m_xmltvMatchMemo;
    std::optional<Instant> m_chosenTvGuideDate; // a local midnight
    int m_tvGuideJumpToNowRevision = 0;
    bool m_isEpgDiagnosticsExpanded = false;
    struct TvGuideDatesMemo {
        SourceEpgCacheSnapshotPtr cache;
        ChannelEpgSchedulePtr schedule;
        int64_t todayKey = 0;
        TvGuideDateListPtr dates;
    };
    mutable std::optional<TvGuideDatesMemo> m_tvGuideDatesMemo;

    // Companion registration, pairing and cloud-playlist sync.
    std::optional<CompanionDeviceIdentity> m_companionIdentity;
    std::optional<QString> m_companionRegisteredBaseUrl;
    std::shared_ptr<const async::SharedTask<void>> m_companionBootstrapFuture;
    int64_t m_companionBootstrapGeneration = 0;
    bool m_isCompanionReloadRunning = false;
    CompanionDeviceState m_companionState = CompanionDeviceState::placeholder();
    std::optional<CompanionPairingSession> m_pairingSession;
    bool m_isGeneratingPairingSession = false;
    std::optional<QString> m_pairingSessionError;
    int64_t m_companionReloadGeneration = 0;
    std::shared_ptr<const async::SharedTask<bool>> m_companionReloadFuture;

    // View modes.
    bool m_isFullscreen = false;
    bool m_isTheaterMode = false;
    bool m_isDesktopPipMode = false;
    bool m_isDedicatedPlaybackOpen = false;
    std::optional<ContentSection> m_dedicatedPlaybackReturnSection;
    bool m_dedicatedPlaybackReturnsToHome = false;

    // Dropped with the controller, so a continuation that resumes later can tell.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
