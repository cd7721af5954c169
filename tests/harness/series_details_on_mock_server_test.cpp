/*
 * The series details page is tested end to end: a real Xtream client talks to a local mock
 * provider, the controller loads a series from it, and the view model turns the result into texts.
 * The order matters: connect, select a series, wait for its details, and only then build the page.
 */
#include "application/services/xtream_service.h"
#include "core/async/run_detached.h"
#include "harness/mock_xtream_server.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/details/series_details_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The series page over the real Xtream client and details builder, fed by the loopback provider.
TEST(SeriesDetailsOnMockServerTest, TheUiUpgradesSeriesOpensWithTwoSeasons) {
    testing::ControllerRig rig;
    ControllerDependencies dependencies = rig.dependencies();
    // Only the Xtream client is swapped for the real one; this must come before the controller is
    // built from these dependencies.
    dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(rig.logger);
    auto controller = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
    const std::unique_ptr<MockXtreamServer> server = MockXtreamServer::start(MockXtreamFixtureSet::uiUpgrades());

    const XtreamConnectResult connected =
        testing::runTask(controller->connectXtreamCodes(server->fixtures().account().credentials(server->address())),
                         nimbral::testing::kPatientWait);
    // Stops the test before front() is called on a list that a failed connection could leave
    // empty.
    ASSERT_TRUE(connected.success);
    ASSERT_FALSE(controller->filteredSeries()->empty());
    testing::runTask(controller->selectSeries(controller->filteredSeries()->front()), nimbral::testing::kPatientWait);
    ASSERT_TRUE(spinUntil([&] { return !controller->isLoadingSeriesDetails(); }, nimbral::testing::kPatientWait));
    ASSERT_TRUE(controller->selectedSeriesDetails());

    HomeScreenState home;
    L10nBridge l10n(QLocale(QLocale::English));
    SeriesDetailsViewModel page(*controller, home, l10n, DetailsPageServices{});
    EXPECT_EQ(page.page().title, "Blender Open Chronicles");
    EXPECT_EQ(page.body().kind, static_cast<int>(SeriesDetailsViewModel::Body::Season));
    EXPECT_EQ(page.body().seasonLabels, (QStringList{"Season 1 (4)", "Season 2 (2)"}));
    // The chip counts both seasons, 4+2 = 6 episodes, while the episode list holds just the 4 of
    // the season shown.
    EXPECT_EQ(page.page().chipText, "2 Seasons • 6 Episodes");
    EXPECT_EQ(page.episodes()->rowCount(), 4);
    EXPECT_EQ(page.hero()->state().primaryLabel, "Play S01E01");

    // Detached tasks are given time to end while the controller and rig still exist, since leaving
    // the scope destroys them.
    server->close();
    spinUntil([] { return async::runningDetachedTasks() == 0; });
}

} // namespace
} // namespace nimbral
