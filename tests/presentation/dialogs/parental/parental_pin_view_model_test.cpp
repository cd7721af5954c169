/*
 * Tests the PIN dialog's view model in its setup, change, unlock and disable modes, over a
 * controller whose saves the tests can hold or make fail through the rig's vault script. `open`
 * makes a fresh dialog, `fill` types into its three fields, and `submitted` runs a submit to its
 * end and returns the error text. The result comes through the close callback into `closedWith`,
 * which stays empty while the dialog is open. Tests that start a submit without awaiting it must
 * wait until no detached task is running before they check anything.
 */
#include "presentation/dialogs/parental/parental_pin_view_model.h"

#include "core/async/run_detached.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/controller/parental_arrangement.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QFile>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Field = ParentalPinViewModel::Field;

class ParentalPinViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { rig.build(); }
    // The order matters. Held calls are released first, or a submit waiting on one could not
    // finish and the spin would wait in vain. The view model goes last, once no detached task is
    // left that could still use it.
    void TearDown() override {
        rig.vault->script.releaseAll();
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        viewModel.reset();
    }

    ParentalPinViewModel &open(ParentalPinDialogMode mode, std::optional<QString> targetName = std::nullopt) {
        // Clears the result of an earlier dialog, since some tests open several in a row and check
        // that the newest has not closed.
        closedWith.reset();
        viewModel = std::make_unique<ParentalPinViewModel>(
            rig.controller(), ParentalPinDialogInputs{mode, std::move(targetName)},
            [this](QVariant result) { closedWith = result; }, l10n);
        return *viewModel;
    }

    void fill(const QString &current, const QString &fresh, const QString &confirm) {
        // All three fields are set whatever the mode shows; rows that do not need a field pass an
        // empty string for it.
        viewModel->setField(Field::CurrentField, current);
        viewModel->setField(Field::NewField, fresh);
        viewModel->setField(Field::ConfirmField, confirm);
    }

    // An empty return means only that no message is shown. A refused enable gives it as well as a
    // success, so tests also look at `closedWith` to tell the two apart.
    QString submitted() {
        testing::runTask(viewModel->submitAndWait());
        return viewModel->error();
    }

    testing::ControllerRig rig;
    L10nBridge l10n{QLocale(QLocale::English)};
    std::unique_ptr<ParentalPinViewModel> viewModel;
    // Empty until the dialog closes, so "still open" differs from "closed with false".
    std::optional<QVariant> closedWith;
};

TEST(ParentalPinFilterTest, OnlyAsciiDigitsAndAtMostEightOfThemStay) {
    EXPECT_EQ(ParentalPinViewModel::filterPin(QStringLiteral("12a4")), QStringLiteral("124"));
    EXPECT_EQ(ParentalPinViewModel::filterPin(QStringLiteral("123456789")), QStringLiteral("12345678"));
    // U+0662 is a decimal digit in Unicode, so a general digit test such as `QChar::isDigit` would
    // keep it. The filter drops it along with the spaces, leaving "13".
    EXPECT_EQ(ParentalPinViewModel::filterPin(QStringLiteral(" 1\u0662 3")), QStringLiteral("13"))
        << "no Arabic-Indic digits";
}

