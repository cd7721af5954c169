/*
 * Checks what the welcome card shows and what its buttons do. The WelcomeStateTest cases call the
 * static WelcomeState::compute with hand-filled inputs and a language, then compare titles,
 * subtitles and flags, so they need no controller. The WelcomeViewModelTest cases put a
 * WelcomeViewModel on a rigged controller, press its actions and read the rig's journal to see
 * which controller calls followed. There a change travels from controller fields through the
 * changed signal into welcome.state(), and presses start detached tasks. Those tests therefore
 * spin until the state or task count has settled before they judge the result.
 */
#include "core/async/run_detached.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/welcome/welcome_state.h"
#include "presentation/widgets/welcome/welcome_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so the English texts are looked up again per
// test and no state carries over. Tests that need another language call WelcomeState::compute
// directly.
class WelcomeStateTest : public ::testing::Test {
protected:
    WelcomeState compute(const WelcomeInputs &in) { return WelcomeState::compute(in, *english); }
    std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(QLocale(QLocale::English));
};

TEST_F(WelcomeStateTest, RestoringWithAndWithoutARecord) {
    WelcomeInputs in;
    in.isRestoringSource = true;
    in.activeRecordName = QStringLiteral("Family TV");
    in.isPlaylistLoading = true; // restoring shows its own panel, never the stepper
    WelcomeState s = compute(in);
    // The name sits between U+2068 and U+2069, invisible marks that isolate its text direction
    // from the sentence around it. They are part of the expected string, so a title that looks the
    // same on screen but lacks them fails here.
    EXPECT_EQ(s.title, "Restoring \u2068Family TV\u2069...");
    EXPECT_EQ(s.subtitle,
              "Decrypting and indexing your cached Live TV, Movies, and Series catalog on a background thread.");
    EXPECT_TRUE(s.showRestoringPanel);
    EXPECT_FALSE(s.showStepper);
    EXPECT_EQ(s.restoringPanelText, "Loading encrypted catalog cache for \u2068Family TV\u2069...");
    EXPECT_FALSE(s.buttonsEnabled);

    // Only the name is cleared; the restoring and loading flags stay set. The difference in
    // wording therefore comes from the missing name alone.
    in.activeRecordName.reset();
    s = compute(in);
    EXPECT_EQ(s.title, "Restoring Saved Library...");
    EXPECT_EQ(s.restoringPanelText, "Loading encrypted catalog cache for saved account...");

    // Each language places the name itself and has its own words without one; the panel stays English.
    const auto german = lookupAppLocalizations(QLocale(QLocale::German));
    // German puts the name first where English puts it last, so a title glued together from an
    // English prefix and the name would fail.
    in.activeRecordName = QStringLiteral("Family TV");
    EXPECT_EQ(WelcomeState::compute(in, *german).title, "\u2068Family TV\u2069 wird wiederhergestellt...");
    in.activeRecordName.reset();
    EXPECT_EQ(WelcomeState::compute(in, *german).title, "Gespeicherte Bibliothek wird wiederhergestellt...");
    EXPECT_EQ(WelcomeState::compute(in, *german).restoringPanelText,
              "Loading encrypted catalog cache for saved account...");
}

