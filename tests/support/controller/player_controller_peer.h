#pragma once

#include "application/player_controller.h"
#include "support/call_script.h"

namespace nimbral::testing {

// The controller with its internal operations and state open to tests, and every seam recorded in
// `seams` (text such as "_restoreRememberedSourcesOnLaunch(true)"); the asynchronous seams can be held
// there by name. Each seam then does what the controller's own version does.
class PlayerControllerPeer final : public PlayerController {
public:
    PlayerControllerPeer(SafeLogger &logger, PlaybackEngine &engine, ControllerDependencies dependencies)
        : PlayerController(logger, engine, std::move(dependencies)) {}

    CallScript seams;

    // Internal operations.
    using PlayerController::_activeSourceKey;
    using PlayerController::_applyUserActivitySnapshot;
    using PlayerController::_loadPreferences;
    using PlayerController::_onEngineSnapshot;
    using PlayerController::_snapshotCurrentUserActivity;
    using PlayerController::_syncPlaybackNotifier;

    // State that tests arrange or inspect directly.
    using PlayerController::m_activeSourceId;
    using PlayerController::m_activeVodContext;
    using PlayerController::m_castPhotoTracker;
    using PlayerController::m_continueWatchingByKey;
    using PlayerController::m_isEpgDiagnosticsExpanded;
    using PlayerController::m_isParentalSessionUnlocked;
    using PlayerController::m_lockedCategoryKeys;
    using PlayerController::m_manualEpgMappings;
    using PlayerController::m_pendingRetryDelay;
    using PlayerController::m_playlist;
    using PlayerController::m_recentChannelIds;
    using PlayerController::m_retryAttempt;

    // Seams.
    void cancelNextEpisodeCountdown() override;
    bool isUpNextPromptVisible() const override;
    QCoro::Task<bool> reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch) override;
    void _recomputeAllSections() override;
    void _invalidateContinueWatchingCache() override;
    void _applyPreferencesToActiveTracks(bool forceAudio, bool forceSubtitle) override;
    void _triggerCastPhotoEnrichmentForActiveDetails() override;
    QCoro::Task<> _restoreRememberedSourcesOnLaunch(bool networkAllowed) override;
    QCoro::Task<> _loadLocalCompanionIdentityOnLaunch() override;

    // What isUpNextPromptVisible answers, so tests can move the prompt.
    bool upNextPromptVisible = false;
};

} // namespace nimbral::testing
