/*
 * Drives the account device view model without any QML, from opening and pairing to changing the
 * portal address, copying, opening links and reloading. A test scripts the routes of `server`,
 * calls `build` with a portal address, then calls the view model and lets `settle` run the
 * detached work to its end. Results are read from the view model's texts and flags, from the
 * requests the server recorded, and from `clipboard` and `launched`. Route handlers that sample
 * the view model show its state while a request is still under way.
 */
#include "presentation/dialogs/account/account_device_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "support/controller/controller_rig.h"
#include "support/controller/loopback_companion.h"
#include "support/fake_clipboard_service.h"
#include "support/loopback_http_server.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// The dialog's view model over the real controller, identity vault and portal client, against scripted
// portal routes on loopback.
namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::LoopbackHttpServer;
using testing::PlayerControllerPeer;
using testing::RecordedRequest;
using testing::runTask;
using testing::ScriptedResponse;

ScriptedResponse json(QByteArray body) {
    return testing::jsonReply(200, std::move(body));
}

// `%1` fills both the session id and the end of the QR address, so "s1" gives ".../pair/s1". The
// two codes differ on purpose: tests expect the confirmation code on display, and "123-456" would
// reveal that the wrong field was read.
ScriptedResponse sessionReply(const QString &sessionId, const QString &code) {
    return json(QStringLiteral(R"({"sessionId":"%1","intent":"playlists","pairingCode":"123-456",)"
                               R"("matchingConfirmationCode":"%2","qrTargetUrl":"https://portal.example.test/pair/%1",)"
                               R"("expiresAt":"2030-01-01T00:00:00Z","ttlSeconds":600})")
                    .arg(sessionId, code)
                    .toUtf8());
}

// Answers the device registration as already linked; the masked address is what later appears in
// "Linked (a***@example.test)".
void routeBootstrap(LoopbackHttpServer &server) {
    server.route("/api/device/bootstrap", json(R"({"device":{"deviceId":"ZIV-PORT-AL00-0001","isLinked":true,)"
                                               R"("ownerEmailMasked":"a***@example.test","nickname":"Den TV"}})"));
}

class AccountDeviceViewModelTest : public ::testing::Test {
protected:
    // The view model refers to the controller, so it goes first, and both wait until detached
    // tasks that may still use them have had the chance to end.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        viewModel.reset();
        m_controller.reset();
    }

    // Call it once per test: assigning `m_controller` frees an earlier controller while the
    // earlier view model still refers to it. `controller` is a plain pointer to the object owned
    // here.
    PlayerControllerPeer &build(const QString &portalBaseUrl) {
        m_controller = m_companion.build(portalBaseUrl);
        controller = m_controller.get();
        viewModel = std::make_unique<AccountDeviceViewModel>(
            *m_controller, QStringLiteral("playlists"), clipboard,
            [this](QUrl url) -> QCoro::Task<bool> {
                // Records the address instead of opening a browser and reports that nothing was
                // launched.
                launched.append(url.toString());
                co_return false;
            },
            [this] { ++closes; });
        return *m_controller;
    }

    void settle() {
        ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    }

    // The device registered and showing a session of `sessionId`.
    void openWithSession(const QString &sessionId) {
        routeBootstrap(server);
        server.route("/api/device/pairing-session", sessionReply(sessionId, QStringLiteral("ABCD2345")));
        // The session is requested through the controller before the view model is shown, so this
        // accounts for the one pairing request the tests count.
        runTask(build(server.baseUrl()).generateCompanionPairingSession("playlists"));
        viewModel->shown();
        settle();
        ASSERT_FALSE(viewModel->showsGenerateButton());
    }

    // Counts by exact target, so registration requests are left out.
    int pairingRequests(const LoopbackHttpServer &portal) const {
        int count = 0;
        for (const RecordedRequest &request : portal.requests())
            count += request.target == "/api/device/pairing-session";
        return count;
    }

    ControllerRig rig;
    LoopbackHttpServer server;
    std::shared_ptr<testing::FakeClipboardService> clipboard = std::make_shared<testing::FakeClipboardService>();
    QStringList launched;
    int closes = 0;
    PlayerControllerPeer *controller = nullptr;
    std::unique_ptr<AccountDeviceViewModel> viewModel;

