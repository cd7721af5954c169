#pragma once

#include "harness/frame_timing_listener.h"
#include "harness/judder_window_line.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace nimbral {

class PlayerController;
class SafeLogger;

// What the judder probe measures besides the controller.
struct JudderProbeTools {
    PlayerController &controller;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // The fallback live stream and the fallback movie playlist, played when nothing preferred plays.
    QString testStreamUrl;
    QString testPlaylistUrl;
    // The engine's diagnostics properties; empty without a player.
    std::function<QCoro::Task<MpvDiagnostics>()> engineDiagnostics;
    // Writes the engine's hardware decoding setting; a value it refuses changes nothing.
    std::function<QCoro::Task<>(QString)> setHardwareDecoding;
    // Enters (true) or leaves the video output's native fullscreen; throws when it cannot.
    std::function<QCoro::Task<>(bool)> nativeFullscreen;
    std::function<QCoro::Task<QString>()> gpuTelemetry;
    std::function<QString()> residentMegabytes;
    // Starts handing over the window's frame timings until the returned object is destroyed; null when
    // there is no window.
    std::function<std::unique_ptr<QObject>(FrameTimingBatchHandler)> watchFrameTimings;
};

// Plays a live channel, a movie and a series episode (a preferred provider item where the loaded source
// has one, else a fallback stream for live TV and movies) through timed measurement windows (normal,
// fullscreen, three hardware decoding settings, a background refresh when the source can refresh) and logs
// one line per window under "JudderDiag". Leaves playback stopped and the last decoding setting in place.
// A failure reaches the caller, with both listeners removed.
QCoro::Task<> runJudderProbe(JudderProbeTools tools);

} // namespace nimbral
