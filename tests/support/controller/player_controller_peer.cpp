#include "support/controller/player_controller_peer.h"

namespace nimbral::testing {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void PlayerControllerPeer::cancelNextEpisodeCountdown() {
    seams.enterNow(QStringLiteral("cancelNextEpisodeCountdown"), QStringLiteral("cancelNextEpisodeCountdown"));
    PlayerController::cancelNextEpisodeCountdown();
}

bool PlayerControllerPeer::isUpNextPromptVisible() const {
    return upNextPromptVisible;
}

QCoro::Task<bool> PlayerControllerPeer::reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch) {
    co_await seams.enter(QStringLiteral("reloadCompanionAndPlaylists"),
                         QStringLiteral("reloadCompanionAndPlaylists(%1)").arg(flag(skipUnchangedProviderRefetch)));
    co_return co_await PlayerController::reloadCompanionAndPlaylists(skipUnchangedProviderRefetch);
}

void PlayerControllerPeer::_recomputeAllSections() {
    seams.enterNow(QStringLiteral("_recomputeAllSections"), QStringLiteral("_recomputeAllSections"));
    PlayerController::_recomputeAllSections();
}

void PlayerControllerPeer::_invalidateContinueWatchingCache() {
    seams.enterNow(QStringLiteral("_invalidateContinueWatchingCache"),
                   QStringLiteral("_invalidateContinueWatchingCache"));
    PlayerController::_invalidateContinueWatchingCache();
}

void PlayerControllerPeer::_applyPreferencesToActiveTracks(bool forceAudio, bool forceSubtitle) {
    seams.enterNow(
        QStringLiteral("_applyPreferencesToActiveTracks"),
        QStringLiteral("_applyPreferencesToActiveTracks(%1, %2)").arg(flag(forceAudio), flag(forceSubtitle)));
    PlayerController::_applyPreferencesToActiveTracks(forceAudio, forceSubtitle);
}

void PlayerControllerPeer::_triggerCastPhotoEnrichmentForActiveDetails() {
    seams.enterNow(QStringLiteral("_triggerCastPhotoEnrichmentForActiveDetails"),
                   QStringLiteral("_triggerCastPhotoEnrichmentForActiveDetails"));
    PlayerController::_triggerCastPhotoEnrichmentForActiveDetails();
}

QCoro::Task<> PlayerControllerPeer::_restoreRememberedSourcesOnLaunch(bool networkAllowed) {
    co_await seams.enter(QStringLiteral("_restoreRememberedSourcesOnLaunch"),
                         QStringLiteral("_restoreRememberedSourcesOnLaunch(%1)").arg(flag(networkAllowed)));
    co_await PlayerController::_restoreRememberedSourcesOnLaunch(networkAllowed);
}

QCoro::Task<> PlayerControllerPeer::_loadLocalCompanionIdentityOnLaunch() {
    co_await seams.enter(QStringLiteral("_loadLocalCompanionIdentityOnLaunch"),
                         QStringLiteral("_loadLocalCompanionIdentityOnLaunch"));
    co_await PlayerController::_loadLocalCompanionIdentityOnLaunch();
}

} // namespace nimbral::testing
