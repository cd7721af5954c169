#pragma once

#include "harness/pip_frame_recorder.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <functional>

namespace nimbral {

class DesktopPipWindowDelegate;
class PlayerController;
class SafeLogger;

// What the picture-in-picture resize verification drives besides the controller.
struct PipResizeVerificationTools {
    PlayerController &controller;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // The frames and "telemetry.json" go here.
    QString framesDirectory;
    // The HLS stream the built-in three-entry playlist points at.
    QString testStreamUrl;
    // The picture-in-picture window in use, asked again before every frame.
    std::function<DesktopPipWindowDelegate &()> pipWindow;
    // The application's content at its logical size; null when there is nothing to render.
    std::function<QImage()> grab;
};

// Loads a three-entry playlist (a live channel, a movie, a series episode), plays each in the
// picture-in-picture window and drags its left edge, top edge and top-left corner and steps its preset
// sizes as the mouse and the step buttons would, recording a frame after every step, then writes the
// telemetry. The frames folder is readied first; a missing movie, series, season or episode fails the run
// with the frames written so far kept and no telemetry.
QCoro::Task<> runPipResizeVerification(PipResizeVerificationTools tools);

} // namespace nimbral
