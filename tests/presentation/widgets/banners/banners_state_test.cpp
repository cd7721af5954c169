/*
 * Checks which banners appear above the workspace, what they say and when they offer Retry. The
 * BannersStateTest cases fill a BannersInputs by hand and call BannersState::compute, so each rule
 * is tested without a controller. The BannersViewModelTest cases drive a real controller and wait
 * for the view model to recompute, since its state follows a change only later. Text from outside
 * the translations, such as error causes, is expected between Unicode isolate marks, so that it
 * keeps its own direction inside a right-to-left sentence.
 */
#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localization.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/banners/banners_state.h"
#include "presentation/widgets/banners/banners_view_model.h"
#include "presentation/widgets/home/home_notice_state.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/isolated_text.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::DocumentBuilder;

// Computes with English texts by default; tests of other languages call BannersState::compute
// directly with their own localizations.
class BannersStateTest : public ::testing::Test {
protected:
    BannersState compute(const BannersInputs &in) { return BannersState::compute(in, *english); }
    // Held by the fixture because compute takes the localizations by reference, so they must live
    // at least as long as each call.
    std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(QLocale(QLocale::English));
};

// One set of inputs is changed step by step, so each block below inherits what the previous one
// set until the inputs are reset.
TEST_F(BannersStateTest, ImportErrorWinsOverRefreshErrorAndRetryFollowsTheSources) {
    BannersInputs in;
    in.errorMessage = QStringLiteral("Server unreachable");
    in.backgroundRefreshError = QStringLiteral("Timed out");
    in.hasPendingDescriptor = true;
    BannersState s = compute(in);
    // Both errors are set, yet only the import error may show. The two retry flags are separate:
    // the pending descriptor enables the import one and leaves the refresh one off.
    EXPECT_TRUE(s.showImportError);
    EXPECT_FALSE(s.showRefreshError);
    EXPECT_EQ(s.importErrorText, "Import Error: \u2068Server unreachable\u2069");
    EXPECT_TRUE(s.importErrorRetry) << "a failed first import retries its pending descriptor";
    EXPECT_FALSE(s.refreshRetry) << "refresh-based retries need an active descriptor or id";

    // The title replaces the default "Import Error" prefix. The error stays set while loading
    // starts, so the error and loading banners are expected together.
    in.errorTitle = QStringLiteral("Xtream Login Failed");
    in.isPlaylistLoading = true;
    in.importPhase = ImportPhase::fetchingContent;
    s = compute(in);
    EXPECT_EQ(s.importErrorText, "Xtream Login Failed: \u2068Server unreachable\u2069");
    EXPECT_TRUE(s.showLoading);
    EXPECT_FALSE(s.importErrorRetry) << "a running import removes Retry";
    // Index 1 is the second step of the stepper, the one that fetchingContent is expected to mark
    // as active.
    EXPECT_EQ(s.stepper["steps"].toList()[1].toMap()["state"], "active");

    in.errorSourceName = QStringLiteral("Living Room");
    EXPECT_EQ(compute(in).importErrorText,
              "Xtream Login Failed (\u2068Living Room\u2069): \u2068Server unreachable\u2069")
        << "another source's failure says which source it was";

    in = {};
    // The inputs have just been reset, so no import error is left to hide the refresh error, and
    // an active descriptor or id now allows its Retry.
    in.backgroundRefreshError = QStringLiteral("Timed out");
    in.hasActiveDescriptorOrId = true;
    s = compute(in);
    EXPECT_TRUE(s.showRefreshError);
    EXPECT_EQ(s.refreshErrorText, QString::fromUtf8("Showing cached library — Refresh failed: \u2068Timed out\u2069"));
    EXPECT_TRUE(s.refreshRetry);
}

TEST_F(BannersStateTest, PartialSectionsJoinTheirErrorsInMapOrder) {
    BannersInputs in;
    // Series is added before movies and is also expected first in the joined text. Each message
    // gets its own pair of isolate marks, with the bullet outside them.
    in.playlist = DocumentBuilder()
                      .sectionError(ContentSection::series, "Series list failed")
                      .sectionError(ContentSection::movies, "Movies timed out")
                      .build();
    const BannersState s = compute(in);
    EXPECT_TRUE(s.showPartial);
    EXPECT_EQ(s.partialText,
              QString::fromUtf8("Partial import — some sections reported errors: \u2068Series list failed\u2069  "
                                "•  \u2068Movies timed out\u2069"));
    EXPECT_FALSE(s.showImportError);
    EXPECT_FALSE(s.showLoading);
}

TEST_F(BannersStateTest, NothingShowsWithoutTheUpperBand) {
    BannersInputs in;
    // Loading, an import error and a partial section are all set, so the hidden upper band is the
    // only reason for nothing to show.
    in.upperBandShown = false;
    in.isPlaylistLoading = true;
    in.errorMessage = QStringLiteral("x");
    in.playlist = DocumentBuilder().sectionError(ContentSection::movies, "y").build();
    const BannersState s = compute(in);
    EXPECT_FALSE(s.showLoading || s.showImportError || s.showRefreshError || s.showPartial);
}

