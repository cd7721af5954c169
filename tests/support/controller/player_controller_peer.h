#pragma once

#include "application/player_controller.h"
#include "support/call_script.h"

#include <QSet>
#include <functional>
#include <map>
#include <optional>

namespace nimbral::testing {

// The controller with its internal operations and state open to tests, and every seam recorded in
// `seams` (text such as "_restoreRememberedSourcesOnLaunch(true)"); the asynchronous seams can be held
// there by name. Each seam then does what the controller's own version does, unless the test scripted
// an answer below.
class PlayerControllerPeer final : public PlayerController {
public:
    PlayerControllerPeer(SafeLogger &logger, PlaybackEngine &engine, ControllerDependencies dependencies)
        : PlayerController(logger, engine, std::move(dependencies)) {}

    CallScript seams;

    // Internal operations.
    using PlayerController::_activeSourceKey;
    using PlayerController::_applyLoadedPlaylist;
    using PlayerController::_applyUserActivitySnapshot;
    using PlayerController::_beginImportOperation;
    using PlayerController::_closeSelectedMovieInternal;
    using PlayerController::_closeSelectedSeriesInternal;
    using PlayerController::_loadPreferences;
    using PlayerController::_mergePreservedSectionsOnPartialRefresh;
    using PlayerController::_normalizedSearchTerms;
    using PlayerController::_noteSaveFailed;
    using PlayerController::_onEngineSnapshot;
    using PlayerController::_pauseHiddenTvGuideActivity;
    using PlayerController::_recomputeAllSections;
    using PlayerController::_resetEpgStateInternal;
    using PlayerController::_setPlaylistError;
    using PlayerController::_setPlaylistLoading;
    using PlayerController::_snapshotCurrentUserActivity;
    using PlayerController::_syncPlaybackNotifier;

    // State that tests arrange or inspect directly.
    using PlayerController::m_activeSourceId;
    using PlayerController::m_activeVodContext;
    using PlayerController::m_castPhotoTracker;
    using PlayerController::m_catalogSyncTracker;
    using PlayerController::m_channelEpgTracker;
    using PlayerController::m_chosenTvGuideDate;
    using PlayerController::m_continueWatchingByKey;
    using PlayerController::m_failingSaves;
    using PlayerController::m_favoriteChannelIds;
    using PlayerController::m_favoriteMovieIds;
    using PlayerController::m_guideChannel;
    using PlayerController::m_importTracker;
    using PlayerController::m_isDedicatedPlaybackOpen;
    using PlayerController::m_isEpgDiagnosticsExpanded;
    using PlayerController::m_isHomeOpen;
    using PlayerController::m_isLoadingEpg;
    using PlayerController::m_isParentalSessionUnlocked;
    using PlayerController::m_isShowingCachedLibrary;
    using PlayerController::m_isSyncingCatalogFromServer;
    using PlayerController::m_isTheaterMode;
    using PlayerController::m_lastLiveChannel;
    using PlayerController::m_lockedCategoryKeys;
    using PlayerController::m_manualEpgMappings;
    using PlayerController::m_movieDetailsCache;
    using PlayerController::m_movieDetailsTracker;
    using PlayerController::m_movieSort;
    using PlayerController::m_pendingRetryDelay;
    using PlayerController::m_playlist;
    using PlayerController::m_recentChannelIds;
    using PlayerController::m_retryAttempt;
    using PlayerController::m_selectedMovie;
    using PlayerController::m_selectedMovieDetails;
    using PlayerController::m_selectedSection;
    using PlayerController::m_selectedSeries;
    using PlayerController::m_seriesDetailsTracker;