TEST_F(WelcomeStateTest, WelcomeModeStepperAndRetry) {
    WelcomeInputs in;
    // Inputs left at their defaults describe the idle card: no panel, no stepper, no Retry, and
    // buttons that can be pressed.
    WelcomeState s = compute(in);
    EXPECT_EQ(s.title, "Welcome to DarezaZuruvo");
    EXPECT_FALSE(s.showRestoringPanel || s.showStepper || s.showRetry);
    EXPECT_TRUE(s.buttonsEnabled);
    EXPECT_EQ(s.accountDeviceLabel, "Account & Device (QR Pairing)");

    in.isPlaylistLoading = true;
    in.importPhase = ImportPhase::processing;
    s = compute(in);
    EXPECT_TRUE(s.showStepper);
    EXPECT_TRUE(s.buttonsEnabled) << "an import from the card keeps its buttons";
    // Steps count from zero, so index 2 is the third step, the one expected to be active in the
    // processing phase.
    EXPECT_EQ(s.stepper["steps"].toList()[2].toMap()["state"], "active");

    // Retry needs an error, no import running, and a pending or active source. In the fourth row
    // the error and the pending source are both there, but loading is true, so retry is false; in
    // the third row the error stands alone with nothing to run again.
    const struct {
        const char *name;
        bool error, loading, pending, active, retry;
    } cases[] = {
        {"failed first import", true, false, true, false, true},
        {"failed with an active source", true, false, false, true, true},
        {"no source to retry", true, false, false, false, false},
        {"import running again", true, true, true, false, false},
        {"no error", false, false, true, true, false},
    };
    for (const auto &c : cases) {
        // Adds the row's name to a failure message, since every row fails on the same line.
        SCOPED_TRACE(c.name);
        WelcomeInputs r;
        r.hasPlaylistError = c.error;
        r.isPlaylistLoading = c.loading;
        r.hasPendingDescriptor = c.pending;
        r.hasActiveDescriptorOrId = c.active;
        EXPECT_EQ(compute(r).showRetry, c.retry);
    }
}

