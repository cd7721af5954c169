#pragma once

#include "harness/xtream_loopback_verification.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace nimbral {

class PlayerController;
class SafeLogger;

// What the runtime verification drives besides the controller.
struct RuntimeVerificationTools {
    PlayerController &controller;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // The local M3U file it imports, and the remote playlist it downloads with secrets in the query.
    QString samplePlaylistFile;
    QString testPlaylistUrl;
    ScreenshotAction screenshot;
    // Enters (true) or leaves the video output's native fullscreen; throws when it cannot.
    std::function<QCoro::Task<>(bool enter)> nativeFullscreen;
};

// Plays what is on screen after start-up (tracks, volume, mute, pause, theater mode, fullscreen, rapid
// switching), imports a local file, a remote playlist, a loopback provider account and the built-in
// playlist, opens a malformed address and a failing sample, loads the synthetic 10,000-channel playlist and
// searches it, logging one line per step under "RuntimeVerifier" and taking seven screenshots. It ends on
// the built-in playlist with its first channel selected and leaves the process running; a failure of a
// step reaches the caller.
QCoro::Task<> runAutomatedRuntimeVerification(RuntimeVerificationTools tools);

} // namespace nimbral