    // Seams.
    bool isParentalControlActive() const override;
    bool isCategoryLockedById(ContentSection section, const QString &categoryId) const override;
    bool isChannelRestricted(const Channel &channel) const override;
    bool isMovieRestricted(const VodItem &movie) const override;
    bool isSeriesRestricted(const SeriesItem &series) const override;
    QCoro::Task<> loadEpgForChannel(ChannelPtr channel, bool forceRefresh) override;
    ChannelEpgSchedulePtr getCachedScheduleForChannel(const Channel &channel) const override;
    void cancelAllVisibleEpgRequests() override;
    void _startCastPhotoEnrichment(CastMemberList castMembers) override;
    QCoro::Task<> _commitActiveVodProgress(bool force, bool notify, bool playbackEnded) override;
    void cancelNextEpisodeCountdown() override;
    bool isUpNextPromptVisible() const override;
    QCoro::Task<bool> reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch) override;
    void _recomputeAllSections() override;
    // Held by name, "_awaitSortedList(movies, titleAsc)": the worker's sort of that order has come back.
    QCoro::Task<> _awaitSortedList(ContentSection section, CatalogSortOrder order) override;
    void _invalidateContinueWatchingCache() override;
    void _applyPreferencesToActiveTracks(bool forceAudio, bool forceSubtitle) override;
    void _triggerCastPhotoEnrichmentForActiveDetails() override;
    QCoro::Task<> _restoreRememberedSourcesOnLaunch(bool networkAllowed) override;
    QCoro::Task<> _loadLocalCompanionIdentityOnLaunch() override;

    // What isUpNextPromptVisible answers, so tests can move the prompt (the controller's own answer while unset).
    std::optional<bool> upNextPromptVisible;
    // Scripted parental answers: active control, locked "<section name>:<id>" keys and restricted item ids.
    std::optional<bool> parentalControlActive;
    QSet<QString> lockedCategories;
    QSet<QString> restrictedItemIds;
    // What getCachedScheduleForChannel answers, by channel id.
    std::map<QString, ChannelEpgSchedulePtr> cachedSchedules;

    // View modes and diagnostics: state tests arrange, and the guide source getters the report reads,
    // which answer as scripted (the controller's own answer while unset).
    using PlayerController::m_dedicatedPlaybackReturnSection;
    using PlayerController::m_dedicatedPlaybackReturnsToHome;
    using PlayerController::m_epgErrorMessage;
    using PlayerController::m_guideChannelSchedule;
    using PlayerController::m_isDesktopPipMode;
    using PlayerController::m_isFullscreen;
    using PlayerController::m_savedSourceRecords;
    using PlayerController::m_selectedProgram;
    QString activeEpgSourceTypeLabel() const override;
    QString sanitizedActiveEpgSourceIdentifier() const override;
    std::optional<QString> activeProviderTimezone() const override;
    std::optional<QString> epgSourceTypeLabelAnswer;
    std::optional<QString> epgSourceIdentifierAnswer;
    std::optional<QString> providerTimezoneAnswer;
    // Imports and saved sources.
    using PlayerController::_acceptedDetectedXmltvUrl;
    using PlayerController::_existingCreatedAt;
    using PlayerController::_findExistingSourceIdForFile;
    using PlayerController::_findExistingSourceIdForUrl;
    using PlayerController::_findExistingSourceIdForXtream;
    using PlayerController::_hydrateActiveDescriptorFromRecordAndSecret;
    using PlayerController::m_documentsBySource;
    using PlayerController::m_epgCacheBySource;
    using PlayerController::m_guideCacheReadAhead;
    using PlayerController::m_isBackgroundRefreshing;
    using PlayerController::m_isPlaylistLoading;
    using PlayerController::m_loadedSourceId;
    using PlayerController::m_pendingM3uFallbackSourceId;
    using PlayerController::m_pendingM3uFallbackUrl;
    using PlayerController::m_playbackTracker;
    using PlayerController::m_playlistErrorTitle;
    using PlayerController::m_secretsBySource;
    using PlayerController::m_userActivityBySource;
    QCoro::Task<bool> refreshCurrentSource(bool silentBackground) override;
    QCoro::Task<> stopPlayback() override;
    QCoro::Task<> _loadAndActivateUserActivityForSource(QString sourceId, bool guideBesideLibrary = false) override;
    // What refreshCurrentSource answers instead of the controller's own.
    std::optional<bool> refreshResult;
    // Live playback, automatic retry and preferred tracks.
    using PlayerController::_cancelRetryTimer;
    using PlayerController::_evaluateAutomaticRetry;
    using PlayerController::m_audioPreferenceApplied;
    using PlayerController::m_filteredChannels;
    using PlayerController::m_playbackPreferences;
    using PlayerController::m_subtitlePreferenceApplied;
    using PlayerController::m_trackPreferencesToken;
    void _recordRecentLiveChannel(const Channel &channel) override;
    void _startNextEpisodeCountdownIfEligible() override;
    // Parental control and user activity.
    using PlayerController::_loadAndActivateUserActivityForSource;
    using PlayerController::_persistActiveUserActivity;
    using PlayerController::_recordRecentLiveChannel;
    using PlayerController::_writeUserActivityToStorage;
    using PlayerController::m_favoriteSeriesIds;
    using PlayerController::m_selectedLiveCategoryId;
    using PlayerController::m_selectedMovieCategoryId;
    using PlayerController::m_selectedSeriesCategoryId;
    using PlayerController::m_selectedTvGuideCategoryId;
    // Guide schedules: the state the guide reads from other concerns, its own tables and its seams.
    using PlayerController::_formatEpgErrorMessage;
    using PlayerController::m_activeXtreamCredentials;
    using PlayerController::m_isShowingStaleEpg;
    using PlayerController::m_pendingSourceDescriptor;
    using PlayerController::m_visibleEpgFailureAt;
    using PlayerController::m_visibleEpgInFlight;
    using PlayerController::m_visibleEpgQueue;
    std::optional<XtreamCredentials> _resolveActiveServerXtreamCredentials() const override;
    // What the credential resolver answers, no account included; unset: the controller's own answer.
    std::optional<std::optional<XtreamCredentials>> resolvedServerCredentials;

