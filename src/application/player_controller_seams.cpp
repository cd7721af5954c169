// Stand-ins for operations whose concerns are not built yet. Each one keeps the contract its callers rely
// on (completes, changes nothing) until its concern replaces it.
#include "application/player_controller.h"

namespace nimbral {

void PlayerController::_triggerCastPhotoEnrichmentForActiveDetails() {}

QCoro::Task<> PlayerController::_restoreRememberedSourcesOnLaunch(bool) {
    co_return;
}

QCoro::Task<> PlayerController::_loadLocalCompanionIdentityOnLaunch() {
    co_return;
}

QCoro::Task<bool> PlayerController::reloadCompanionAndPlaylists(bool) {
    co_return false;
}

void PlayerController::_startCastPhotoEnrichment(CastMemberList) {
    m_castPhotoTracker.cancelCurrent();
}

} // namespace nimbral
