// Stand-in for the refresh that the saved sources call, until start-up restore and refresh replace it.
#include "application/player_controller.h"

namespace nimbral {

QCoro::Task<bool> PlayerController::refreshCurrentSource(bool) {
    co_return false;
}

} // namespace nimbral
