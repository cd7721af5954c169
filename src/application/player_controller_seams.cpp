// Stand-ins for operations whose concerns are not built yet. Each one keeps the contract its callers rely
// on (completes, changes nothing) until its concern replaces it.
#include "application/player_controller.h"

namespace nimbral {

QCoro::Task<> PlayerController::_loadLocalCompanionIdentityOnLaunch() {
    co_return;
}

QCoro::Task<bool> PlayerController::reloadCompanionAndPlaylists(bool) {
    co_return false;
}

} // namespace nimbral
