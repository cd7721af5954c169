/*
 * Checks the playback page at two levels. computePlaybackPage is tested as a plain function from
 * inputs to state, and PlaybackPageViewModel is tested in a settings window, where its setters act
 * on the controller, the vault and the engine. The window tests open the playback section, act
 * through the page, let pending work settle and then compare the page's state with the
 * controller's. Scripted calls recorded by the vault and engine, and PIN requests logged in calls,
 * show what was asked for and what was not.
 */
#include "presentation/dialogs/settings/playback_page_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "support/controller/parental_arrangement.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

using testing::SettingsWindowFixture;

TEST(PlaybackPageStateTest, VolumeMuteLockCountAndPipCardFollowTheirInputs) {
    const auto english = AppLocalizationsDelegate().load(QLocale(QLocale::English));
    // The percentage is rounded to a whole number: 84.6 gives 85 and 0.4 gives 0.
    EXPECT_EQ(volumePercentText(84.6), QStringLiteral("85%"));
    EXPECT_EQ(volumePercentText(84.5), QStringLiteral("85%")) << "halves round away from zero";
    EXPECT_EQ(volumePercentText(0.4), QStringLiteral("0%"));

    // A volume of 130 lies past the slider's end, so the slider stops at 100. With no locked
    // categories and no saved bounds, the lock text is empty and the card stays hidden.
    PlaybackPageInputs inputs;
    inputs.volume = 130;
    inputs.muted = true;
    PlaybackPageState state = computePlaybackPage(inputs, *english);
    EXPECT_DOUBLE_EQ(state.sliderValue, 100);
    EXPECT_EQ(state.muteLabel, QStringLiteral("Muted (Unmute)"));
    EXPECT_EQ(state.lockCountText, QString()) << "no manual locks, no text";
    EXPECT_FALSE(state.showsPipCard);

    inputs.muted = false;
    inputs.lockedCategoryCount = 2;
    inputs.hasSavedPipBounds = true;
    state = computePlaybackPage(inputs, *english);
    EXPECT_EQ(state.muteLabel, QStringLiteral("Mute"));
    EXPECT_EQ(state.lockCountText, QStringLiteral("2 custom category lock(s) active"));
    EXPECT_TRUE(state.showsPipCard);
}

// Adds a shortcut to the page. It dereferences the fixture's window, so the tests call open before
// they use it.
class PlaybackPageViewModelTest : public SettingsWindowFixture {
protected:
    PlaybackPageViewModel &page() { return *window->playbackPage(); }
};

TEST_F(PlaybackPageViewModelTest, PreferenceSwitchesGoThroughTheControllerAndRecoveryIsNotSaved) {
    open(SettingsSection::playback);
    page().setHardwareDecoding(false);
    page().setAutoPlayNextEpisode(false);
    // The setters return before the saves are done, so the test waits for both calls; reading the
    // preferences sooner could see the old values.
    ASSERT_TRUE(testing::spinUntil(
        [&] { return rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).size() == 2; }));
    settle();
    EXPECT_FALSE(controller().playbackPreferences().hardwareAccelerationEnabled());
    EXPECT_FALSE(controller().playbackPreferences().autoPlayNextEpisode());
    EXPECT_FALSE(page().state().hardwareDecoding);
    EXPECT_FALSE(page().state().autoPlayNextEpisode);

    // The recorded calls are joined into one string, so a later comparison notices an added save
    // as well as a changed one. Auto retry must reach the controller and the page and leave this
    // string as it was.
    const QString savedBefore = rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).join(u'|');
    page().setAutoRetry(false);
    settle();
    EXPECT_FALSE(controller().autoRetryEnabled());
    EXPECT_FALSE(page().state().autoRetry);
    EXPECT_EQ(rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).join(u'|'), savedBefore);
}

TEST_F(PlaybackPageViewModelTest, VolumeAndMuteReachTheEngine) {
    open(SettingsSection::playback);
    page().setVolume(35);
    page().toggleMute();
    // The engine may get the calls after the setters return, so the test polls until both have
    // been recorded.
    EXPECT_TRUE(testing::spinUntil([&] {
        return !rig.engine.script.callsOf(QStringLiteral("setVolume")).isEmpty() &&
               !rig.engine.script.callsOf(QStringLiteral("toggleMute")).isEmpty();
    }));
}

TEST_F(PlaybackPageViewModelTest, TheParentalSwitchAsksForSetupOrTheDisablingPin) {
    open(SettingsSection::playback);
    EXPECT_FALSE(page().state().parentalActive);
    page().setParentalControl(true);
    EXPECT_EQ(calls, QStringList{QStringLiteral("pin 1")}) << "setup";
    // A false answer stands for a dialog closed without setting a PIN, so parental control has to
    // stay off.
    answerPin(false);
    settle();
    EXPECT_FALSE(page().state().parentalActive) << "a cancelled dialog changes nothing";

    // The state is arranged directly on the controller, so the test emits changed() itself to have
    // the page take it up before reading it.
    testing::arrangeParental(controller(), {});
    emit controller().changed();
    settle();
    EXPECT_TRUE(page().state().parentalActive);
    calls.clear();
    // Each action asks for its own kind of PIN dialog: 3 to turn control off, 0 to unlock the
    // session, 2 to change the PIN. The list also checks that the requests come in the order of
    // the calls.
    page().setParentalControl(false);
    page().unlockSession();
    page().changePin();
    EXPECT_EQ(calls, (QStringList{"pin 3", "pin 0", "pin 2"}));
}

