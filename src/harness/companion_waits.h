#pragma once

#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>

namespace nimbral {

class PlayerController;

// Until the companion state is not syncing and no foreground import runs, checked before each of up to
// 240 waits of 250 ms (a minute at most).
QCoro::Task<> waitForCompanionSync(const PlayerController &controller, PlaybackTimerSource &timers);

// When the pairing poll waits: before its first check, or only after a check that did not stop it.
enum class FirstPairingCheck { afterWait, beforeWait };

// Until a pairing session is held while nothing syncs and no pairing request runs: up to 40 checks 250 ms
// apart (ten seconds at most).
QCoro::Task<> waitForPairingSession(const PlayerController &controller, PlaybackTimerSource &timers,
                                    FirstPairingCheck firstCheck);

} // namespace nimbral
