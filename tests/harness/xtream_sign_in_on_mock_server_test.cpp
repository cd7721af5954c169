/*
 * Signs in to a loopback Xtream provider through the login form and checks that the account ends
 * up in the controller and in the vault. The home screen's opener puts a dialog request on the
 * router, the test takes the inputs from the fake host and builds the form's view model from them,
 * and submitting it runs the real client. The form reports its end through a callback, and the
 * saved source and its secret are read back after that.
 */
#include "application/services/xtream_service.h"
#include "core/async/run_detached.h"
#include "harness/mock_xtream_server.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/dialogs/import/xtream_login_view_model.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The sign-in form as the home screen wires it, against the real Xtream client and the loopback provider.
TEST(XtreamSignInOnMockServerTest, AnAccountAddedThroughTheFormClosesWithTrueAndIsSaved) {
    testing::ControllerRig rig;
    ControllerDependencies dependencies = rig.dependencies();
    dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(rig.logger);
    auto controller = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
    const std::unique_ptr<MockXtreamServer> server = MockXtreamServer::start(MockXtreamFixtureSet::runtime());
    const MockXtreamAccount &account = server->fixtures().account();

    HomeScreenState home;
    L10nBridge l10n(QLocale(QLocale::English));
    DialogRouter router(home);
    testing::FakeDialogPresenter host(router);
    HomeScreenDialogs openers(*controller, home, router, l10n, *rig.timers);
    // Going through the opener gives the form the same inputs the application builds, instead of
    // ones made up for the test.
    openers.openXtreamLoginDialog();
    const auto *inputs = host.topInputs<XtreamLoginDialogInputs>();
    ASSERT_NE(inputs, nullptr);

    // Empty until the form closes, which keeps "not closed yet" apart from any value it closes
    // with.
    std::optional<QVariant> closedWith;
    XtreamLoginViewModel form(
        *inputs, [&](const QVariant &result) { closedWith = result; }, l10n);
    form.setPlaylistName(QStringLiteral("Mock Provider"));
    // The full endpoint is entered here, but the stored secret is compared with the bare address
    // below: the path must be cut off before saving.
    form.setServerUrl(server->address() + QStringLiteral("/player_api.php"));
    form.setUsername(account.username);
    form.setPassword(account.password);
    form.submit();
    // submit() returns before the provider has answered; the result arrives while spinUntil below
    // is waiting.
    ASSERT_TRUE(form.busy());
    // On a timeout or a refused sign-in the form's own error text is printed with the failure.
    ASSERT_TRUE(spinUntil([&] { return closedWith.has_value(); }, nimbral::testing::kPatientWait))
        << form.errorTitle().toStdString() << ": " << form.errorMessage().toStdString();
    EXPECT_EQ(*closedWith, QVariant(true));

    ASSERT_EQ(controller->savedSources().size(), 1u);
    const SavedSourceRecord saved = controller->savedSources().front();
    EXPECT_EQ(saved.playlistName(), QStringLiteral("Mock Provider"));
    EXPECT_EQ(saved.kind(), SavedSourceKind::xtream);
    // Read from the vault and not from the controller's list, so this covers what was stored as
    // well as what is in memory.
    EXPECT_EQ(testing::runTask(rig.vault->loadIndex()).sources.size(), 1u);
    const std::optional<SavedSourceSecret> secret = testing::runTask(rig.vault->loadSecret(saved.sourceId()));
    ASSERT_TRUE(secret.has_value());
    EXPECT_EQ(secret->xtreamServerUrl(), server->address());
    EXPECT_EQ(secret->xtreamUsername(), account.username);

    // The callback above only notes the result, so the dialog is still open on the router and is
    // closed by hand. The wait that follows lets detached work end before the locals go away.
    router.closeTop();
    spinUntil([] { return async::runningDetachedTasks() == 0; });
}

} // namespace
} // namespace nimbral
