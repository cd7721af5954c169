/*
 * Runs the UI upgrades verification on a controller of fakes and checks what each screenshot would
 * have shown, which stream was opened and what is cleaned up afterwards. UiUpgradesRun hands the
 * run callbacks that record controller state and fullscreen requests, and that throw when a test
 * asks for it. A test builds the object, sets the failure fields, calls run() and then reads the
 * records. The cases are a library with series, an empty library and a step that throws.
 */
#include "harness/ui_upgrades_verification.h"

#include "application/player_controller.h"
#include "application/services/xtream_service.h"
#include "harness/immediate_timer_source.h"
#include "harness/signed_in_provider_probe.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::ImmediateTimerSource;
using testing::runTask;

// Only compared with the address the fake engine is asked to open, so nothing has to listen there.
const QString kHlsTestStream = QStringLiteral("http://127.0.0.1:9/hls/index.m3u8");

// What the workspace showed when a screenshot was taken.
struct Shot {
    QString fileName;
    ContentSection section;
    // Empty when no series was selected at that moment.
    QString openSeries;
    // Zero when the series details were not loaded yet or no series was open.
    qsizetype seasons = 0;
    bool fullscreen = false;
    // The last interval asked of the timers, not the sum of all of them; zero if there was none
    // yet.
    std::chrono::milliseconds waitedBefore{};
};

// The run on a controller of fakes whose time passes at once. With `realProvider`, the controller signs in
// through the real Xtream client to the run's loopback server; otherwise the fake client answers with an
// empty library.
class UiUpgradesRun {
public:
    // Both branches leave m_controller set. The rig keeps the controller it builds, so
    // m_ownController is filled only for the real client.
    explicit UiUpgradesRun(bool realProvider) {
        if (realProvider) {
            ControllerDependencies dependencies = rig.dependencies();
            dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(rig.logger);
            m_ownController = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
            m_controller = m_ownController.get();
        } else {
            m_controller = &rig.build();
        }
        runTask(m_controller->initialize(false));
    }

    PlayerController &controller() { return *m_controller; }

    // An exception from a callback comes out of this call if the verification lets it through, so
    // the failure fields have to be set before it.
    void run() {
        runTask(runUiUpgradesVerification(UiUpgradesVerificationTools{
                    .controller = controller(),
                    .logger = rig.logger,
                    .timers = timers,
                    .testStreamUrl = kHlsTestStream,
                    .screenshot = [this](QString fileName) -> QCoro::Task<> {
                        // The values are copied now, because the run goes on to change section,
                        // series and fullscreen state.
                        const PlayerController &c = controller();
                        const auto &details = c.selectedSeriesDetails();
                        shots.append(Shot{fileName, c.selectedSection(),
                                          c.selectedSeries() ? c.selectedSeries()->name() : QString(),
                                          details ? qsizetype(details->seasons().size()) : 0, c.isFullscreen(),
                                          timers.intervals.empty() ? 0ms : timers.intervals.back()});
                        // Thrown after the shot was added, so the picture that failed is the last
                        // one in the list.
                        if (fileName == failingScreenshot) throw std::runtime_error("the renderer is gone");
                        co_return;
                    },
                    .nativeFullscreen = [this](bool enter) -> QCoro::Task<> {
                        // Recorded before the possible throw, so a transition that was refused
                        // still counts as tried.
                        fullscreenCalls.append(enter);
                        if (fullscreenFails) throw std::runtime_error("no fullscreen here");
                        co_return;
                    },
                }),
                nimbral::testing::kPatientWait);
    }

    QStringList shotNames() const {
        QStringList names;
        for (const Shot &shot : shots)
            names.append(shot.fileName);
        return names;
    }

    ControllerRig rig;
    // Lets waits pass at once but keeps the intervals asked for, which is how a test can check a
    // wait of seconds without spending them.
    ImmediateTimerSource timers;
    bool fullscreenFails = false;
    QString failingScreenshot;
    QList<Shot> shots;
    QList<bool> fullscreenCalls;

private:
    // Declared after the rig so that it is destroyed first, while the logger and engine it was
    // given still exist.
    std::unique_ptr<testing::PlayerControllerPeer> m_ownController;
    PlayerController *m_controller = nullptr;
};