// A remembered library whose files could not be read is named on the welcome card; when something still plays
// over the empty catalogue, the card is not on screen and a banner names it instead, with Retry.
TEST_F(BannersStateTest, FilesThatCannotBeReadAreNamedWhereTheWelcomeCardIsNotShown) {
    // The welcome card suppresses the banner altogether, while a running import keeps the banner
    // and takes away only its Retry.
    const struct {
        const char *name;
        bool welcomeShown, loading, shown, retry;
    } cases[] = {
        {"a channel plays over the empty catalogue", false, false, true, true},
        {"the welcome card names it", true, false, false, false},
        {"an import runs", false, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BannersInputs in;
        in.restoreFailure =
            UnreadableFiles{QStringLiteral("the key file /home/u/.local/vault.key is readable by others (mode 0644)"),
                            UnreadableFiles::Remedy::restrictKeyFile, QStringLiteral("/home/u/.local/vault.key")};
        in.welcomeShown = c.welcomeShown;
        in.isPlaylistLoading = c.loading;
        // True in every row, so a missing Retry can't be blamed on the lack of a source to retry.
        in.hasActiveDescriptorOrId = true;
        const BannersState s = compute(in);
        EXPECT_EQ(s.showRestoreFailure, c.shown);
        // Retry counts only when the banner itself is shown, so the two flags are combined. In the
        // welcome card row the result is false whatever refreshRetry holds.
        EXPECT_EQ(s.showRestoreFailure && s.refreshRetry, c.retry);
        if (c.shown) {
            // The cause arrives as a lower-case fragment and is expected as a sentence, with a
            // capital and a full stop. The command has a left-to-right isolate (U+2066) of its
            // own, so its path isn't reordered in a right-to-left text.
            EXPECT_EQ(
                s.restoreFailureText,
                "Your saved library could not be opened: \u2068The key file /home/u/.local/vault.key is readable by "
                "others (mode 0644).\u2069 Their key file does not have the access rights the player needs, so it "
                "is not used. Make it readable only by you: run \u2066chmod 600 /home/u/.local/vault.key\u2069 in a "
                "terminal, then choose Retry.");
        }
    }
    // The same kind of failure with the upper band hidden must show nothing either.
    BannersInputs hidden;
    hidden.restoreFailure = UnreadableFiles{QStringLiteral("the key file /k is a folder"),
                                            UnreadableFiles::Remedy::putBackKeyFile, QStringLiteral("/k")};
    hidden.upperBandShown = false;
    EXPECT_FALSE(compute(hidden).showRestoreFailure);
}

TEST_F(BannersStateTest, TitlesAndMessagesGoThroughTheInlineTranslation) {
    BannersInputs in;
    in.errorMessage = QStringLiteral("Connecting to Xtream server...");
    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    // The default title and the message must both leave English: the first check looks for the
    // title, the second for the known phrase.
    const QString text = BannersState::compute(in, *arabic).importErrorText;
    EXPECT_FALSE(text.contains(u"Import Error"));
    EXPECT_FALSE(text.contains(u"Connecting to Xtream server")) << "a known phrase is translated";
    // This message is expected back unchanged, isolated at the end of the text after the
    // translated title.
    in.errorMessage = QStringLiteral("HTTP 503");
    EXPECT_TRUE(BannersState::compute(in, *arabic)
                    .importErrorText.endsWith(QStringLiteral(": ") + testing::isolated(QStringLiteral("HTTP 503"))));
}

// Changes that could not be saved are named with the system's cause, kept as it is, in each of the nine languages:
// on the banner, and on the dashboard's notice, where the upper band is hidden. Nothing to retry: the next change
// saves them again.
TEST_F(BannersStateTest, UnsavedChangesAreNamedWithTheirCauseInEveryLanguage) {
    const QString cause = QStringLiteral("Cannot write file: No space left on device, path = '/d/src_a.dpapi.tmp'");
    BannersInputs in;
    in.saveFailure = cause;
    // Doubles as the reference for the loop below, where other languages must differ from this
    // text.
    const BannersState english = compute(in);
    EXPECT_TRUE(english.showSaveFailure);
    EXPECT_EQ(english.saveFailureText, "Could not save your changes (" + testing::isolated(cause) +
                                           "). They will be saved again with your next change and when the player "
                                           "closes.");
    HomeDashboardInputs home;
    home.saveFailure = cause;
    // A refresh error that could be retried is set as well, so the notice has to prefer the save
    // failure and drop the Retry that the refresh error would allow.
    home.backgroundRefreshError = QStringLiteral("Timed out");
    home.canRetryRefresh = true;

    for (const NimbralLanguageOption &language : NimbralLocalization::languageOptions()) {
        SCOPED_TRACE(language.code.toStdString());
        const auto l10n = lookupAppLocalizations(QLocale(language.code));
        const QString banner = BannersState::compute(in, *l10n).saveFailureText;
        EXPECT_TRUE(banner.contains(testing::isolated(cause)));
        // Compares two booleans: the text must equal the English one for "en" and differ for every
        // other code, so a language left untranslated fails here.
        EXPECT_EQ(banner == english.saveFailureText, language.code == u"en") << banner.toStdString();
        const HomeNoticeState notice = homeNoticeState(home, *l10n);
        EXPECT_TRUE(notice.shown);
        // The dashboard notice and the banner must give the same sentence, so a change to one
        // wording has to reach both.
        EXPECT_EQ(notice.text, banner);
        EXPECT_FALSE(notice.retryShown);
    }
    in.upperBandShown = false;
    EXPECT_FALSE(compute(in).showSaveFailure);
}

TEST(BannersViewModelTest, UnsavedChangesShowUntilDismissed) {
    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    L10nBridge l10n{QLocale(QLocale::English)};
    BannersViewModel banners(controller, l10n);
    // The dashboard hides the upper band, so it has to be closed before a banner can show.
    controller.m_isHomeOpen = false;
    controller._noteSaveFailed(QStringLiteral("src_a"), QStringLiteral("Read-only file system"));
    ASSERT_TRUE(testing::spinUntil([&] { return banners.state().showSaveFailure; }));
    EXPECT_TRUE(banners.state().saveFailureText.contains(testing::isolated(QStringLiteral("Read-only file system"))));

    banners.dismissSaveFailure();
    ASSERT_TRUE(testing::spinUntil([&] { return !banners.state().showSaveFailure; }));
    // Dismissing must clear the failure in the controller too; otherwise the next recompute would
    // bring the banner back.
    EXPECT_EQ(controller.saveFailure(), std::nullopt);
}

TEST(BannersViewModelTest, FollowsTheControllerAndDismissClearsBothErrors) {
    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    L10nBridge l10n{QLocale(QLocale::English)};
    BannersViewModel banners(controller, l10n);
    controller.m_playlist = DocumentBuilder().channel("c1", "News").build();
    controller.m_isHomeOpen = false;
    controller.m_isShowingCachedLibrary = true;
    // Fields are set directly on the controller here, so the test emits changed() itself to make
    // the view model look at them.
    controller.m_backgroundRefreshError = QStringLiteral("Timed out");
    controller._setPlaylistError(QStringLiteral("Import Error"), QStringLiteral("Bad file"));
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return banners.state().showImportError; }));
    EXPECT_FALSE(banners.state().showRefreshError);

    banners.dismissError();
    ASSERT_TRUE(testing::spinUntil([&] { return !banners.state().showImportError; }));
    // With the import error gone, a refresh error still stored would now show. Its absence,
    // together with the empty controller field, proves that one dismissal cleared both.
    EXPECT_FALSE(banners.state().showRefreshError);
    EXPECT_FALSE(controller.backgroundRefreshError());

    // The home dashboard hides the upper band and every banner with it.
    controller.m_backgroundRefreshError = QStringLiteral("Timed out");
    controller.m_isHomeOpen = true;
    controller._setPlaylistError(QStringLiteral("Import Error"), QStringLiteral("Bad file"));
    emit controller.changed();
    // The expected state is already false before the recompute, so waiting for the banner's
    // absence would pass at once. Waiting until no recompute is pending makes the check look at
    // the new inputs.
    testing::spinUntil([&] { return !banners.isRecomputePending(); });
    EXPECT_FALSE(banners.state().showImportError);
    // The import error from the previous step is still set. Only the reason for hiding changes,
    // from the open dashboard to fullscreen.
    controller.m_isHomeOpen = false;
    controller.m_isFullscreen = true;
    emit controller.changed();
    testing::spinUntil([&] { return !banners.isRecomputePending(); });
    EXPECT_FALSE(banners.state().showImportError);
}

