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
    EXPECT_EQ(s.title, "Restoring \u2068Family TV\u2069...");
    EXPECT_EQ(s.subtitle,
              "Decrypting and indexing your cached Live TV, Movies, and Series catalog on a background thread.");
    EXPECT_TRUE(s.showRestoringPanel);
    EXPECT_FALSE(s.showStepper);
    EXPECT_EQ(s.restoringPanelText, "Loading encrypted catalog cache for \u2068Family TV\u2069...");
    EXPECT_FALSE(s.buttonsEnabled);

    in.activeRecordName.reset();
    s = compute(in);
    EXPECT_EQ(s.title, "Restoring Saved Library...");
    EXPECT_EQ(s.restoringPanelText, "Loading encrypted catalog cache for saved account...");

    // Each language places the name itself and has its own words without one; the panel stays English.
    const auto german = lookupAppLocalizations(QLocale(QLocale::German));
    in.activeRecordName = QStringLiteral("Family TV");
    EXPECT_EQ(WelcomeState::compute(in, *german).title, "\u2068Family TV\u2069 wird wiederhergestellt...");
    in.activeRecordName.reset();
    EXPECT_EQ(WelcomeState::compute(in, *german).title, "Gespeicherte Bibliothek wird wiederhergestellt...");
    EXPECT_EQ(WelcomeState::compute(in, *german).restoringPanelText,
              "Loading encrypted catalog cache for saved account...");
}

TEST_F(WelcomeStateTest, WelcomeModeStepperAndRetry) {
    WelcomeInputs in;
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
    EXPECT_EQ(s.stepper["steps"].toList()[2].toMap()["state"], "active");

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
        SCOPED_TRACE(c.name);
        WelcomeInputs r;
        r.hasPlaylistError = c.error;
        r.isPlaylistLoading = c.loading;
        r.hasPendingDescriptor = c.pending;
        r.hasActiveDescriptorOrId = c.active;
        EXPECT_EQ(compute(r).showRetry, c.retry);
    }
}

// A remembered library that could not be read names its cause, offers Retry and leaves the other ways in open.
TEST_F(WelcomeStateTest, AnUnreadableLibraryShowsItsCauseWithRetry) {
    WelcomeInputs in;
    in.restoreFailureReason = QStringLiteral("the key file /home/u/.local/share/k/vault.key is readable by others "
                                             "(mode 0644)");
    in.hasActiveDescriptorOrId = true;
    WelcomeState s = compute(in);
    EXPECT_TRUE(s.restoreFailed);
    EXPECT_EQ(s.title, "Your saved library could not be opened");
    EXPECT_EQ(s.subtitle, "The files are still on this device but cannot be read. Fix the cause below, then choose "
                          "Retry.");
    EXPECT_EQ(s.failureReason, "The key file /home/u/.local/share/k/vault.key is readable by others (mode 0644).");
    EXPECT_TRUE(s.showRetry);
    EXPECT_TRUE(s.buttonsEnabled);
    EXPECT_FALSE(s.showRestoringPanel || s.showStepper);

    // The words follow the language; the cause keeps the vault's own English, paths and all.
    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    const WelcomeState ar = WelcomeState::compute(in, *arabic);
    EXPECT_EQ(ar.title, u"تعذّر فتح مكتبتك المحفوظة");
    EXPECT_EQ(ar.failureReason, s.failureReason);
    EXPECT_EQ(ar.retryLabel, arabic->actionRetry());

    // A new restore is under way: it shows as restoring, whatever the last one found.
    in.isRestoringSource = true;
    s = compute(in);
    EXPECT_FALSE(s.restoreFailed);
    EXPECT_TRUE(s.showRestoringPanel);
}

TEST(WelcomeViewModelTest, TwoCloudReloadPressesReachTheControllerTwiceAndRestoringHoldsTheButtons) {
    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    L10nBridge l10n{QLocale(QLocale::English)};
    UpperBandOpeners openers;
    QStringList opened;
    openers.openImport = [&] { opened << "import"; };
    WelcomeViewModel welcome(controller, l10n, openers);

    welcome.reloadCompanion();
    welcome.reloadCompanion();
    ASSERT_TRUE(testing::spinUntil([&] { return rig.journal().filter(u"reloadCompanionAndPlaylists").size() == 2; }));

    welcome.addM3u();
    EXPECT_EQ(opened, QStringList{"import"});
    controller.m_isRestoringSource = true;
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return welcome.state().restoring; }));
    welcome.addM3u();
    welcome.reloadCompanion();
    EXPECT_EQ(opened, QStringList{"import"});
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

    ImportSourceDescriptor lastImport;
    lastImport.kind = ImportSourceKind::localFile;
    lastImport.filePath = QStringLiteral("/music/list.m3u");
    controller.m_pendingSourceDescriptor = lastImport;
    controller.m_restoreFailureReason = QStringLiteral("the key file /k is readable by others (mode 0644)");
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return welcome.state().restoreFailed; }));
    welcome.retry();
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_EQ(rig.journal().filter(u"refreshCurrentSource").size(), 1);
    EXPECT_TRUE(rig.journal().filter(u"_executeSourceDescriptor").isEmpty()) << "the last import is not run again";
}

} // namespace
} // namespace nimbral
