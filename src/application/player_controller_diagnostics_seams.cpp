// Stand-in for the guide navigation's getter that the diagnostics report reads, until guide navigation
// replaces it.
#include "application/player_controller.h"

namespace nimbral {

ChannelPtr PlayerController::selectedGuideChannel() const {
    if (m_guideChannel) return m_guideChannel;
    return m_activeVodContext ? nullptr : m_currentSnapshot.activeChannel();
}

} // namespace nimbral