    // Movie and episode playback, continue watching and the next episode.
    using PlayerController::_commitActiveVodProgress;
    using PlayerController::m_currentSnapshot;
    using PlayerController::m_isAdvancingToNextEpisode;
    using PlayerController::m_lastAdvancedFromEpisodeId;
    using PlayerController::m_selectedSeriesDetails;
    using PlayerController::m_seriesDetailsCache;
    bool _hasStrippedStreamDetails(const QString &sourceId) const override;
    // Sources whose resume points lost their addresses for good, as the user-activity concern would mark them.
    QSet<QString> sourcesWithStrippedStreamDetails;
    // Details, restore and refresh: their internal operations and state.
    using PlayerController::_buildM3uSeriesDetails;
    using PlayerController::_putMovieDetailsCache;
    using PlayerController::_putSeriesDetailsCache;
    using PlayerController::_putSeriesDetailsCacheWithoutEviction;
    using PlayerController::_resolveActiveServerXtreamCredentials;
    using PlayerController::m_activeSourceDescriptor;
    using PlayerController::m_backgroundRefreshError;
    using PlayerController::m_isRestoringSource;
    using PlayerController::m_lastXtreamStreamFormat;
    using PlayerController::m_restoreFailure;
    // The open movie and series as the details pages read them.
    using PlayerController::m_isLoadingMovieDetails;
    using PlayerController::m_isLoadingSeriesDetails;
    using PlayerController::m_movieDetailsError;
    using PlayerController::m_selectedSeasonIndex;
    using PlayerController::m_seriesDetailsError;

    // Seams of saved sources, imports and user activity, recorded as "_executeSourceDescriptor(xtream src_a,
    // openHome=true, silent=false)" and the like.
    QCoro::Task<std::optional<SavedSourceSecret>> getSourceSecretForEditing(QString sourceId) override;
    QCoro::Task<bool> _executeSourceDescriptor(ImportSourceDescriptor descriptor, bool openHomeOnSuccess,
                                               bool silentBackground) override;
    void _hydrateActiveDescriptorFromRecordAndSecret(const SavedSourceRecord &record,
                                                     const SavedSourceSecret &secret) override;

    // What _hydrateActiveDescriptorFromRecordAndSecret does instead of the controller's own version.
    std::function<void(PlayerControllerPeer &, const SavedSourceRecord &, const SavedSourceSecret &)> hydrate;
    // What _executeSourceDescriptor answers instead of the controller's own version.
    std::optional<bool> executeResult;
    // What getSourceSecretForEditing answers, by source id, instead of the controller's own version.
    std::map<QString, SavedSourceSecret> secretsForEditing;

    // Companion registration, pairing and cloud-playlist sync.
    using PlayerController::m_companionBootstrapFuture;
    using PlayerController::m_companionIdentity;
    using PlayerController::m_companionRegisteredBaseUrl;
    using PlayerController::m_companionReloadFuture;
    using PlayerController::m_companionState;
    using PlayerController::m_isCompanionReloadRunning;
    using PlayerController::m_isGeneratingPairingSession;
    using PlayerController::m_pairingSession;
    using PlayerController::m_pairingSessionError;
};

} // namespace nimbral::testing