TEST_F(ParentalPinViewModelTest, EachModeChecksInOrderAndShowsOnlyTheFirstFailingMessage) {
    testing::arrangeParental(rig.controller(), {}); // active with "1234", locked
    struct Case {
        const char *name;
        ParentalPinDialogMode mode;
        const char *current;
        const char *fresh;
        const char *confirm;
        const char *error;
    };
    // In change mode the current PIN is checked before the new ones: "9999" with "12" and "34" is
    // wrong in every field, yet only the message about the current PIN appears. A mismatch is
    // worded differently in setup and in change, so the texts are compared in full.
    const Case cases[] = {
        {"setup, three digits twice", ParentalPinDialogMode::setup, "", "123", "123",
         "Enter a 4 to 8 digit numeric PIN (e.g., 1234)."},
        {"setup, two valid PINs", ParentalPinDialogMode::setup, "", "1234", "1235", "PIN codes do not match."},
        {"change, wrong current and bad new", ParentalPinDialogMode::change, "9999", "12", "34",
         "Current PIN code is incorrect."},
        {"change, wrong current and differing new", ParentalPinDialogMode::change, "9999", "5678", "5679",
         "Current PIN code is incorrect."},
        {"change, bad new", ParentalPinDialogMode::change, "1234", "567", "567",
         "Enter a 4 to 8 digit numeric PIN (e.g., 1234)."},
        {"change, differing new", ParentalPinDialogMode::change, "1234", "5678", "5679", "New PIN codes do not match."},
        {"unlock, wrong", ParentalPinDialogMode::unlock, "4321", "", "", "Incorrect PIN code. Please try again."},
        {"disable, wrong", ParentalPinDialogMode::verifyToDisable, "4321", "", "",
         "Incorrect PIN code. Please try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each row, so that no message left by the row before can satisfy the
        // check.
        open(c.mode);
        fill(c.current, c.fresh, c.confirm);
        EXPECT_EQ(submitted(), QString::fromUtf8(c.error));
        // A failed check neither closes the dialog nor leaves it busy, so the user can correct the
        // field and submit again.
        EXPECT_FALSE(closedWith.has_value());
        EXPECT_FALSE(viewModel->submitting());
        EXPECT_EQ(viewModel->newPin(), QString::fromLatin1(c.fresh)) << "the fields keep what was typed";
    }
    // None of the refused submits, the unlock and disable ones included, may have touched the
    // controller: it is still active and locked as arranged.
    EXPECT_TRUE(rig.controller().isParentalControlActive());
    EXPECT_FALSE(rig.controller().isParentalSessionUnlocked());
}

TEST_F(ParentalPinViewModelTest, TextsFollowTheModeAndTheTarget) {
    open(ParentalPinDialogMode::unlock, QStringLiteral("Kids"));
    // U+2068 and U+2069 are Unicode's isolate marks around the name. They keep a name in a
    // right-to-left script from reordering the sentence and its quotes, so the expected text has
    // to contain them.
    EXPECT_EQ(viewModel->texts().value(QStringLiteral("description")).toString(),
              QStringLiteral("Enter your PIN to unlock \"\u2068Kids\u2069\"."));
    EXPECT_EQ(viewModel->texts().value(QStringLiteral("submit")).toString(), QStringLiteral("Unlock"));
    EXPECT_TRUE(viewModel->showsCurrent());
    EXPECT_FALSE(viewModel->showsNew());
    // The dialog stays open: its texts are read again in the new language, with German quotation
    // marks, and the name is kept.
    l10n.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(viewModel->texts().value(QStringLiteral("description")).toString(),
              QStringLiteral("Geben Sie Ihre PIN ein, um \u201E\u2068Kids\u2069\u201C zu entsperren."));

    // Without a target name. The title is German because the bridge belongs to the fixture and
    // keeps its locale when a new dialog is opened.
    open(ParentalPinDialogMode::unlock);
    EXPECT_EQ(viewModel->texts().value(QStringLiteral("title")).toString(), QStringLiteral("Jugendschutzsperre"));
    open(ParentalPinDialogMode::setup);
    EXPECT_FALSE(viewModel->showsCurrent());
    EXPECT_TRUE(viewModel->showsNew());
}

TEST_F(ParentalPinViewModelTest, EnterSubmitsOnlyFromTheFieldsThatSubmit) {
    testing::arrangeParental(rig.controller(), {});
    struct Case {
        ParentalPinDialogMode mode;
        Field field;
        bool submits;
    };
    const Case cases[] = {
        {ParentalPinDialogMode::change, Field::CurrentField, false},
        {ParentalPinDialogMode::change, Field::NewField, false},
        {ParentalPinDialogMode::change, Field::ConfirmField, true},
        {ParentalPinDialogMode::unlock, Field::CurrentField, true},
        {ParentalPinDialogMode::verifyToDisable, Field::CurrentField, true},
        {ParentalPinDialogMode::setup, Field::NewField, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.field);
        open(c.mode);
        // A single digit fails the checks in each of these modes, so an error text shows that a
        // submit ran and an empty one that Enter did nothing.
        fill(QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("9"));
        viewModel->submitFromField(c.field);
        // The submit runs detached; reading the error before it ends could miss the message.
        ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
        EXPECT_EQ(!viewModel->error().isEmpty(), c.submits);
    }
}

TEST_F(ParentalPinViewModelTest, AFalseEnableShowsNothingAndASecondSubmitWhileBusyIsIgnored) {
    // Active and locked: enabling is refused after the dialog's own checks passed.
    testing::arrangeParental(rig.controller(), {});
    open(ParentalPinDialogMode::setup);
    fill({}, QStringLiteral("5678"), QStringLiteral("5678"));
    // The two PINs are valid and equal, so the refusal comes from the controller. It brings no
    // message and leaves the dialog open.
    EXPECT_EQ(submitted(), QString());
    EXPECT_FALSE(closedWith.has_value());

    // Parental control is now off, so this time the same setup can succeed.
    testing::arrangeParental(rig.controller(), {.enabled = false});
    open(ParentalPinDialogMode::setup);
    fill({}, QStringLiteral("5678"), QStringLiteral("5678"));
    // Holding the save keeps the first submit in flight, so the calls after it meet a dialog that
    // is busy.
    rig.vault->script.hold(QStringLiteral("savePlaybackPreferences"));
    viewModel->submit();
    EXPECT_TRUE(viewModel->submitting());
    // Both ways to submit are tried while busy, the direct call and Enter in the confirm field.
    // One save in the end shows that neither started another enable.
    viewModel->submit();
    viewModel->submitFromField(Field::ConfirmField);
    rig.vault->script.release(QStringLiteral("savePlaybackPreferences"));
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_EQ(rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).size(), 1)
        << "one enable, not three";
    ASSERT_TRUE(closedWith.has_value());
    EXPECT_EQ(*closedWith, QVariant(true));
    EXPECT_TRUE(rig.controller().isParentalControlActive());
    EXPECT_TRUE(viewModel->currentPin().isEmpty() && viewModel->newPin().isEmpty() && viewModel->confirmPin().isEmpty())
        << "closing drops the typed PINs";
}

