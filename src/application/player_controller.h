#pragma once

#include "application/active_vod_playback_context.h"
#include "application/controller_dependencies.h"
#include "application/import_source_descriptor.h"
#include "application/locale_notifier.h"
#include "application/playback_notifier.h"
#include "core/async/operation_token.h"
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
#include "domain/models/vod_details.h"
#include "domain/models/xtream_credentials.h"
#include "domain/models/xtream_stream_format.h"
#include "domain/playback/playback_engine.h"
#include "infrastructure/playback/retry_policy.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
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
// Internal operations, seams and state are protected so that the test peer can reach them; the seams are
// virtual stand-ins of concerns built elsewhere.
class PlayerController : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kLogTag = "PlayerController";
    // The source key while no saved source is active.
    static QString defaultSessionSourceId() { return QStringLiteral("src_default_session"); }
    static constexpr std::chrono::milliseconds kOpenTimeout{18000};

    // Does no input or output and never fails; `initialize` runs the start-up afterwards. All four
    // arguments must outlive the controller.
    PlayerController(SafeLogger &logger, PlaybackEngine &engine, const PlaylistLoader &playlistLoader,
                     SourceVaultStorage &vault);
    ~PlayerController() override;

    // --- Services handed out: the engine's video output and the logger's entries. ---
    SafeLogger &logger() const { return m_logger; }
    PlaybackEngine &engine() const { return m_engine; }

    // --- Observables. ---
    const PlaybackNotifier &playbackNotifier() const { return m_playbackNotifier; }
    const LocaleNotifier &localeNotifier() const { return m_localeNotifier; }

    // --- Start-up and preferences. ---
    // Loads the preferences, prepares the engine, awaits the start-up restore, loads the companion identity
    // and, with `restoreAndSync`, starts the companion sync without awaiting it. Engine failures end it.
    QCoro::Task<> initialize(bool restoreAndSync);
    // Notifies and writes the vault file and the key/value copy even when nothing changed; fails when the
    // vault write fails (the key/value copy is then not written).
    QCoro::Task<> updatePlaybackPreferences(PlaybackPreferences preferences);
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
    bool isRestoringSource() const { return m_isRestoringSource; }
    const std::optional<QString> &activeSourceId() const { return m_activeSourceId; }
    const std::optional<QString> &loadedSourceId() const { return m_loadedSourceId; }
    bool isShowingCachedLibrary() const { return m_isShowingCachedLibrary; }
    bool isSyncingCatalogFromServer() const { return m_isSyncingCatalogFromServer; }
    const std::optional<QString> &lastXtreamServerUrl() const { return m_lastXtreamServerUrl; }
    // Stand-ins until saved sources land: the record of the active id; the secret of a source.
    virtual std::optional<SavedSourceRecord> activeSourceRecord() const;
    virtual QCoro::Task<std::optional<SavedSourceSecret>> getSourceSecretForEditing(QString sourceId);

    // --- Start-up restore, refresh and catalogue completion. ---
    const std::optional<QString> &catalogSyncMessage() const { return m_catalogSyncMessage; }
    // A source is active and no foreground import is loading.
    bool canRefresh() const;
    // Runs the active (else the pending) source's import again; false when there is nothing to run.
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

    // --- Parental control (stand-ins until parental control lands: never active, nothing locked). ---
    virtual bool isParentalControlActive() const;
    virtual bool isCategoryLockedById(ContentSection section, const QString &categoryId) const;
    virtual bool isChannelRestricted(const Channel &channel) const;
    virtual bool isMovieRestricted(const VodItem &movie) const;
    virtual bool isSeriesRestricted(const SeriesItem &series) const;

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

    // --- Live playback. ---
    const PlaybackSnapshot &currentSnapshot() const { return m_currentSnapshot; }
    // The current snapshot with the controller's retry state filled in (attempt, maximum 3, pending delay).
    PlaybackSnapshot playback() const;
    bool autoRetryEnabled() const { return m_autoRetryEnabled; }
    const ChannelPtr &lastLiveChannel() const { return m_lastLiveChannel; }

    // --- Movies, series and continue watching. ---
    int continueWatchingRevision() const { return m_continueWatchingRevision; }
    const std::optional<ActiveVodPlaybackContext> &activeVodContext() const { return m_activeVodContext; }
    const VodItemPtr &selectedMovie() const { return m_selectedMovie; }
    const SeriesItemPtr &selectedSeries() const { return m_selectedSeries; }
    virtual void cancelNextEpisodeCountdown();
    virtual bool isUpNextPromptVisible() const;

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
    virtual void cancelAllVisibleEpgRequests();

    // --- View modes. ---
    bool isTheaterMode() const { return m_isTheaterMode; }
    bool isDedicatedPlaybackOpen() const { return m_isDedicatedPlaybackOpen; }

    // --- Companion. ---
    const CompanionDeviceState &companionState() const { return m_companionState; }
    // True when the run changed the cloud sources.
    virtual QCoro::Task<bool> reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch);

