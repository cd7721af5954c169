/*
 * Capturing a settings page is tested on a real dialog router with a fake host in place of the
 * interface. CaptureRig passes in a window factory and a screenshot callback; the callback
 * describes the topmost dialog at the moment of the photograph, and the tests compare that
 * description, the recorded waits and the closing afterwards. What the callback sees exists only
 * while the dialog is open, so it is copied into Shown.
 */
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "harness/immediate_timer_source.h"
#include "harness/settings_section_capture.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/home_screen_state.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ImmediateTimerSource;
using testing::runTask;

// What the topmost dialog was when the photograph was taken.
struct Shown {
    // The bool defaults below are the opposite of what the test expects, so a field that
    // describeTop does not reach fails the check instead of passing by chance.
    QString fileName;
    QString objectName{};
    bool tracked = true;
    std::optional<double> textScale{};
    QVariant barrierOpacity{};
    std::optional<SettingsSection> section{};
    bool sourceActionsSet = false;
    bool fullscreenActionSet = true;
    bool trackedFlag = true;
};

// A capture on the router's fake host: the settings window is a plain request of its inputs.
class CaptureRig {
public:
    // The host sits in an optional so that a test can remove it and leave the router with nowhere
    // to show a dialog.
    CaptureRig() { host.emplace(router); }

    std::optional<Shown> capture(const SettingsCapture &capture) {
        // Stays empty unless the screenshot callback runs, which is how a test learns that no
        // photograph was taken.
        std::optional<Shown> shown;
        const SettingsCaptureTools tools{
            .router = &router,
            .settingsWindow =
                [](PlaybackSettingsDialogInputs inputs) {
                    DialogRequest request;
                    request.component = QStringLiteral("PlaybackSettingsDialog");
                    request.key = QStringLiteral("nimbral_settings_dialog");
                    request.inputs = std::move(inputs);
                    return request;
                },
            .window = nullptr,
            .screenshot =
                [this, &shown](QString fileName) {
                    // Described at once, because the dialog is closed after the photograph and
                    // could not be examined later.
                    shown = describeTop(std::move(fileName));
                    return testing::finishedTask();
                },
            .timers = timers,
            .logger = logger,
        };
        // The callback holds a reference to the local result, so the task has to finish before
        // this function returns.
        runTask(captureSettingsSection(tools, capture));
        return shown;
    }

    Shown describeTop(QString fileName) const {
        Shown shown{.fileName = std::move(fileName), .trackedFlag = home.isTrackedDialogOpen()};
        const DialogRequest *top = host->top();
        if (!top) return shown;
        shown.objectName = top->objectName();
        shown.tracked = top->tracked;
        shown.textScale = top->textScale;
        shown.barrierOpacity = top->properties.value(QStringLiteral("barrierOpacity"));
        // The pointer form of any_cast gives null for another type instead of throwing, and the
        // section then stays empty.
        if (const auto *inputs = std::any_cast<PlaybackSettingsDialogInputs>(&top->inputs)) {
            shown.section = inputs->initialSection;
            // One missing source action is enough to make this false.
            shown.sourceActionsSet = inputs->onAddXtreamAccount && inputs->onImportPlaylist &&
                                     inputs->onOpenDirectStream && inputs->onRenamePlaylist && inputs->onEditSource;
            shown.fullscreenActionSet = static_cast<bool>(inputs->onToggleFullscreen);
        }
        return shown;
    }

    SafeLogger logger{std::nullopt, false};
    ImmediateTimerSource timers;
    HomeScreenState home;
    // Declared after the state it refers to and before the host attached to it; destruction in
    // reverse order removes the host first.
    DialogRouter router{home};
    std::optional<testing::FakeDialogPresenter> host;
};

TEST(SettingsSectionCaptureTest, ShowsTheRequestedPageUntrackedAndClosesItAfterThePhotograph) {
    struct Case {
        const char *name;
        SettingsCapture capture;
        std::optional<double> textScale;
        std::vector<std::chrono::milliseconds> waits;
    };
    // The waits are 500 ms before the photograph and 280 ms at the end, with 180 ms between them
    // only where the focus flag is true. A scale of 1.0 is expected as no override, so the last
    // row has no text scale although it passes one.
    const Case cases[] = {
        {"normal size", {SettingsSection::about, QStringLiteral("a.png")}, std::nullopt, {500ms, 280ms}},
        {"enlarged", {SettingsSection::playback, QStringLiteral("b.png"), false, 1.25}, 1.25, {500ms, 280ms}},
        {"enlarged and scrolled",
         {SettingsSection::audioSubtitles, QStringLiteral("c.png"), false, 1.5, 210.0},
         1.5,
         // The fake host builds no items, so there is nothing to scroll and no pause for it.
         {500ms, 280ms}},
        {"focus moved",
         {SettingsSection::advanced, QStringLiteral("d.png"), true, 1.0, 240.0},
         std::nullopt,
         {500ms, 180ms, 280ms}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        const std::optional<Shown> shown = rig.capture(c.capture);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->fileName, c.capture.fileName);
        EXPECT_EQ(shown->objectName, QStringLiteral("nimbral_settings_dialog"));
        EXPECT_EQ(shown->section, c.capture.section);
        EXPECT_EQ(shown->textScale, c.textScale);
        EXPECT_FALSE(shown->tracked);
        EXPECT_FALSE(shown->trackedFlag);
        EXPECT_EQ(shown->barrierOpacity, QVariant(0.72));
        EXPECT_TRUE(shown->sourceActionsSet);
        EXPECT_FALSE(shown->fullscreenActionSet);

        EXPECT_FALSE(rig.router.isAnyOpen()) << "the window is closed after the photograph";
        // Exactly one dismissal, so the window is neither left open nor closed twice.
        EXPECT_EQ(rig.host->dismissed.size(), 1);
        EXPECT_EQ(rig.timers.intervals, c.waits);
        // Lets detached work finish while this case's rig is alive, so none of it reaches the next
        // case.
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
    }
}

TEST(SettingsSectionCaptureTest, WithoutAHostNothingIsShownOrPhotographed) {
    CaptureRig rig;
    rig.host.reset();
    EXPECT_FALSE(rig.capture({SettingsSection::playback, QStringLiteral("x.png")}).has_value());
    // Without a host the capture gives up before its first 500 ms wait.
    EXPECT_TRUE(rig.timers.intervals.empty());
}

} // namespace
} // namespace nimbral