// Both rounds have the same expectations: a native fullscreen call that throws must change neither
// the pictures nor the playback nor the cleanup.
TEST(UiUpgradesVerificationTest, PhotographsMoviesTheFirstSeriesAndFullscreenPlaybackInOrder) {
    for (const bool fullscreenFails : {false, true}) {
        SCOPED_TRACE(fullscreenFails ? "native fullscreen fails" : "native fullscreen works");
        UiUpgradesRun run(true);
        run.fullscreenFails = fullscreenFails;
        run.run();

        // Has to stop the test on a mismatch, because the shots are indexed below.
        ASSERT_EQ(run.shotNames(), (QStringList{"08_movies_poster_grid.png", "09_series_details_episodes.png",
                                                "10_fullscreen_playback_autohide.png"}));
        EXPECT_EQ(run.shots[0].section, ContentSection::movies);
        EXPECT_EQ(run.shots[1].section, ContentSection::series);
        EXPECT_EQ(run.shots[1].openSeries, "Blender Open Chronicles");
        // A count above zero means the episode details had arrived before the picture was taken,
        // not just that the series was selected.
        EXPECT_EQ(run.shots[1].seasons, 2);
        // Fullscreen is set and the stage's 3 s auto-hide has passed before the last screenshot.
        EXPECT_EQ(run.shots[2].section, ContentSection::liveTv);
        // This is the controller's own flag, so it is true even in the round where the native call
        // throws.
        EXPECT_TRUE(run.shots[2].fullscreen);
        EXPECT_GT(run.shots[2].waitedBefore, 3s);

        // The direct stream plays under its own title and group.
        ASSERT_FALSE(run.rig.engine.openRequests.empty());
        const ChannelPtr played = run.rig.engine.openRequests.back().channel();
        ASSERT_TRUE(played);
        EXPECT_EQ(played->name(), "Big Buck Bunny 1080p FHD");
        EXPECT_EQ(played->group(), "Cinema Broadcast");
        EXPECT_EQ(played->streamUrl(), kHlsTestStream);

        // Both transitions are tried whatever the first did, and the flag ends cleared.
        EXPECT_EQ(run.fullscreenCalls, (QList<bool>{true, false}));
        EXPECT_FALSE(run.controller().isFullscreen());
        EXPECT_FALSE(testing::signedInProviderListens(run.controller()));
        // The controller, the real client and the run share this logger, so the search covers what
        // all three wrote.
        for (const SafeLogEntry &entry : run.rig.logger.entries())
            EXPECT_FALSE(entry.message().contains("panel_mega_hidden_cipherkeys_418")) << entry.message().toStdString();
    }
}

// The fake client's library is empty. The second picture is still taken, so the numbering of the
// files does not depend on what the provider offers.
TEST(UiUpgradesVerificationTest, WithoutSeriesTheSeriesSectionIsPhotographedWithoutOpeningOne) {
    UiUpgradesRun run(false);
    run.run();
    EXPECT_EQ(run.shotNames(), (QStringList{"08_movies_poster_grid.png", "09_series_details_episodes.png",
                                            "10_fullscreen_playback_autohide.png"}));
    EXPECT_EQ(run.shots[1].section, ContentSection::series);
    // Shows that no details were asked for, which the empty selection alone would not prove.
    EXPECT_EQ(run.rig.xtream->script.count("fetchSeriesDetails"), 0);
    EXPECT_FALSE(run.controller().selectedSeries());
}

TEST(UiUpgradesVerificationTest, AThrowingStepClosesTheServerAndReachesTheCaller) {
    UiUpgradesRun run(false);
    // Fails the second of three pictures, so the fullscreen step after it must never be reached.
    run.failingScreenshot = "09_series_details_episodes.png";
    EXPECT_THROW(run.run(), std::runtime_error);
    EXPECT_EQ(run.shotNames().back(), "09_series_details_episodes.png");
    EXPECT_TRUE(run.fullscreenCalls.isEmpty());
    // Checked first because the probe also answers false when no account is signed in, and the
    // next line would then say nothing about the server.
    ASSERT_TRUE(run.controller().activeXtreamCredentials());
    EXPECT_FALSE(testing::signedInProviderListens(run.controller()));
}

} // namespace
} // namespace nimbral
