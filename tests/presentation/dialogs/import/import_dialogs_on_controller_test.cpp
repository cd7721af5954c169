/*
 * Exercises the import, sign-in and direct stream view models with no QML, over a controller built
 * on scripted fakes. The openers create a view model and hand it to the router, and the fake
 * presenter gives the test the request on top, whose view model is then cast to its concrete type.
 * A submit may still have work running when it returns, so the tests spin until the router,
 * controller or engine shows the outcome. Detached tasks must end before the fixture's members go.
 */
#include "presentation/dialogs/import/direct_stream_view_model.h"
#include "presentation/dialogs/import/playlist_import_view_model.h"
#include "presentation/dialogs/import/xtream_login_view_model.h"

#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/dialogs/import/fake_import_requests.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::FakeDialogPresenter;
using testing::spinUntil;

// The three dialogs as the home screen opens them, over the controller on fakes.
class ImportDialogsOnControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = &rig.build();
        // Built here and not in the member list, because the openers need the controller, which
        // exists only after the rig has built it.
        openers.emplace(*controller, home, router, l10n, *rig.timers);
        openers->setFileDialogs(fileDialogs);
    }
    void TearDown() override {
        spinUntil([] { return async::runningDetachedTasks() == 0; });
    }

    template <typename ViewModel> ViewModel *topViewModel() {
        // Null means either that nothing is open or that the top dialog is of another type, so
        // tests assert on the result before using it.
        const DialogRequest *request = host.top();
        return request ? qobject_cast<ViewModel *>(request->viewModel.get()) : nullptr;
    }

    ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState home;
    L10nBridge l10n{QLocale(QLocale::English)};
    DialogRouter router{home};
    FakeDialogPresenter host{router};
    std::shared_ptr<testing::FakeFileDialogs> fileDialogs = std::make_shared<testing::FakeFileDialogs>();
    // Declared last, so it is destroyed first, while the router and home state it was given still
    // exist.
    std::optional<HomeScreenDialogs> openers;
};

TEST_F(ImportDialogsOnControllerTest, TypingAnAccountAddressMasksItsPasswordOnlyOnceItIsSent) {
    openers->openImportDialog();
    auto *dialog = topViewModel<PlaylistImportViewModel>();
    ASSERT_NE(dialog, nullptr);
    dialog->setPlaylistName(QStringLiteral("Home"));
    const QString address = QStringLiteral("http://h/get.php?username=ab&password=secret");
    // Feeds each prefix as typing would, so the view model also sees "password=se". Had it
    // registered that as a secret, the log line "typed se" below would come out masked.
    for (qsizetype length = 1; length <= address.size(); ++length)
        dialog->setUrl(address.left(length));
    EXPECT_TRUE(dialog->xtreamDetected());
    rig.logger.info(QStringLiteral("Test"), QStringLiteral("typed se"));
    EXPECT_EQ(rig.logger.entries().back().message(), QStringLiteral("typed se"));

    dialog->submitRemoteUrl();
    // The submit has made the whole password known to the logger, so "secret" is now replaced
    // within the message.
    rig.logger.info(QStringLiteral("Test"), QStringLiteral("sent secret"));
    EXPECT_EQ(rig.logger.entries().back().message(), QStringLiteral("sent <redacted>"));
    ASSERT_TRUE(spinUntil([&] { return !router.isAnyOpen(); }));
    EXPECT_EQ(rig.xtream->script.calls().size(), 1) << "the account was signed in to, not downloaded";
}

TEST_F(ImportDialogsOnControllerTest, TheSwitchLinkOpensAnEmptySignInAfterTheImportClosed) {
    openers->openImportDialog();
    auto *dialog = topViewModel<PlaylistImportViewModel>();
    ASSERT_NE(dialog, nullptr);
    dialog->switchToXtream();
    // One open dialog but two shown names: the import closed before the sign-in opened.
    ASSERT_EQ(router.openDialogIds().size(), 1u) << "the import dialog is gone";
    EXPECT_EQ(host.shown, (QStringList{QStringLiteral("PlaylistImportDialog"), QStringLiteral("XtreamLoginDialog")}));
    auto *signIn = topViewModel<XtreamLoginViewModel>();
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->password(), QString());
    signIn->cancel();
    EXPECT_FALSE(router.isAnyOpen());
}

