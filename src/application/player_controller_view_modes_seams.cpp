// Stand-in for an operation of live playback that the view modes call; live playback replaces it.
#include "application/player_controller.h"

namespace nimbral {

QCoro::Task<> PlayerController::stopPlayback() {
    co_await m_engine.stop();
}

} // namespace nimbral