private:
    // Takes a reference to `rig`, which therefore has to be declared earlier: members are built in
    // declaration order and destroyed in reverse.
    testing::LoopbackCompanion m_companion{rig};
    std::unique_ptr<PlayerControllerPeer> m_controller;
};

TEST_F(AccountDeviceViewModelTest, OpeningWithAPlaylistsSessionKeepsItWithoutANewRequest) {
    openWithSession(QStringLiteral("s1"));
    // The single request is the one made by `openWithSession`; `shown()` found the session and
    // sent none.
    EXPECT_EQ(pairingRequests(server), 1);
    EXPECT_EQ(viewModel->qrTargetUrl(), u"https://portal.example.test/pair/s1");
    EXPECT_EQ(viewModel->confirmationCode(), u"ABCD2345");
    EXPECT_EQ(viewModel->pairingStatus(), u"Linked (a***@example.test)");
    EXPECT_TRUE(viewModel->isLinked());
    EXPECT_EQ(viewModel->syncedPlaylists(), u"0 cloud playlist(s)");
    EXPECT_EQ(viewModel->runningBuild(), u"v0.6.0-preview \u2022 Build 20261028.8");
}

TEST_F(AccountDeviceViewModelTest, OpeningWithoutASessionSpinsWhileTheRequestRunsThenShowsTheCode) {
    routeBootstrap(server);
    bool busyDuringRequest = false;
    bool buttonShownDuringRequest = false;
    // Runs while the request is being answered, so it captures what the user would see in the
    // meantime. Both flags start as false and can only turn true if this handler ran.
    server.route("/api/device/pairing-session", [&](const RecordedRequest &) {
        busyDuringRequest = viewModel->generateBusy();
        buttonShownDuringRequest = viewModel->showsGenerateButton();
        return sessionReply(QStringLiteral("s1"), QStringLiteral("ABCD2345"));
    });
    build(server.baseUrl());

    // The identity is not loaded yet: the controller's placeholder.
    EXPECT_EQ(viewModel->deviceId(), u"JKY-8635-2775-8949");
    EXPECT_EQ(viewModel->pairingStatus(), u"Not Linked to an Account Yet");
    EXPECT_TRUE(viewModel->showsGenerateButton());
    EXPECT_FALSE(viewModel->generateBusy());

    viewModel->shown();
    // A second call while the first is still working must not start another request, hence the
    // count of 1 below.
    viewModel->shown();
    settle();
    EXPECT_TRUE(busyDuringRequest);
    EXPECT_TRUE(buttonShownDuringRequest);
    EXPECT_EQ(pairingRequests(server), 1);
    EXPECT_FALSE(viewModel->generateBusy());
    EXPECT_FALSE(viewModel->showsGenerateButton());
    EXPECT_EQ(viewModel->deviceId(), u"ZIV-PORT-AL00-0001");
    EXPECT_EQ(viewModel->confirmationCode(), u"ABCD2345");
    EXPECT_EQ(viewModel->portalUrl(), server.baseUrl());
}

TEST_F(AccountDeviceViewModelTest, ClosedBeforeTheRegistrationEndsAsksForNoSession) {
    routeBootstrap(server);
    server.route("/api/device/pairing-session", sessionReply(QStringLiteral("s1"), QStringLiteral("ABCD2345")));
    build(server.baseUrl());
    viewModel->shown();
    // Called before the event loop has run the registration to its end. The registration still
    // goes out, making one request in total, but the step that would ask for a session is skipped.
    viewModel->closed();
    settle();
    EXPECT_EQ(pairingRequests(server), 0);
    EXPECT_EQ(server.requests().size(), 1);
}