signals:
    void changed();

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
    // Key/value writes whose failure the operation ignores.
    void _writePreferenceIgnoringFailure(const QString &key, const QString &value);
    // The vault's preferences file (its failure reaches the caller), then the key/value copy.
    QCoro::Task<> _savePlaybackPreferences(PlaybackPreferences preferences);
    // activeSourceId, or "src_default_session" without an active source.
    QString _activeSourceKey() const;

    // --- Imports. ---
    // Cancels the details, cast-photo, guide and completion work (not playback) and begins the next import.
    std::shared_ptr<OperationToken> _beginImportOperation();
    void _setPlaylistLoading(ImportPhase phase, QString message);
    void _setPlaylistError(QString title, QString message);
    // Stand-ins until imports and saved sources land: run a descriptor's import again; make a saved source's
    // record and secret the active descriptor.
    virtual QCoro::Task<bool> _executeSourceDescriptor(ImportSourceDescriptor descriptor, bool openHomeOnSuccess,
                                                       bool silentBackground);
    virtual void _hydrateActiveDescriptorFromRecordAndSecret(const SavedSourceRecord &record,
                                                             const SavedSourceSecret &secret);

    // --- Start-up restore and catalogue completion. ---
    // The account behind whatever is loaded, searched in a fixed order; stores nothing.
    std::optional<XtreamCredentials> _resolveActiveServerXtreamCredentials() const;
    // The restore's steps; their failures reach _restoreRememberedSourcesOnLaunch, which logs them.
    QCoro::Task<> _restoreSelectedRememberedSource(bool networkAllowed);
    // refreshCurrentSource without waiting for it.
    void _startRefreshInBackground(bool silentBackground);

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
    template <typename Item>
    std::shared_ptr<const std::vector<std::shared_ptr<const Item>>>
    _filteredSectionList(ContentSection section, const QString &categoryId, const QString &query,
                         CatalogSortOrder order) const;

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
    virtual QCoro::Task<> _commitActiveVodProgress(bool force, bool notify, bool playbackEnded);

    // --- Programme guide. ---
    // Drops the guide state of the shown document without notifying; guide caches and mappings stay.
    void _resetEpgStateInternal();
    // The guide channel's load, started without waiting.
    void _startLoadEpgForChannel(ChannelPtr channel);

    // --- Favourites, recent channels and user activity. ---
    SourceUserActivity _snapshotCurrentUserActivity(const QString &sourceId) const;
    // Stand-in until user activity lands: makes the source's stored activity the working state.
    virtual QCoro::Task<> _loadAndActivateUserActivityForSource(QString sourceId);
    // Replaces the working collections; recomputes, persists and notifies nothing.
    void _applyUserActivitySnapshot(const SourceUserActivity &activity);

    // --- Live playback. ---
    void _onEngineSnapshot(const PlaybackSnapshot &snapshot);
    void _syncPlaybackNotifier();

    // --- Seams: stand-ins until their concerns replace them. ---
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

    // Imports, saved sources, restore and catalogue completion.
    PlaylistDocumentPtr m_playlist;
    ImportPhase m_importPhase = ImportPhase::idle;
    bool m_isPlaylistLoading = false;
    std::optional<QString> m_playlistLoadingMessage;
    std::optional<QString> m_playlistErrorTitle;
    std::optional<QString> m_playlistErrorMessage;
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

    // Parental control.
    bool m_isParentalSessionUnlocked = false;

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
    std::optional<std::vector<ContinueWatchingEntry>> m_cachedContinueWatchingEntries;
    std::optional<std::vector<ContinueWatchingEntry>> m_cachedContinueWatchingEpisodes;
    std::optional<OrderedMap<QString, ContinueWatchingEntry>> m_cachedLatestEpisodeBySeries;
    int m_cachedContinueWatchingRevision = -1;
    PlaylistDocumentPtr m_cachedContinueWatchingDocument;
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
    std::optional<Instant> m_chosenTvGuideDate; // a local midnight
    int m_tvGuideJumpToNowRevision = 0;
    bool m_isEpgDiagnosticsExpanded = false;
    struct TvGuideDatesMemo {
        SourceEpgCacheSnapshotPtr cache;
        ChannelEpgSchedulePtr schedule;
        int todayKey = 0;
        std::vector<Instant> dates;
    };
    std::optional<TvGuideDatesMemo> m_tvGuideDatesMemo;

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
