#pragma once

#include "harness/xtream_loopback_verification.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace nimbral {

class Clock;
class PlayerController;
class SafeLogger;

// What the guide run drives besides the controller.
struct EpgScreenshotVerificationTools {
    PlayerController &controller;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // The listings of the mock provider are laid around this clock's time.
    const Clock &clock;
    // The playable stream every "/live/" request of the mock provider is sent on to.
    QString testStreamUrl;
    ScreenshotAction screenshot;
};

// Signs in to a loopback provider of the guide set without remembering it, plays the first channel and
// photographs live TV with its now-and-next guide, the TV guide with the second channel's second programme
// selected, and the guide diagnostics over the first channel (diagnostics mode is switched on for them). Without
// channels it takes no photograph. The server is closed on every path; a failure reaches the caller.
QCoro::Task<> runEpgScreenshotVerification(EpgScreenshotVerificationTools tools);

} // namespace nimbral
