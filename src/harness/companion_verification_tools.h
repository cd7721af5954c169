#pragma once

#include "core/time/clock.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace nimbral {

class PlayerController;
class SafeLogger;
class SourceVaultStorage;

// What the companion and cloud playlist verifications drive besides the controller.
struct CompanionVerificationTools {
    PlayerController &controller;
    SourceVaultStorage &vault;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // The time a report is stamped with.
    std::shared_ptr<const Clock> clock;
    // The reports go here, beside the screenshots.
    QString reportsDirectory;
    // Photographs the window into the screenshots folder; never fails.
    std::function<QCoro::Task<>(QString fileName)> screenshot;
    // Whether the window that screenshots render and buttons are found in is built.
    std::function<bool()> windowBuilt;
    // Presses the first enabled push button with the key; false when there is none.
    std::function<bool(const QString &key)> pressButton;
    // Opens the account and device dialog without waiting for it; false when no dialog can be shown.
    std::function<bool()> openAccountDialog;
    // Closes the topmost dialog when one is open.
    std::function<void()> closeTopDialog;
};

} // namespace nimbral
