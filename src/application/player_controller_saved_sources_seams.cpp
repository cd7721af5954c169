// Stand-ins for operations of concerns built elsewhere that the saved sources call. Each keeps the
// contract its callers rely on (completes, changes nothing) until its concern replaces it.
#include "application/player_controller.h"

namespace nimbral {

QCoro::Task<bool> PlayerController::refreshCurrentSource(bool) {
    co_return false;
}

QCoro::Task<> PlayerController::_loadAndActivateUserActivityForSource(QString) {
    co_return;
}

} // namespace nimbral