struct PortalCase {
    QString typed;
    // Empty: the address stays the portal's.
    QString storedAddress;
    // When unset, the message is not checked at all; it does not mean that no error is expected.
    std::optional<QString> syncError;
};

// The first case loses its outer blanks and both trailing slashes. The last one is stored as typed
// although it is reported as an error, because plain http to a remote host is not accepted.
std::vector<PortalCase> portalCases() {
    const QString closed = testing::deadPortalAddress();
    return {
        {QStringLiteral("  ") + closed + QStringLiteral("// "), closed, std::nullopt},
        // Blanks change no address; the editor still closes and a session is asked for.
        {QStringLiteral("   "), {}, std::nullopt},
        {QStringLiteral("http://portal.example.test"), QStringLiteral("http://portal.example.test"),
         QStringLiteral("Remote DarezaZuruvo Companion backend must use HTTPS (https://...).")},
    };
}

// The parameter is an index into `portalCases()`, so the cases are built inside the running test
// and not while tests are being registered.
class AccountDeviceSaveAndConnect : public AccountDeviceViewModelTest, public ::testing::WithParamInterface<int> {};

TEST_P(AccountDeviceSaveAndConnect, StoresTheTrimmedAddressThenAsksForASession) {
    const PortalCase c = portalCases()[static_cast<std::size_t>(GetParam())];
    routeBootstrap(server);
    server.route("/api/device/pairing-session", sessionReply(QStringLiteral("s1"), QStringLiteral("ABCD2345")));
    build(server.baseUrl());
    viewModel->shown();
    settle();
    ASSERT_FALSE(viewModel->showsGenerateButton());
    viewModel->togglePortalEditor();
    ASSERT_TRUE(viewModel->portalEditorOpen());
    EXPECT_EQ(viewModel->portalToggleLabel(), u"Hide Portal URL");
    viewModel->setPortalUrl(c.typed);
    viewModel->saveAndConnect();
    settle();
    EXPECT_FALSE(viewModel->portalEditorOpen());
    EXPECT_EQ(viewModel->portalToggleLabel(), u"Companion Server URL");
    EXPECT_EQ(controller->companionState().portalBaseUrl(),
              c.storedAddress.isEmpty() ? server.baseUrl() : c.storedAddress);
    // Opening made one request. Blanks keep the address, so saving asks the same server again and
    // the count reaches 2; with a moved address this server hears nothing more and stays at 1.
    if (c.storedAddress.isEmpty()) {
        EXPECT_EQ(pairingRequests(server), 2);
        EXPECT_FALSE(viewModel->showsGenerateButton());
    } else {
        // The address moved: the old code is gone and the new address gives none.
        EXPECT_EQ(pairingRequests(server), 1);
        EXPECT_TRUE(viewModel->showsGenerateButton());
        EXPECT_TRUE(viewModel->qrTargetUrl().isEmpty());
    }
    if (c.syncError) {
        EXPECT_EQ(viewModel->syncError(), *c.syncError);
    }
}

// One index per entry of `portalCases()`. A new case runs only if its index is added here, and an
// index past the end would read outside the vector.
INSTANTIATE_TEST_SUITE_P(Addresses, AccountDeviceSaveAndConnect, ::testing::Values(0, 1, 2));

TEST_F(AccountDeviceViewModelTest, TheOldCodeIsGoneUntilTheNewPortalAnswers) {
    openWithSession(QStringLiteral("s1"));
    LoopbackHttpServer next;
    routeBootstrap(next);
    // Starts as true so that the test fails if the handler is never reached.
    bool oldCodeShownDuringRequest = true;
    next.route("/api/device/pairing-session", [&](const RecordedRequest &) {
        oldCodeShownDuringRequest = !viewModel->showsGenerateButton();
        return sessionReply(QStringLiteral("s2"), QStringLiteral("WXYZ6789"));
    });
    // The trailing slash has to be dropped for the routes of `next` to match.
    viewModel->setPortalUrl(next.baseUrl() + QStringLiteral("/"));
    runTask(viewModel->submitPortalUrl());
    EXPECT_FALSE(oldCodeShownDuringRequest);
    EXPECT_EQ(viewModel->confirmationCode(), u"WXYZ6789");
    EXPECT_EQ(viewModel->qrTargetUrl(), u"https://portal.example.test/pair/s2");
}

