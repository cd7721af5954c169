/*
 * Tries out the callbacks that HarnessEntries builds for the companion run, with a real dialog
 * router and a fake presenter. The conditions for opening the account dialog are added one at a
 * time, first the router and then its host, and the same call is repeated after each.
 */
#include "harness/harness_entries.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::FakeDialogPresenter;

class CompanionToolEntries final : public HarnessEntries {
public:
    using HarnessEntries::HarnessEntries;
    // Makes the protected builder callable from the test.
    CompanionVerificationTools tools(PlayerController &controller, SourceVaultStorage &vault, SafeLogger &logger) {
        return _companionVerificationTools(controller, vault, logger);
    }
};

TEST(HarnessEntriesCompanionTest, TheAccountDialogOpensUntrackedOnlyWithAHostAndClosesAsTheTopDialog) {
    ControllerRig rig;
    PlayerController &controller = rig.build();
    HomeScreenState home;
    DialogRouter router(home);
    CompanionToolEntries entries(
        HarnessServices{controller, rig.logger, rig.vault->storage(), rig.engine, std::nullopt, [](int) {}});
    // Built before a router is set, so the callbacks must look the router up when they are called,
    // not when they are made.
    const CompanionVerificationTools tools = entries.tools(controller, rig.vault->storage(), rig.logger);

    EXPECT_FALSE(tools.windowBuilt());
    EXPECT_FALSE(tools.pressButton(QStringLiteral("dialog_reload_companion_button")));
    EXPECT_FALSE(tools.openAccountDialog()) << "no router";
    entries.setDialogRouter(&router);
    EXPECT_FALSE(tools.openAccountDialog()) << "a router without a host";
    EXPECT_FALSE(router.isAnyOpen());

    // Constructing the presenter on the router gives it the host it lacked.
    FakeDialogPresenter presenter(router);
    ASSERT_TRUE(tools.openAccountDialog());
    EXPECT_EQ(presenter.shown, QStringList{"account_device_dialog"});
    ASSERT_NE(presenter.top(), nullptr);
    // An untracked dialog must not make the home state report an open one.
    EXPECT_FALSE(presenter.top()->tracked);
    EXPECT_FALSE(home.isTrackedDialogOpen());

    tools.closeTopDialog();
    EXPECT_FALSE(router.isAnyOpen());
    tools.closeTopDialog(); // nothing left to close
    // Lets the detached work of the dialog finish before the tasks are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(async::runningDetachedTasks(), 0u);
}

} // namespace
} // namespace nimbral
