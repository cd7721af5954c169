/*
 * Polls the controller until a state is reached or a fixed number of polls is used up. Both waits
 * end the same way in either case, so a caller that needs to know which it was must read the
 * controller again.
 */
#include "harness/companion_waits.h"

#include "application/player_controller.h"
#include "harness/harness_wait.h"

namespace nimbral {

namespace {

using std::chrono::milliseconds;

// The limits count polls, so a change of period stretches both: 240 x 250 ms is 60 s, 40 x 250 ms
// is 10 s.
constexpr milliseconds kPollPeriod{250};
constexpr int kSyncPolls = 240;
constexpr int kPairingPolls = 40;

bool syncSettled(const PlayerController &controller) {
    return !controller.companionState().isSyncing() && !controller.isPlaylistLoading();
}

bool pairingSessionReady(const PlayerController &controller) {
    return !controller.companionState().isSyncing() && !controller.isGeneratingPairingSession() &&
           controller.pairingSession().has_value();
}

} // namespace

QCoro::Task<> waitForCompanionSync(const PlayerController &controller, PlaybackTimerSource &timers) {
    for (int poll = 0; poll < kSyncPolls; ++poll) {
        if (syncSettled(controller)) co_return;
        co_await harnessWait(timers, kPollPeriod);
    }
}

QCoro::Task<> waitForPairingSession(const PlayerController &controller, PlaybackTimerSource &timers,
                                    FirstPairingCheck firstCheck) {
    for (int poll = 0; poll < kPairingPolls; ++poll) {
        // With afterWait the 40th check comes after 10 s of waiting; with beforeWait it comes
        // after 39 waits, 9.75 s.
        if (firstCheck == FirstPairingCheck::afterWait) co_await harnessWait(timers, kPollPeriod);
        if (pairingSessionReady(controller)) co_return;
        if (firstCheck == FirstPairingCheck::beforeWait) co_await harnessWait(timers, kPollPeriod);
    }
}

} // namespace nimbral
