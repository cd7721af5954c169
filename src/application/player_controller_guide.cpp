#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

void PlayerController::_resetEpgStateInternal() {
    m_channelEpgTracker.cancelCurrent();
    cancelAllVisibleEpgRequests();
    m_visibleEpgFailureAt = {};
    m_guideChannel.reset();
    m_lastLiveChannel.reset();
    m_guideChannelSchedule.reset();
    m_selectedProgram.reset();
    m_chosenTvGuideDate.reset();
    m_isLoadingEpg = false;
    m_isShowingStaleEpg = false;
    m_epgErrorMessage.reset();
}

void PlayerController::_startLoadEpgForChannel(ChannelPtr channel) {
    async::runDetached(loadEpgForChannel(std::move(channel), false), [&logger = m_logger](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Guide load failed: ") + failure);
    });
}

} // namespace nimbral
