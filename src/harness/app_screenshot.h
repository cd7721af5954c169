#pragma once

#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

namespace nimbral {

class SafeLogger;

// What a screenshot renders and where it goes.
struct ScreenshotTarget {
    QPointer<QQuickWindow> window;
    QString directory;
};

// Every screenshot is this many times the window's logical size, whatever the screen's ratio.
inline constexpr double kScreenshotPixelRatio = 1.25;

// After 250 ms, renders the whole window into `target.directory` + "/" + `fileName` as PNG, replacing an
// earlier file of that name, and logs the path under "Screenshot". Without a shown window it writes and
// logs nothing; a failure is logged as a warning. Never fails.
QCoro::Task<> captureAppScreenshot(ScreenshotTarget target, QString fileName, SafeLogger &logger,
                                   PlaybackTimerSource &timers);

} // namespace nimbral
