/*
 * Plays the guide screenshot run to its end, once with the real Xtream client and once with the
 * rig's fake service, and checks what the controller showed at each photograph. EpgRun does all
 * the work in its constructor: it sets the clock, builds and initializes the controller, installs
 * a timer hook and waits for the run, so the tests only read what was recorded. The screenshot
 * callback draws nothing; it copies controller state, because later steps of the run change it.
 */
#include "application/player_controller.h"
#include "application/services/xtream_service.h"
#include "harness/epg_screenshot_verification.h"
#include "harness/immediate_timer_source.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::ImmediateTimerSource;
using testing::runTask;

// What the window showed when a photograph was taken.
struct GuidePhotograph {
    QString fileName;
    ContentSection section;
    // A null string here or in guideProgram means that nothing was selected at that moment.
    QString guideChannel;
    QString guideProgram;
    bool diagnosticsShown = false;
};

// The whole run on the real Xtream client against the loopback provider, with time passing at once.
class EpgRun {
public:
    // With `onLoopback` false the sign-in goes to the fake service, whose library has no channels.
    explicit EpgRun(bool onLoopback = true) {
        // The Xtream client keeps only listings that have not ended by the system's time.
        rig.clock->set(SystemClock().now());
        // The client has to be swapped in this copy before the controller is built from it.
        ControllerDependencies dependencies = rig.dependencies();
        if (onLoopback) dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(rig.logger);
        controller = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
        runTask(controller->initialize(false));
        // The 4 s after the first channel starts are enough for its guide to arrive from loopback.
        timers.beforeFiring = [this](std::chrono::milliseconds interval) {
            // Other waits pass straight through. front() needs a channel, so the run may reach its
            // 4 s wait only with a loaded library.
            if (interval != 4000ms) return;
            const ChannelPtr first = controller->filteredChannels()->front();
            // The guide travels over a real socket while the timer fires at once, so the hook
            // holds the run here until the schedule is cached.
            testing::spinUntil([&] { return controller->getCachedScheduleForChannel(*first) != nullptr; });
        };
        runTask(runEpgScreenshotVerification(EpgScreenshotVerificationTools{
                    .controller = *controller,
                    .logger = rig.logger,
                    .timers = timers,
                    .clock = *rig.clock,
                    .testStreamUrl = QStringLiteral("http://127.0.0.1:9/hls/index.m3u8"),
                    .screenshot = [this](QString fileName) { return photograph(std::move(fileName)); },
                }),
                nimbral::testing::kPatientWait);
    }
    // Not a coroutine: the state is read during the call itself and a finished task is handed
    // back, so the run cannot move on in between.
    QCoro::Task<> photograph(QString fileName) {
        const ChannelPtr channel = controller->selectedGuideChannel();
        const std::optional<EpgProgram> program = controller->selectedGuideProgram();
        photographs.push_back({std::move(fileName), controller->selectedSection(),
                               channel ? channel->name() : QString(), program ? program->title() : QString(),
                               controller->isEpgDiagnosticsExpanded()});
        return testing::finishedTask();
    }

    ControllerRig rig;
    ImmediateTimerSource timers;
    // Declared after the rig and the timers so that it is destroyed before the logger and engine
    // it was built on.
    std::unique_ptr<testing::PlayerControllerPeer> controller;
    std::vector<GuidePhotograph> photographs;
};

TEST(EpgScreenshotVerificationTest, PhotographsLiveTvTheSecondChannelsSecondProgrammeAndTheDiagnostics) {
    EpgRun run;
    // Stops the test here on a wrong count, since the indexes 0 to 2 are read below.
    ASSERT_EQ(run.photographs.size(), 3u);

    const GuidePhotograph &liveTv = run.photographs[0];
    EXPECT_EQ(liveTv.fileName, QStringLiteral("16_simplified_live_tv_now_next.png"));
    EXPECT_EQ(liveTv.section, ContentSection::liveTv);
    ASSERT_FALSE(run.rig.engine.openRequests.empty());
    EXPECT_EQ(run.rig.engine.openRequests.front().channel()->name(), QStringLiteral("Sky Sports Main Event FHD"));

    const GuidePhotograph &guide = run.photographs[1];
    EXPECT_EQ(guide.fileName, QStringLiteral("15_dedicated_tv_guide_tab.png"));
    EXPECT_EQ(guide.section, ContentSection::tvGuide);
    EXPECT_EQ(guide.guideChannel, QStringLiteral("Premier Cinema Action 4K"));
    EXPECT_EQ(guide.guideProgram, QStringLiteral("Behind the Lens: Sci-Fi Visual Effects"));
    EXPECT_FALSE(guide.diagnosticsShown);

    // By now the selection has gone from the second channel back to the one that was played first.
    const GuidePhotograph &diagnostics = run.photographs[2];
    EXPECT_EQ(diagnostics.fileName, QStringLiteral("17_tv_guide_epg_diagnostics.png"));
    EXPECT_EQ(diagnostics.guideChannel, QStringLiteral("Sky Sports Main Event FHD"));
    // The programme on air: the listings are laid around the controller's own clock.
    EXPECT_EQ(diagnostics.guideProgram, QStringLiteral("UEFA Champions League: Quarter-Final Live"));
    EXPECT_TRUE(diagnostics.diagnosticsShown);

    ASSERT_EQ(run.controller->savedSources().size(), 1u);
    EXPECT_FALSE(run.controller->savedSources().front().rememberOnDevice());
    EXPECT_EQ(run.controller->savedSources().front().playlistName(), QStringLiteral("Living Room 4K"));
    // The exact list fixes number, length and order of the waits. They add up to 7.3 s, which the
    // immediate timers skip.
    const std::vector<std::chrono::milliseconds> waits{1200ms, 4000ms, 900ms, 600ms, 600ms};
    EXPECT_EQ(run.timers.intervals, waits);
}

TEST(EpgScreenshotVerificationTest, ASignInThatFindsNoChannelsEndsWithoutPhotographs) {
    // The run must return normally here: an exception would leave the constructor and fail the
    // test before its expectations.
    EpgRun run(false);
    EXPECT_TRUE(run.photographs.empty());
    EXPECT_TRUE(run.rig.engine.openRequests.empty());
}

} // namespace
} // namespace nimbral