TEST_F(AccountDeviceViewModelTest, OnlyTheLastCopyIsConfirmed) {
    openWithSession(QStringLiteral("s1"));
    EXPECT_TRUE(viewModel->statusMessage().isEmpty());
    viewModel->copyDeviceId();
    EXPECT_EQ(viewModel->statusMessage(), u"Device ID copied to clipboard");
    viewModel->copyPairingCode();
    EXPECT_EQ(viewModel->statusMessage(), u"Pairing code copied to clipboard");
    // Both copies reach the clipboard in order, while the status line keeps just the latest
    // confirmation.
    EXPECT_EQ(clipboard->texts, (QStringList{"ZIV-PORT-AL00-0001", "ABCD2345"}));
}

TEST_F(AccountDeviceViewModelTest, OnlyExactHttpAndHttpsAddressesReachTheBrowser) {
    build(testing::deadPortalAddress());
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("ftp://x"), {}},
        {QStringLiteral("HTTP://x"), {}},
        {QStringLiteral("javascript:alert(1)"), {}},
        {QStringLiteral(" https://x "), QStringLiteral("https://x")},
        {QStringLiteral("http://portal.example.test/pair/s1"), QStringLiteral("http://portal.example.test/pair/s1")},
    };
    for (const auto &[address, opened] : cases) {
        SCOPED_TRACE(address.toStdString());
        // The list is shared by all rounds; without clearing it, an address opened earlier would
        // count for the next one.
        launched.clear();
        runTask(viewModel->openInBrowser(address));
        EXPECT_EQ(launched, opened.isEmpty() ? QStringList() : QStringList{opened});
    }
}

TEST_F(AccountDeviceViewModelTest, AFailingBrowserLaunchIsSilent) {
    PlayerControllerPeer &controller = build(testing::deadPortalAddress());
    AccountDeviceViewModel failing(
        controller, QStringLiteral("playlists"), clipboard,
        [](QUrl) -> QCoro::Task<bool> {
            throw std::runtime_error("no browser");
            // Never reached, but it makes the lambda a coroutine: the exception is kept in the
            // task and appears when the view model awaits it, not at the call.
            co_return false;
        },
        [] {});
    runTask(failing.openInBrowser(QStringLiteral("https://x")));
    EXPECT_TRUE(failing.statusMessage().isEmpty());
}

TEST_F(AccountDeviceViewModelTest, DuringASyncReloadAndNewCodeWorkButGenerateDoesNot) {
    openWithSession(QStringLiteral("s1"));
    EXPECT_EQ(viewModel->reloadLabel(), u"Reload Cloud Playlists");
    CompanionDeviceState::Changes syncing;
    syncing.isSyncing = true;
    controller->m_companionState = controller->companionState().copyWith(syncing);
    emit controller->changed();
    EXPECT_EQ(viewModel->reloadLabel(), u"Syncing Cloud Playlists...");
    // A running sync alone makes generating busy, with no pairing request under way, while asking
    // for a new code stays possible.
    EXPECT_TRUE(viewModel->generateBusy());
    EXPECT_TRUE(viewModel->newCodeEnabled());

    controller->seams.hold(QStringLiteral("reloadCompanionAndPlaylists"));
    viewModel->reload();
    EXPECT_EQ(controller->seams.callsOf(QStringLiteral("reloadCompanionAndPlaylists")),
              QStringList{"reloadCompanionAndPlaylists(false)"});
    // Released before `settle`, which needs the number of detached tasks to fall to zero.
    controller->seams.release(QStringLiteral("reloadCompanionAndPlaylists"));
    settle();
}

} // namespace
} // namespace nimbral
