/*
 * Drives an XtreamLoginViewModel through filling, submitting, cancelling and closing, with a fake
 * that records connection requests in place of a server. A submit that passes the checks adds an
 * entry to requests.connects, holding the credentials, options and progress callback; the test
 * then reports phases and answers it by hand, at a moment of its choosing. Several tests use that
 * to deliver answers late: after a cancel, after a newer request, or after the view model is gone.
 * Closing is seen through requests.events and cancelling through requests.cancels.
 */
#include "presentation/dialogs/import/xtream_login_view_model.h"

#include "presentation/dialogs/import/fake_import_requests.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::FakeImportRequests;

class XtreamLoginViewModelTest : public ::testing::Test {
protected:
    // The default prefill gives an empty form; the edit mode test passes a filled one.
    void makeViewModel(XtreamLoginPrefill prefill = {}) {
        viewModel =
            std::make_unique<XtreamLoginViewModel>(requests.xtreamInputs(std::move(prefill)), requests.closer(), l10n);
    }
    // Goes through the public setters, so it has the same effects as typing, such as clearing a
    // field's old error.
    void fill(const QString &name, const QString &server, const QString &user, const QString &password) {
        viewModel->setPlaylistName(name);
        viewModel->setServerUrl(server);
        viewModel->setUsername(user);
        viewModel->setPassword(password);
    }
    // Values that pass all four checks. The server has no scheme on purpose, since the form
    // accepts a bare host and port.
    void fillValid() {
        fill(QStringLiteral("Home"), QStringLiteral("h:8080"), QStringLiteral("ann"), QStringLiteral("pw"));
    }

    L10nBridge l10n{QLocale(QLocale::English)};
    FakeImportRequests requests;
    // Held by pointer so that a test can destroy the view model while a request is still open.
    std::unique_ptr<XtreamLoginViewModel> viewModel;
};

TEST_F(XtreamLoginViewModelTest, ChecksAllFourFieldsAtOnceAndSendsOnlyValidInput) {
    makeViewModel();
    viewModel->submit();
    EXPECT_EQ(viewModel->playlistNameError(), QStringLiteral("Enter a Playlist Name (e.g. Home IPTV or Family)."));
    // Only the start of the message is compared, so the example address inside it can change
    // without breaking the test.
    EXPECT_TRUE(viewModel->serverUrlError().startsWith(QStringLiteral("Server URL cannot be empty (e.g. http://")));
    EXPECT_EQ(viewModel->usernameError(), QStringLiteral("Enter your Xtream Codes username."));
    EXPECT_EQ(viewModel->passwordError(), QStringLiteral("Enter your Xtream Codes password."));
    EXPECT_TRUE(requests.connects.empty());
    EXPECT_FALSE(viewModel->busy()) << "Connect stays enabled";

    // Blank-only user name and password count as empty; a passing field loses its old error.
    fill(QStringLiteral("Home"), QStringLiteral("ftp://h"), QStringLiteral("   "), QStringLiteral("pw"));
    viewModel->submit();
    EXPECT_EQ(viewModel->playlistNameError(), QString());
    EXPECT_EQ(viewModel->serverUrlError(), QStringLiteral("Unsupported URL scheme \"ftp\". Use http:// or https://."));
    EXPECT_EQ(viewModel->usernameError(), QStringLiteral("Enter your Xtream Codes username."));
    EXPECT_EQ(viewModel->passwordError(), QString());
    EXPECT_TRUE(requests.connects.empty());

    // Typing in one field clears only that field's error.
    viewModel->setUsername(QStringLiteral(" ann "));
    EXPECT_EQ(viewModel->usernameError(), QString());
    EXPECT_FALSE(viewModel->serverUrlError().isEmpty());

    viewModel->setServerUrl(QStringLiteral(" h:8080/player_api.php "));
    viewModel->selectFormat(true);
    // Remembering is on by default, so one toggle turns it off, and the sent options must show
    // that.
    viewModel->toggleRemember();
    viewModel->submit();
    ASSERT_EQ(requests.connects.size(), 1u);
    const auto &sent = *requests.connects[0];
    EXPECT_EQ(sent.credentials.serverUrl, QStringLiteral("http://h:8080"));
    EXPECT_EQ(sent.credentials.username, QStringLiteral("ann"));
    EXPECT_EQ(sent.credentials.password, QStringLiteral("pw"));
    EXPECT_EQ(sent.credentials.preferredFormat, XtreamStreamFormat::hls);
    EXPECT_EQ(sent.options.playlistName, QStringLiteral("Home"));
    EXPECT_FALSE(sent.options.rememberOnDevice);
    EXPECT_TRUE(viewModel->busy());
    EXPECT_EQ(viewModel->phase(), ImportPhase::connecting);
    EXPECT_EQ(viewModel->phaseDetail(), QStringLiteral("Connecting & validating Xtream account..."));
}

