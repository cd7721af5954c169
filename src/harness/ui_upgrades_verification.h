#pragma once

#include "harness/xtream_loopback_verification.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace nimbral {

class PlayerController;
class SafeLogger;

// What the UI-upgrades verification drives besides the controller.
struct UiUpgradesVerificationTools {
    PlayerController &controller;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // The HLS stream opened as a direct stream for the fullscreen screenshot.
    QString testStreamUrl;
    ScreenshotAction screenshot;
    // Enters (true) or leaves the video output's native fullscreen; throws when it cannot.
    std::function<QCoro::Task<>(bool enter)> nativeFullscreen;
};

// Signs in to a mock provider of the ui-upgrades set on loopback and photographs the movie poster grid
// ("08_movies_poster_grid.png"), the series section with its first series opened when there is one
// ("09_series_details_episodes.png") and a direct stream in fullscreen once the stage's controls have hidden
// themselves ("10_fullscreen_playback_autohide.png"), then leaves fullscreen. Fullscreen failures are
// ignored; the server is closed on every path and a failure of any other step reaches the caller.
QCoro::Task<> runUiUpgradesVerification(UiUpgradesVerificationTools tools);

} // namespace nimbral
