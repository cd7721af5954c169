/*
 * Plays the home screen run with a real vault folder and the real Xtream client against the run's
 * own loopback server, then checks the controller, the log and the clean-up. HomeScreenRun
 * prepares everything in its constructor and leaves the start to run(), so a test can first choose
 * a screenshot that fails. The callback notes the file name and the number of saved sources at
 * each shot, which shows the order in which the run did things.
 */
#include "harness/home_screen_verification.h"

#include "application/player_controller.h"
#include "application/services/xtream_service.h"
#include "harness/immediate_timer_source.h"
#include "harness/signed_in_provider_probe.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::ImmediateTimerSource;
using testing::runTask;

// Keeps the order in which the set is walked, so comparisons with the result check that order too.
QStringList idsOf(const IdSet &ids) {
    return QStringList(ids.begin(), ids.end());
}

// The run on a controller of fakes with the real vault in a temporary folder, signing in through the real
// Xtream client to the run's loopback server, with time passing at once.
class HomeScreenRun {
public:
    HomeScreenRun() : vaultRoot(m_parent.path() + QStringLiteral("/nimbral_verify_x")) {
        // The folder must exist beforehand, or the later check that it is gone would prove
        // nothing.
        QDir().mkpath(vaultRoot);
        ControllerDependencies dependencies = rig.dependencies();
        // Replaces the fake client before the controller is built from these dependencies.
        dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(rig.logger);
        m_controller = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
        runTask(m_controller->initialize(false));
    }

    PlayerController &controller() { return *m_controller; }

    // An exception of the run leaves through here, while this object and its controller stay alive
    // for the test to inspect.
    void run() {
        runTask(runHomeScreenVerification(HomeScreenVerificationTools{
                    .controller = controller(),
                    .vault = rig.vault->storage(),
                    .temporaryDirectory = vaultRoot,
                    .logger = rig.logger,
                    .timers = timers,
                    .clock = clock,
                    .screenshot = [this](QString fileName) -> QCoro::Task<> {
                        // Both notes are made before the possible throw, so the failing shot is
                        // counted as well.
                        shots.append(fileName);
                        savedSourcesAtShot.append(controller().savedSources().size());
                        if (fileName == failingScreenshot) throw std::runtime_error("the renderer is gone");
                        co_return;
                    },
                }),
                nimbral::testing::kPatientWait);
    }

    ControllerRig rig;
    ImmediateTimerSource timers;
    // A fixed time, 15 December 2026 at 10:00 UTC, passed to the run in place of the rig's clock.
    FakeClock clock{Instant::fromUtcFields(2026, 12, 15, 10, 0, 0)};
    QString failingScreenshot;
    QStringList shots;
    QList<std::size_t> savedSourcesAtShot;

private:
    QTemporaryDir m_parent;
    std::unique_ptr<testing::PlayerControllerPeer> m_controller;

public:
    // Declared after m_parent because its initializer reads that folder's path, and members are
    // initialized in the order of their declaration.
    const QString vaultRoot;
};

// The favourites, recent channels and resume entries checked here belong to a source that did not
// yet exist when they were stored.
TEST(HomeScreenVerificationTest, TheActivityPlantedBeforeTheSourceExistsIsWhatItsConnectApplies) {
    HomeScreenRun run;
    run.run();
    PlayerController &controller = run.controller();

    EXPECT_EQ(run.shots, (QStringList{"11_welcome_screen_no_source.png", "12_home_screen_saved_source.png"}));
    // The welcome view is photographed before any source exists.
    EXPECT_EQ(run.savedSourcesAtShot, (QList<std::size_t>{0, 1}));

    // The id must match the one the activity was stored under, or the connect would find nothing
    // to apply.
    ASSERT_EQ(controller.activeSourceId(), std::optional<QString>("src_synth_demo_home"));
    ASSERT_EQ(controller.savedSources().size(), 1u);
    EXPECT_EQ(controller.savedSources().front().playlistName(), "Living Room 4K");
    EXPECT_TRUE(controller.savedSources().front().rememberOnDevice());

    EXPECT_EQ(idsOf(controller.favoriteChannelIds()), (QStringList{"xtream_live_10001", "xtream_live_10002"}));
    EXPECT_EQ(idsOf(controller.favoriteMovieIds()), QStringList{"xtream_vod_30001"});
    EXPECT_EQ(idsOf(controller.favoriteSeriesIds()), QStringList{"xtream_series_40401"});
    QStringList recent;
    for (const ChannelPtr &channel : controller.recentChannels())
        recent.append(channel->name());
    EXPECT_EQ(recent, (QStringList{"Synthetic Broadcast HD #1", "Synthetic Broadcast HD #2"}));
    // A film's key holds one id, an episode's key the series id followed by the episode id. The
    // order of the list is checked as well.
    QStringList resumeKeys;
    for (const ContinueWatchingEntry &entry : *controller.continueWatchingEntries())
        resumeKeys.append(entry.contentKey());
    EXPECT_EQ(resumeKeys,
              (QStringList{"movie:xtream_vod_30001", "episode:xtream_series_40401:ep_5001", "movie:xtream_vod_30002"}));

    // The home dashboard of the library under the provider address.
    ASSERT_TRUE(controller.playlist());
    // The label names the provider address, although the library itself was loaded from loopback.
    EXPECT_EQ(controller.playlist()->sanitizedSourceLabel(), "https://streams.example.com");
    EXPECT_EQ(controller.playlist()->channels().size(), 48u);
    EXPECT_TRUE(controller.isHomeOpen());

    EXPECT_FALSE(QDir(run.vaultRoot).exists());
    EXPECT_FALSE(testing::signedInProviderListens(run.controller()));
    // Looks through entries of every level and prints the message that contains the text.
    for (const SafeLogEntry &entry : run.rig.logger.entries())
        EXPECT_FALSE(entry.message().contains("fake_samples_cipher_7352")) << entry.message().toStdString();
}

TEST(HomeScreenVerificationTest, AThrowingStepClosesTheServerAndDeletesTheFolderFirst) {
    HomeScreenRun run;
    run.failingScreenshot = "12_home_screen_saved_source.png";
    // The error must reach the caller, and the clean-up has to be finished by then.
    EXPECT_THROW(run.run(), std::runtime_error);
    // The welcome shot and the failing one; nothing is photographed after it.
    EXPECT_EQ(run.shots.size(), 2);
    EXPECT_FALSE(QDir(run.vaultRoot).exists());
    // Proves that the sign-in took place, so that the next line really asks about a server that
    // had been running.
    ASSERT_TRUE(run.controller().activeXtreamCredentials());
    EXPECT_FALSE(testing::signedInProviderListens(run.controller()));
}

} // namespace
} // namespace nimbral