TEST_F(XtreamLoginViewModelTest, ABusyRequestLocksTheFormFollowsItsPhasesAndClosesWithTrueOnSuccess) {
    makeViewModel();
    fillValid();
    viewModel->submit();
    EXPECT_EQ(viewModel->connectLabel(), QStringLiteral("Connecting..."));
    EXPECT_EQ(viewModel->cancelLabel(), QStringLiteral("Cancel Request"));

    // Enter, chips and the remember row do nothing while busy; the eye still toggles.
    viewModel->submit();
    viewModel->selectFormat(true);
    viewModel->toggleRemember();
    viewModel->toggleObscurePassword();
    // Still one request, so the second submit did not start another. The format and the remember
    // setting also keep the values that were sent with the first.
    EXPECT_EQ(requests.connects.size(), 1u);
    EXPECT_FALSE(viewModel->hlsSelected());
    EXPECT_TRUE(viewModel->rememberOnDevice());
    // Showing the password changes nothing in the request that is running, so this switch is not
    // locked with the others.
    EXPECT_FALSE(viewModel->obscurePassword());
    EXPECT_EQ(viewModel->passwordToggleTooltip(), QStringLiteral("Hide Password"));

    // The button label follows the phase, while the detail line shows the text passed with it.
    requests.connects[0]->options.onPhaseProgress(ImportPhase::saving, QStringLiteral("Saving library cache..."));
    EXPECT_EQ(viewModel->connectLabel(), QStringLiteral("Saving..."));
    EXPECT_EQ(viewModel->phaseDetail(), QStringLiteral("Saving library cache..."));

    requests.connects[0]->answer({true, std::nullopt, std::nullopt});
    EXPECT_EQ(requests.events, QStringList{QStringLiteral("closed true")});
}

