// Stand-ins for operations whose concerns are not built yet. Each one keeps the contract its callers rely
// on (completes, changes nothing) until its concern replaces it.
#include "application/player_controller.h"

namespace nimbral {

void PlayerController::cancelNextEpisodeCountdown() {}

bool PlayerController::isUpNextPromptVisible() const {
    return false;
}

void PlayerController::_invalidateContinueWatchingCache() {}

void PlayerController::_applyPreferencesToActiveTracks(bool, bool) {}

QCoro::Task<> PlayerController::_loadLocalCompanionIdentityOnLaunch() {
    co_return;
}

QCoro::Task<bool> PlayerController::reloadCompanionAndPlaylists(bool) {
    co_return false;
}

bool PlayerController::isParentalControlActive() const {
    return false;
}

bool PlayerController::isCategoryLockedById(ContentSection, const QString &) const {
    return false;
}

bool PlayerController::isChannelRestricted(const Channel &) const {
    return false;
}

bool PlayerController::isMovieRestricted(const VodItem &) const {
    return false;
}

bool PlayerController::isSeriesRestricted(const SeriesItem &) const {
    return false;
}

QCoro::Task<> PlayerController::_commitActiveVodProgress(bool, bool, bool) {
    co_return;
}

QCoro::Task<> PlayerController::loadEpgForChannel(ChannelPtr, bool) {
    co_return;
}

ChannelEpgSchedulePtr PlayerController::getCachedScheduleForChannel(const Channel &) const {
    return nullptr;
}

void PlayerController::cancelAllVisibleEpgRequests() {}

} // namespace nimbral