// A remembered library that could not be read names its cause and says what to do about it, in the user's words,
// offers Retry and leaves the other ways in open.
TEST_F(WelcomeStateTest, AnUnreadableLibrarySaysWhatToDoAboutItsCause) {
    using Remedy = UnreadableFiles::Remedy;
    const QString key = "/home/u/.local/share/k/vault.key";
    const QString lead = "The files are still on this device but cannot be read. ";
    // Used alone for a link in the key file's place and as the ending of the sealed texts, so both
    // causes must give the same advice.
    const QString putBack =
        "Put back the key file that sealed them and choose Retry, or remove the source and add it again.";
    const QString sealed = "They were sealed with another key file than the one there now. " + putBack;
    const QString sealedReason = "the saved files were sealed with another key than the key file " + key;
    struct Case {
        const char *name;
        // Filled in order: reason, remedy, path, and a flag for a newly written key file that only
        // one row sets.
        UnreadableFiles failure;
        QString subtitle;
    };
    // Rows 0, 2 and 3 are also picked by index after the loop, so new rows belong at the end. Rows
    // 2 and 3 differ only in the new-key flag. The second row covers shell quoting: a path with a
    // space goes in single quotes, and the apostrophe in it's.key becomes '\'' (close the quote,
    // escaped apostrophe, reopen). The plain path in the first row stays unquoted.
    const Case cases[] = {
        {"a key file readable by others",
         {"the key file " + key + " is readable by others (mode 0644)", Remedy::restrictKeyFile, key},
         lead + "Their key file does not have the access rights the player needs, so it is not used. Make it "
                "readable only by you: run \u2066chmod 600 /home/u/.local/share/k/vault.key\u2069 in a terminal, "
                "then choose Retry."},
        {"a key file path the shell would split",
         {"the key file /home/u/My Files/it's.key is readable by others (mode 0640)", Remedy::restrictKeyFile,
          "/home/u/My Files/it's.key"},
         lead + "Their key file does not have the access rights the player needs, so it is not used. Make it "
                "readable only by you: run \u2066chmod 600 '/home/u/My Files/it'\\''s.key'\u2069 in a terminal, "
                "then choose Retry."},
        {"files sealed by a key file put back wrong", {sealedReason, Remedy::sealedByAnotherKey, key}, lead + sealed},
        {"files sealed by the key file that was missing, a new one written",
         {sealedReason, Remedy::sealedByAnotherKey, key, true},
         lead + "No key file was found when the player started, so a new one was written; it cannot open them. " +
             sealed},
        {"a link in the key file's place",
         {"the key file " + key + " is a symbolic link", Remedy::putBackKeyFile, key},
         lead + "Something else now stands where their key file was. " + putBack},
        {"a key file of another user, as a run as administrator leaves it",
         {"the key file " + key + " belongs to another user (uid 0)", Remedy::takeBackKeyFile, key},
         lead + "Their key file belongs to another user account, which happens when the player runs as "
                "administrator, so it is not used. If it is yours, take it back: run \u2066sudo chown $USER "
                "/home/u/.local/share/k/vault.key\u2069 in a terminal, then choose Retry."},
        {"a data folder this user may not read",
         {"the data folder /home/u/.local/share/k/vault cannot be read (permission denied)", Remedy::grantAccess,
          "/home/u/.local/share/k/vault"},
         lead + "Your user account is not allowed to read \u2066/home/u/.local/share/k/vault\u2069. Give yourself "
                "access to it again (its owner or permissions were changed), then choose Retry."},
        {"a data folder that cannot be written",
         {"the data folder /home/u/.local/share/k is read-only (read-only file system)", Remedy::freeDataFolder,
          "/home/u/.local/share/k"},
         lead + "The player cannot write to its data folder \u2066/home/u/.local/share/k\u2069. Free some disk space "
                "or make the folder writable by you, then choose Retry."},
        {"a cause the reason alone explains",
         {"the cryptography library (libsodium) could not start", Remedy::other, {}},
         lead + "Fix the cause below, then choose Retry."},
    };
    std::vector<std::shared_ptr<const AppLocalizations>> otherLanguages;
    for (const QLocale::Language language : {QLocale::French, QLocale::Spanish, QLocale::German, QLocale::Turkish,
                                             QLocale::Italian, QLocale::Dutch, QLocale::Portuguese, QLocale::Arabic})
        otherLanguages.push_back(lookupAppLocalizations(QLocale(language)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WelcomeInputs in;
        in.restoreFailure = c.failure;
        // No playlist error is set, so the Retry expected below has to come from the restore
        // failure.
        in.hasActiveDescriptorOrId = true;
        const WelcomeState s = compute(in);
        EXPECT_TRUE(s.restoreFailed);
        EXPECT_EQ(s.title, "Your saved library could not be opened");
        EXPECT_EQ(s.subtitle, c.subtitle);
        EXPECT_TRUE(s.showRetry);
        EXPECT_TRUE(s.buttonsEnabled);
        EXPECT_FALSE(s.showRestoringPanel || s.showStepper);
        // Every language has its own words for it; the command and paths stay as they are, the reason English.
        for (const auto &l10n : otherLanguages) {
            SCOPED_TRACE(l10n->localeName().toStdString());
            const WelcomeState other = WelcomeState::compute(in, *l10n);
            // Only shows that the text differs from the English one; the wording of the
            // translations is not checked.
            EXPECT_NE(other.subtitle, s.subtitle);
            EXPECT_EQ(other.failureReason, s.failureReason);
            // These four remedies put a command or a path into the subtitle; the others have
            // nothing to cut out and compare.
            if (c.failure.remedy == Remedy::restrictKeyFile || c.failure.remedy == Remedy::takeBackKeyFile ||
                c.failure.remedy == Remedy::grantAccess || c.failure.remedy == Remedy::freeDataFolder) {
                // Cuts out the isolated part with both marks, U+2066 and U+2069. With the marks at
                // 10 and 14 the length is 14 - 10 + 1 = 5, which takes in the closing one. Finding
                // the same slice in the other language proves the command or path was not
                // translated or altered.
                const qsizetype start = s.subtitle.indexOf(u'\u2066');
                EXPECT_TRUE(other.subtitle.contains(s.subtitle.mid(start, s.subtitle.indexOf(u'\u2069') - start + 1)));
            }
        }
    }
    // Whether a new key file was written changes the words in every language.
    for (const auto &l10n : otherLanguages)
        EXPECT_NE(WelcomeState::compute({.restoreFailure = cases[2].failure}, *l10n).subtitle,
                  WelcomeState::compute({.restoreFailure = cases[3].failure}, *l10n).subtitle);

    WelcomeInputs in;
    in.restoreFailure = cases[0].failure;
    // The stored reason starts in lower case and has no full stop; the state shows it as a
    // sentence, with a capital letter and a final stop.
    EXPECT_EQ(compute(in).failureReason,
              "The key file /home/u/.local/share/k/vault.key is readable by others (mode 0644).");
    // A new restore is under way: it shows as restoring, whatever the last one found.
    in.isRestoringSource = true;
    // The failure is still in the inputs, so this proves that restoring takes precedence over it.
    const WelcomeState s = compute(in);
    EXPECT_FALSE(s.restoreFailed);
    EXPECT_TRUE(s.showRestoringPanel);
}

TEST(WelcomeViewModelTest, TwoCloudReloadPressesReachTheControllerTwiceAndRestoringHoldsTheButtons) {
    // Locals are destroyed in reverse order, so the view model goes before the openers, bridge and
    // rig it was built on. Keep it declared last.
    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    L10nBridge l10n{QLocale(QLocale::English)};
    UpperBandOpeners openers;
    QStringList opened;
    // The lambda holds a reference to the list, so each opened dialog adds one entry that the test
    // can count.
    openers.openImport = [&] { opened << "import"; };
    WelcomeViewModel welcome(controller, l10n, openers);

    // The second press comes without waiting for the first, so the two must not be merged into one
    // reload.
    welcome.reloadCompanion();
    welcome.reloadCompanion();
    ASSERT_TRUE(testing::spinUntil([&] { return rig.journal().filter(u"reloadCompanionAndPlaylists").size() == 2; }));

    welcome.addM3u();
    EXPECT_EQ(opened, QStringList{"import"});
    // Writing the field notifies nobody; the signal below does that. The test then waits for the
    // state, because the next presses are meant to meet a card that is already restoring.
    controller.m_isRestoringSource = true;
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return welcome.state().restoring; }));
    welcome.addM3u();
    welcome.reloadCompanion();
    EXPECT_EQ(opened, QStringList{"import"});
    // A reload wrongly started by the last press would run as a detached task. Waiting until none
    // are left gives it time to reach the journal, so a count still at 2 means that the press was
    // ignored.
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_EQ(rig.journal().filter(u"reloadCompanionAndPlaylists").size(), 2);
}