TEST_F(XtreamLoginViewModelTest, FailuresShowTheResultOrTheDefaultsAndKeepTheFields) {
    makeViewModel();
    fillValid();
    // The result holds the success flag, then an optional title and message; title and message
    // below are what the card should show for it.
    struct Case {
        const char *name;
        XtreamConnectResult result;
        const char *title;
        const char *message;
    };
    // The second row leaves both texts out, so the defaults must appear. It runs on the same view
    // model, which also shows that the first row's texts do not linger.
    const Case cases[] = {
        {"the result's texts",
         {false, QStringLiteral("Xtream Authentication Failed"), QStringLiteral("Bad login.")},
         "Xtream Authentication Failed",
         "Bad login."},
        {"no texts",
         {false, std::nullopt, std::nullopt},
         "Xtream Connection Failed",
         "Could not authenticate or load content from the Xtream server."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewModel->submit();
        // Takes the newest entry, because each pass adds one request to the same list.
        requests.connects.back()->answer(c.result);
        EXPECT_FALSE(viewModel->busy());
        EXPECT_EQ(viewModel->phase(), ImportPhase::failed);
        EXPECT_TRUE(viewModel->showErrorCard());
        EXPECT_EQ(viewModel->errorTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(viewModel->errorMessage(), QString::fromUtf8(c.message));
        // The second pass relies on this: it submits again without filling the form, so a failure
        // must not empty the fields.
        EXPECT_EQ(viewModel->username(), QStringLiteral("ann"));
        EXPECT_EQ(viewModel->connectLabel(), QStringLiteral("Connect"));
    }
    // Typing in the user name hides the card.
    viewModel->setUsername(QStringLiteral("bob"));
    EXPECT_FALSE(viewModel->showErrorCard());
    EXPECT_TRUE(requests.events.isEmpty());
}

TEST_F(XtreamLoginViewModelTest, CancelStaysOpenWithItsCardThenTheCancelledResultAndCancelWhileIdleCloses) {
    makeViewModel();
    fillValid();
    viewModel->submit();
    // A busy cancel stops the request but keeps the dialog open, and the card appears at once,
    // before the request has answered. The phase returns to idle, not failed.
    viewModel->cancel();
    EXPECT_EQ(requests.cancels, 1);
    EXPECT_FALSE(viewModel->busy());
    EXPECT_EQ(viewModel->phase(), ImportPhase::idle);
    EXPECT_EQ(viewModel->errorTitle(), QStringLiteral("Connection Canceled"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Canceled Xtream API request."));
    EXPECT_TRUE(requests.events.isEmpty());

    // No newer request has started, so the cancelled request's own result is still accepted and
    // its message replaces the one shown at the cancel.
    requests.connects[0]->answer(
        {false, QStringLiteral("Connection Canceled"), QStringLiteral("Canceled Xtream API connection.")});
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Canceled Xtream API connection."));

    viewModel->cancel();
    EXPECT_EQ(requests.cancels, 1) << "idle: nothing to cancel";
    EXPECT_EQ(requests.events, QStringList{QStringLiteral("closed false")});
}

TEST_F(XtreamLoginViewModelTest, AReplacedRequestsProgressAndResultChangeNothing) {
    makeViewModel();
    fillValid();
    viewModel->submit();
    viewModel->cancel();
    // Submitting again makes the first request obsolete. Its late result is then ignored, unlike
    // in the cancel test, where nothing had replaced it.
    viewModel->submit();
    ASSERT_EQ(requests.connects.size(), 2u);
    // Both callbacks of the old request fire while the new one runs. Accepting either would show a
    // wrong phase, or end the busy state with a cancel card.
    requests.connects[0]->options.onPhaseProgress(ImportPhase::saving, QStringLiteral("Saving..."));
    requests.connects[0]->answer({false, QStringLiteral("Connection Canceled"), QStringLiteral("Canceled.")});
    EXPECT_TRUE(viewModel->busy());
    EXPECT_EQ(viewModel->phase(), ImportPhase::connecting);
    EXPECT_FALSE(viewModel->showErrorCard());

    // The current request must still get through, so ignoring the old one has not cut off answers
    // altogether.
    requests.connects[1]->answer({true, std::nullopt, std::nullopt});
    EXPECT_EQ(requests.events, QStringList{QStringLiteral("closed true")});
}

TEST_F(XtreamLoginViewModelTest, AViewModelClosedByItsHostCancelsNothingAndIgnoresLateAnswers) {
    makeViewModel();
    fillValid();
    viewModel->submit();
    // Destroys the view model with its request still open. The fake keeps the callbacks, so the
    // two calls below run after the view model is gone and must not touch it.
    viewModel.reset();
    requests.connects[0]->options.onPhaseProgress(ImportPhase::saving, QStringLiteral("Saving..."));
    requests.connects[0]->answer({true, std::nullopt, std::nullopt});
    // Destruction alone does not count as a cancel; only calling cancel while busy raises this
    // count.
    EXPECT_EQ(requests.cancels, 0);
    EXPECT_TRUE(requests.events.isEmpty());
}

TEST_F(XtreamLoginViewModelTest, StartsFromItsPrefillAndNamesTheEditMode) {
    // HLS on and remembering off are the opposite of what an empty prefill gives, so the checks
    // below cannot pass on defaults.
    makeViewModel({.playlistName = QStringLiteral("Provider"),
                   .serverUrl = QStringLiteral("http://h:8080"),
                   .username = QStringLiteral("own"),
                   .password = QStringLiteral("pw"),
                   .streamFormat = XtreamStreamFormat::hls,
                   .rememberOnDevice = false,
                   .isEditing = true});
    EXPECT_EQ(viewModel->texts().value(QStringLiteral("title")).toString(),
              QStringLiteral("Edit Xtream Codes Connection"));
    EXPECT_EQ(viewModel->connectLabel(), QStringLiteral("Save & Connect"));
    EXPECT_EQ(viewModel->password(), QStringLiteral("pw"));
    EXPECT_TRUE(viewModel->hlsSelected());
    EXPECT_FALSE(viewModel->rememberOnDevice());
    // A prefilled password still starts hidden.
    EXPECT_TRUE(viewModel->obscurePassword());
}

} // namespace
} // namespace nimbral