TEST_F(PlaybackPageViewModelTest, TheAdultSwitchAsksForThePinFirstWhileTheSessionIsLocked) {
    testing::arrangeParental(controller(), {.blockAdult = true});
    // Set before the window opens, so the two locks are already counted in the page's first state.
    controller().m_lockedCategoryKeys = {QStringLiteral("live:a"), QStringLiteral("movies:b")};
    open(SettingsSection::playback);
    EXPECT_EQ(page().state().lockCountText, QStringLiteral("2 custom category lock(s) active"));

    struct Case {
        const char *name;
        QVariant answer;
        bool unlocks;
    };
    // An invalid QVariant is a dialog that went away without any answer; it must count as a
    // refusal just like false.
    const Case cases[] = {{"wrong PIN, then Cancel", false, false}, {"barrier", QVariant(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        const QString savedBefore = rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).join(u'|');
        // The second argument says whether a PIN is needed, taken from the page's current state.
        // The task runs up to its wait for the dialog before the call returns, so the request is
        // already logged on the next line. It has to be kept until the answer is given and then
        // run to its end.
        QCoro::Task<> flipping = page().handleBlockAdultCategories(false, !page().state().sessionUnlocked);
        EXPECT_EQ(calls, QStringList{QStringLiteral("pin 0")});
        answerPin(c.answer);
        testing::runTask(std::move(flipping));
        settle();
        EXPECT_TRUE(controller().playbackPreferences().parentalBlockAdultCategories());
        EXPECT_EQ(rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).join(u'|'), savedBefore)
            << "no call";
    }

    // A PIN that unlocks: the dialog's own operation unlocks the session before it answers.
    QCoro::Task<> flipping = page().handleBlockAdultCategories(false, !page().state().sessionUnlocked);
    // The session is unlocked before the answer is given, in the order the real dialog uses. With
    // true as the answer, the waiting handler goes on and turns the blocking off.
    ASSERT_TRUE(controller().verifyAndUnlockParentalSession(u"1234"));
    answerPin(true);
    testing::runTask(std::move(flipping));
    settle();
    EXPECT_FALSE(controller().playbackPreferences().parentalBlockAdultCategories());
    EXPECT_TRUE(page().state().sessionUnlocked);

    // Unlocked, the switch changes at once, through the page's own handler.
    calls.clear();
    page().setBlockAdultCategories(true);
    ASSERT_TRUE(testing::spinUntil([&] { return controller().playbackPreferences().parentalBlockAdultCategories(); }));
    settle();
    // An empty list proves that no PIN was asked for once the session was unlocked.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(page().state().blockAdult);

    page().lockSession();
    settle();
    EXPECT_FALSE(page().state().sessionUnlocked);
}

TEST_F(PlaybackPageViewModelTest, ThePipCardShowsOnlyWithUsableSavedBoundsAndResetsThem) {
    struct Case {
        const char *name;
        std::optional<double> width;
        bool shows;
    };
    // The usable bounds come last on purpose: the reset after the loop needs saved bounds to
    // clear.
    const Case cases[] = {{"none saved", std::nullopt, false}, {"width 0", 0.0, false}, {"saved", 480.0, true}};
    open(SettingsSection::playback);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackPreferences::Changes changes;
        // Without a width the flag removes the saved bounds altogether. The row with width 0 keeps
        // bounds that are saved but have no usable size, and the card must stay hidden for both.
        changes.clearSavedPipBounds = !c.width;
        if (c.width) {
            changes.savedPipLeft = 10;
            changes.savedPipTop = 10;
            changes.savedPipWidth = *c.width;
            changes.savedPipHeight = 270;
        }
        // Writing the field directly bypasses the controller's own setters, so changed() has to be
        // emitted by hand for the page to notice.
        controller().m_playbackPreferences = controller().playbackPreferences().copyWith(changes);
        emit controller().changed();
        settle();
        EXPECT_EQ(page().state().showsPipCard, c.shows);
    }
    page().resetPipPosition();
    // The reset finishes later, so the test waits for the controller to lose the bounds before it
    // looks at the card.
    ASSERT_TRUE(testing::spinUntil([&] { return !controller().savedPipLogicalBounds().has_value(); }));
    settle();
    EXPECT_FALSE(page().state().showsPipCard);
    EXPECT_FALSE(controller().savedPipLogicalBounds().has_value());
}

} // namespace
} // namespace nimbral
