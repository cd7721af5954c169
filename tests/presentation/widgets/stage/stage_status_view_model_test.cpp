/*
 * Checks that StageStatusViewModel passes a pressed control on to the matching callback, and that
 * a conditional control is silent until the state shows it. Recording callbacks append to one
 * list, pressAll() presses every control in a fixed order, and the list is compared before and
 * after setState().
 */
#include "presentation/widgets/stage/stage_status_view_model.h"

#include "support/qstring_print.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Each control reaches its own callback, and the conditional ones only while they are shown.
TEST(StageStatusViewModelTest, ControlsLeaveThroughTheirCallbacksOnlyWhileShown) {
    QStringList calls;
    // The callbacks are matched by position, so they must keep the order of StageStatusActions'
    // members. Swapping two that take no argument would still compile.
    StageStatusViewModel model(StageStatusActions{
        [&] { calls << QStringLiteral("stop"); },
        [&](bool on) { calls << (on ? QStringLiteral("autoRetry(on)") : QStringLiteral("autoRetry(off)")); },
        [&] { calls << QStringLiteral("retry"); },
        [&] { calls << QStringLiteral("cancelPendingRetry"); },
        [&] { calls << QStringLiteral("nextChannel"); },
        [&] { calls << QStringLiteral("backToLibrary"); },
        [&] { calls << QStringLiteral("toggleFullscreen"); },
    });

    // Clearing first makes the returned list cover this round alone.
    auto pressAll = [&] {
        calls.clear();
        model.cancelOpening();
        model.setAutoRetryEnabled(false);
        model.retryNow();
        model.cancelAutoRetry();
        model.nextChannel();
        model.backToLibrary();
        model.dismiss();
        model.exitFullscreen();
        return calls;
    };
    // Eight presses give four calls, because the default state offers no retry cancel, next
    // channel, back or fullscreen exit. "stop" appears twice: both cancelOpening() and dismiss()
    // end in it.
    EXPECT_EQ(pressAll(), QStringList({"stop", "autoRetry(off)", "retry", "stop"}));

    StageStatusState shown;
    shown.retryCountdownRunning = true;
    shown.cancelAutoRetryLabel = QStringLiteral("Cancel Auto-Retry");
    shown.nextChannelLabel = QStringLiteral("Next Channel");
    shown.backLabel = QStringLiteral("Back to Movies");
    shown.exitFullscreenTooltip = QStringLiteral("Exit Fullscreen (F11 / Esc)");
    model.setState(shown);
    EXPECT_EQ(pressAll(), QStringList({"stop", "autoRetry(off)", "retry", "cancelPendingRetry", "nextChannel",
                                       "backToLibrary", "stop", "toggleFullscreen"}));
}

} // namespace
} // namespace nimbral