TEST_F(ImportDialogsOnControllerTest, ADirectStreamClosesThenPlaysTheWholeAddress) {
    openers->openDirectStreamDialog();
    auto *dialog = topViewModel<DirectStreamViewModel>();
    ASSERT_NE(dialog, nullptr);
    dialog->submit();
    EXPECT_EQ(dialog->urlError(), QStringLiteral("URL cannot be empty."));
    dialog->setUrl(QStringLiteral("rtmp://h/x"));
    EXPECT_EQ(dialog->urlError(), QString()) << "typing clears the error";
    dialog->submit();
    EXPECT_EQ(dialog->urlError(), QStringLiteral("Unsupported URL scheme \"rtmp\". Use http:// or https://."));
    EXPECT_TRUE(router.isAnyOpen());

    dialog->setUrl(QStringLiteral(" http://cdn.test/a.m3u8|Referer=x "));
    // A title of spaces counts as none, so the name is built from scheme, host and stream kind.
    // The address loses its outer spaces but keeps the part after the pipe.
    dialog->setTitle(QStringLiteral("   "));
    dialog->submit();
    EXPECT_FALSE(router.isAnyOpen());
    ASSERT_TRUE(spinUntil([&] { return !rig.engine.openRequests.empty(); }));
    const ChannelPtr &channel = rig.engine.openRequests.back().channel();
    EXPECT_EQ(channel->streamUrl(), QStringLiteral("http://cdn.test/a.m3u8|Referer=x"));
    EXPECT_EQ(channel->name(), QStringLiteral("Direct Stream (HTTP • cdn.test (HLS))"));
    EXPECT_EQ(channel->group(), QStringLiteral("Direct Stream Test"));
}

TEST_F(ImportDialogsOnControllerTest, ADirectStreamClosesBeforeItIsHandedOn) {
    QStringList events;
    DirectStreamDialogInputs inputs;
    // Both callbacks append to one list, which turns the order of closing and handing on into
    // something the test can compare.
    inputs.open = [&](QString address, std::optional<QString> title, QString group) {
        events.append(QStringLiteral("open ") + address + u' ' + title.value_or(QStringLiteral("<none>")) + u' ' +
                      group);
    };
    DirectStreamViewModel dialog(
        std::move(inputs), [&] { events.append(QStringLiteral("closed")); }, l10n);
    dialog.setUrl(QStringLiteral("https://h/live/a.ts"));
    dialog.setTitle(QStringLiteral(" News "));
    dialog.submit();
    EXPECT_EQ(events, (QStringList{QStringLiteral("closed"),
                                   QStringLiteral("open https://h/live/a.ts News Direct Stream Test")}));
}

TEST_F(ImportDialogsOnControllerTest, AHostCloseCancelsNothingAndTheImportStillApplies) {
    openers->openImportDialog();
    auto *dialog = topViewModel<PlaylistImportViewModel>();
    ASSERT_NE(dialog, nullptr);
    // Keeps the load pending, so that the dialog can be dismissed while the import is still
    // running.
    rig.playlistLoader->script.hold(QStringLiteral("loadFromUrl"));
    dialog->setPlaylistName(QStringLiteral("Home"));
    dialog->setUrl(QStringLiteral("http://h/list.m3u"));
    dialog->submitRemoteUrl();
    ASSERT_TRUE(controller->isPlaylistLoading());
    router.dismissedByUser(host.lastId);
    EXPECT_TRUE(controller->isPlaylistLoading()) << "nothing cancelled";
    // The load ends with no dialog left, and the playlist must still reach the controller.
    rig.playlistLoader->script.release(QStringLiteral("loadFromUrl"));
    ASSERT_TRUE(spinUntil([&] { return !controller->isPlaylistLoading(); }));
    EXPECT_NE(controller->playlist(), nullptr);
}

} // namespace
} // namespace nimbral