// Retry on a card whose library could not be read runs the restore again through a refresh, not the last import.
TEST(WelcomeViewModelTest, RetryOnAnUnreadableLibraryRefreshesTheSource) {
    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    controller.refreshResult = true;
    controller.executeResult = true;
    L10nBridge l10n{QLocale(QLocale::English)};
    UpperBandOpeners openers;
    WelcomeViewModel welcome(controller, l10n, openers);

    // Gives Retry a last import it could run. Without one, the closing check that no descriptor
    // was executed would prove nothing.
    ImportSourceDescriptor lastImport;
    lastImport.kind = ImportSourceKind::localFile;
    lastImport.filePath = QStringLiteral("/music/list.m3u");
    controller.m_pendingSourceDescriptor = lastImport;
    controller.m_restoreFailure = UnreadableFiles{QStringLiteral("the key file /k is readable by others (mode 0644)"),
                                                  UnreadableFiles::Remedy::restrictKeyFile, QStringLiteral("/k")};
    emit controller.changed();
    // Retry is pressed only once the card shows the failure, since the choice between refresh and
    // import is what is under test.
    ASSERT_TRUE(testing::spinUntil([&] { return welcome.state().restoreFailed; }));
    welcome.retry();
    // Lets the retry finish first; otherwise the journal could be read before the refresh, or an
    // unwanted import, was recorded.
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_EQ(rig.journal().filter(u"refreshCurrentSource").size(), 1);
    EXPECT_TRUE(rig.journal().filter(u"_executeSourceDescriptor").isEmpty()) << "the last import is not run again";
}

} // namespace
} // namespace nimbral
