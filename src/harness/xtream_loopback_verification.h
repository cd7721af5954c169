#pragma once

#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace nimbral {

class PlayerController;
class SafeLogger;

// Takes a screenshot with the given file name.
using ScreenshotAction = std::function<QCoro::Task<>(QString fileName)>;

// Signs in to a mock provider of the runtime set on loopback without remembering the account, waits 1 s and
// takes "07_xtream_live_tv_loaded.png". The server is closed on every path; a failure reaches the caller.
QCoro::Task<> verifyXtreamLoopbackIntegration(PlayerController &controller, PlaybackTimerSource &timers,
                                              ScreenshotAction screenshot);

} // namespace nimbral