TEST_F(ParentalPinViewModelTest, CancelClosesWithFalseAndTheRevealFlagIsShared) {
    open(ParentalPinDialogMode::change);
    EXPECT_TRUE(viewModel->obscured());
    viewModel->toggleObscured();
    EXPECT_FALSE(viewModel->obscured());
    viewModel->toggleObscured();
    EXPECT_TRUE(viewModel->obscured());
    // Typed before cancelling, so the empty field below shows that `cancel` cleared it.
    fill(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    viewModel->cancel();
    // An empty optional never equals a value, so this also checks that the dialog did close.
    EXPECT_EQ(closedWith, QVariant(false));
    EXPECT_TRUE(viewModel->currentPin().isEmpty());
}

TEST_F(ParentalPinViewModelTest, AFailingSaveShowsItsRedactedTextAndTheDialogStaysUsable) {
    // Only the next save fails, which lets the second submit at the end of the test go through.
    // The message carries a URL with a password in it, to check that the shown text keeps its
    // start but not the password.
    rig.vault->script.failNext(QStringLiteral("savePlaybackPreferences"),
                               std::make_exception_ptr(std::runtime_error("write failed: http://u:secret@h/p")));
    open(ParentalPinDialogMode::setup);
    fill({}, QStringLiteral("4821"), QStringLiteral("4821"));
    const QString shown = submitted();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("write failed"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("secret"))) << shown.toStdString();
    // The failure must end the busy state, or the second submit would be ignored.
    EXPECT_FALSE(viewModel->submitting());
    EXPECT_FALSE(closedWith.has_value());
    // The controller has enabled it before the save failed; a second try runs again.
    EXPECT_EQ(submitted(), QString());
}

TEST_F(ParentalPinViewModelTest, SetupStoresOnlyAVerifierAndTheTypedPinStillUnlocks) {
    open(ParentalPinDialogMode::setup);
    fill({}, QStringLiteral("4821"), QStringLiteral("4821"));
    EXPECT_EQ(submitted(), QString());
    EXPECT_EQ(closedWith, QVariant(true));

    QFile preferences(rig.vault->preferencesFile());
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    const QByteArray stored = preferences.readAll();
    // An empty file would pass the next check without proving anything, so there must be content
    // first.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("4821"));
    // For the same reason the preferences key must be among the writes before the stored values
    // are searched.
    EXPECT_TRUE(rig.store->writes().contains(QStringLiteral("nimbral.playback_preferences")));
    for (const QString &key : rig.store->writes()) {
        const auto value = rig.store->value(key);
        // A stored value may be absent or of another type than text; those give a null pointer and
        // are skipped.
        const QString *text = value ? std::get_if<QString>(&*value) : nullptr;
        if (text) {
            EXPECT_FALSE(text->contains(QStringLiteral("4821"))) << key.toStdString();
        }
    }
    // The digits are stored nowhere in the clear, yet the controller must still accept them when
    // typed.
    EXPECT_TRUE(rig.controller().verifyAndUnlockParentalSession(u"4821"));
}

} // namespace
} // namespace nimbral