// The banner follows what the workspace shows: the welcome card while nothing plays, the stage while a channel does.
TEST(BannersViewModelTest, FilesThatCannotBeReadShowABannerOnlyOverAPlayingChannel) {
    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    L10nBridge l10n{QLocale(QLocale::English)};
    BannersViewModel banners(controller, l10n);
    // The active source id is what the Retry expected at the end can act on, as no playlist or
    // descriptor is set.
    controller.m_activeSourceId = QStringLiteral("src_b");
    controller.m_restoreFailure = UnreadableFiles{QStringLiteral("the key file /k is readable by others (mode 0644)"),
                                                  UnreadableFiles::Remedy::restrictKeyFile, QStringLiteral("/k")};
    emit controller.changed();
    testing::spinUntil([&] { return !banners.isRecomputePending(); });
    EXPECT_FALSE(banners.state().showRestoreFailure);

    // Only the snapshot changes between the two checks. The playing channel takes the place of the
    // welcome card, so the banner has to name the failure.
    controller.m_currentSnapshot =
        testing::snapshotOf(testing::liveChannel(QStringLiteral("c1")), PlaybackStatus::playing);
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return banners.state().showRestoreFailure; }));
    EXPECT_TRUE(banners.state().refreshRetry);
}

} // namespace
} // namespace nimbral
