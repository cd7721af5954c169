/*
 * Checks how computeStageStatus turns a playback snapshot and the stage's inputs into the slate,
 * the opening, buffering and error displays, the status pill and the banner row. A test builds its
 * snapshot with snapshot(), sets the StageStatusInputs it depends on, and sends both through
 * compute(), which fixes the language to English so that literal strings can be compared. The
 * helpers keep no state, so the tests do not depend on their order. Where two results are compared
 * within a test, the second usually reuses the first one's inputs with one member changed.
 */
#include "presentation/widgets/stage/stage_status_state.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/english_localizations.h"
#include "presentation/theme/theme.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::english;

// Id and stream URL are fixed, so two channels made here differ only by name, group and the
// synthetic flag.
ChannelPtr channelInGroup(const QString &name, const QString &group, bool synthetic = false) {
    Channel::Fields fields;
    fields.id = QStringLiteral("c1");
    fields.name = name;
    fields.group = group;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/c1.ts");
    fields.isSynthetic = synthetic;
    return std::make_shared<const Channel>(std::move(fields));
}

// Leaving out the channel gives "News 24" in the group "News", not an empty one. A test that needs
// no channel has to pass nullptr itself, as the idle and the anonymous opening cases do. Status
// and channel go in as fields; anything further is applied afterwards through copyWith.
PlaybackSnapshot snapshot(PlaybackStatus status,
                          ChannelPtr active = channelInGroup(QStringLiteral("News 24"), QStringLiteral("News")),
                          PlaybackSnapshot::Changes more = {}) {
    PlaybackSnapshot::Fields fields;
    fields.status = status;
    fields.activeChannel = std::move(active);
    return PlaybackSnapshot(std::move(fields)).copyWith(more);
}

// Inputs left out are default-constructed, which yields neither a next-channel nor a back label on
// an error.
StageStatusState compute(const PlaybackSnapshot &s, StageStatusInputs in = {}) {
    return computeStageStatus(s, in, english());
}

TEST(StageStatusStateTest, IdleSlateWithAndWithoutAPlaylist) {
    StageStatusInputs in;
    in.hasPlaylist = true;
    const StageStatusState withPlaylist = compute(snapshot(PlaybackStatus::idle, nullptr), in);
    EXPECT_TRUE(withPlaylist.slateShown());
    EXPECT_TRUE(withPlaylist.slateHasPlaylist);
    EXPECT_EQ(withPlaylist.slateTitle, u"Select a channel");
    EXPECT_EQ(withPlaylist.slateHint, english().stageKeyboardShortcutsHint());
    EXPECT_EQ(withPlaylist.pillText, u"IDLE");
    EXPECT_EQ(withPlaylist.pillColor, Theme::muted());
    EXPECT_EQ(withPlaylist.bannerTitle, u"Ready");

    // Only hasPlaylist changes, so the other title and the missing shortcuts hint follow from it
    // alone.
    in.hasPlaylist = false;
    const StageStatusState without = compute(snapshot(PlaybackStatus::idle, nullptr), in);
    EXPECT_FALSE(without.slateHasPlaylist);
    EXPECT_EQ(without.slateTitle, u"No IPTV Source Connected");
    EXPECT_EQ(without.slateSubtitle, u"Add an Xtream Codes account or M3U playlist from Home or the top bar.");
    EXPECT_TRUE(without.slateHint.isEmpty());
}

TEST(StageStatusStateTest, BufferingBadgeRoundsHalvesAwayFromZero) {
    // In the rows without a badge, topInset is a filler that is not compared.
    struct Case {
        PlaybackStatus status;
        bool bufferingFlag;
        double percent;
        bool controlsShown;
        const char16_t *text; // null: no badge
        double topInset;
    };
    // The text depends on the rounded percentage: 0.4 becomes 0 and leaves "Buffering...", while
    // 0.5 becomes 1 and shows "Buffering 1%". Rounding halves to even would turn 0.5 into 0 and
    // fail the second row. The badge appears for the buffering status, or for playing with the
    // flag set; a paused stream shows none even with the flag. Its top inset is 56 while the
    // controls are shown and 16 once they are gone.
    const Case cases[] = {
        {PlaybackStatus::buffering, false, 0.4, true, u"Buffering...", 56},
        {PlaybackStatus::buffering, false, 0.5, true, u"Buffering 1%", 56},
        {PlaybackStatus::buffering, false, 37.6, false, u"Buffering 38%", 16},
        {PlaybackStatus::playing, true, 37.6, true, u"Buffering 38%", 56},
        {PlaybackStatus::playing, false, 37.6, true, nullptr, 0},
        {PlaybackStatus::paused, true, 37.6, true, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.status) << " " << c.percent);
        PlaybackSnapshot::Changes more;
        more.isBuffering = c.bufferingFlag;
        more.bufferPercentage = c.percent;
        StageStatusInputs in;
        in.controlsShown = c.controlsShown;
        const StageStatusState state =
            compute(snapshot(c.status, channelInGroup(QStringLiteral("A"), QStringLiteral("B")), more), in);
        EXPECT_EQ(state.bufferingShown, c.text != nullptr);
        // A null text has nothing to convert, and the hidden badge's text and inset do not matter.
        if (!c.text) continue;
        EXPECT_EQ(state.bufferingText, QString::fromUtf16(c.text));
        EXPECT_EQ(state.bufferingTopInset, c.topInset);
    }
}

TEST(StageStatusStateTest, ErrorCardCountdownOnlyFromOneWholeSecond) {
    // One change set serves both halves of the test, so the delay until the next retry is the only
    // difference between them.
    PlaybackSnapshot::Changes due;
    due.error = PlaybackError(QStringLiteral("Connection Failed"), QStringLiteral("The server refused."),
                              QStringLiteral("HTTP 503 from 127.0.0.1"), true);
    due.retryAttempt = 1;
    due.maxRetries = 3;
    // 2900 ms is cut down to whole seconds, not rounded, so the countdown reads "2s" instead of
    // "3s".
    due.nextRetryIn = 2900ms;
    StageStatusInputs in;
    // Needed for the "Next Channel" label, which stays empty while switching is off.
    in.canSwitchChannels = true;
    const StageStatusState running =
        compute(snapshot(PlaybackStatus::error, channelInGroup(QStringLiteral("A"), QStringLiteral("B")), due), in);
    EXPECT_TRUE(running.errorShown());
    EXPECT_EQ(running.errorTitle, u"Connection Failed");
    EXPECT_EQ(running.errorDetails, u"HTTP 503 from 127.0.0.1");
    EXPECT_TRUE(running.retryCountdownRunning);
    EXPECT_EQ(running.retryText, u"Auto-retrying (1/3) in 2s...");
    EXPECT_EQ(running.retryColor, Theme::warning());
    EXPECT_EQ(running.cancelAutoRetryLabel, u"Cancel Auto-Retry");
    EXPECT_EQ(running.nextChannelLabel, u"Next Channel");
    EXPECT_EQ(running.pillText, u"ERROR");
    EXPECT_EQ(running.pillColor, Theme::error());

    // 600 ms holds no whole second, so the countdown gives way to the summary of past attempts.
    // The colour drops from warning to secondary text, and the cancel label goes because no
    // countdown is running.
    due.nextRetryIn = 600ms;
    const StageStatusState summary =
        compute(snapshot(PlaybackStatus::error, channelInGroup(QStringLiteral("A"), QStringLiteral("B")), due), in);
    EXPECT_FALSE(summary.retryCountdownRunning);
    EXPECT_EQ(summary.retryText, u"Retried 1 of 3 times");
    EXPECT_EQ(summary.retryColor, Theme::secondaryText());
    EXPECT_TRUE(summary.cancelAutoRetryLabel.isEmpty());
}

TEST(StageStatusStateTest, ErrorWithoutARecordUsesTheDefaults) {
    // The status is error but no PlaybackError is attached, so title and message come from the
    // catalogue and there are no details to show.
    const StageStatusState state = compute(snapshot(PlaybackStatus::error));
    EXPECT_EQ(state.errorTitle, u"Stream Unavailable");
    EXPECT_EQ(state.errorMessage, u"The media stream could not be opened or was interrupted.");
    EXPECT_TRUE(state.errorDetails.isEmpty());
    EXPECT_TRUE(state.nextChannelLabel.isEmpty()); // channel switching off
    EXPECT_TRUE(state.backLabel.isEmpty());
    EXPECT_EQ(state.dismissLabel, u"Dismiss");
}

// The two buttons are decided separately: canSwitchChannels governs the next-channel label and
// hasBackToLibrary the back label.
TEST(StageStatusStateTest, MovieErrorInTheDedicatedViewOffersTheBackButtonOnly) {
    StageStatusInputs in;
    in.canSwitchChannels = false;
    in.hasBackToLibrary = true;
    in.backToLibraryLabel = QStringLiteral("Back to Movies");
    const StageStatusState state = compute(snapshot(PlaybackStatus::error), in);
    EXPECT_TRUE(state.nextChannelLabel.isEmpty());
    EXPECT_EQ(state.backLabel, u"Back to Movies");

    // The label is optional. With it absent but hasBackToLibrary still true, the button stays and
    // takes the general wording.
    in.backToLibraryLabel.reset();
    EXPECT_EQ(compute(snapshot(PlaybackStatus::error), in).backLabel, u"Back to Library");
}

TEST(StageStatusStateTest, OpeningRetryingAndThePillTable) {
    const StageStatusState anonymous = compute(snapshot(PlaybackStatus::opening, nullptr));
    EXPECT_TRUE(anonymous.openingShown());
    // The catalogue isolates whatever it is given, the player's own fallback word too.
    EXPECT_EQ(anonymous.connectingText, u"Connecting to \u2068Stream\u2069...");
    EXPECT_EQ(anonymous.cancelLabel, u"Cancel");
    // U+2068 and U+2069 are Unicode's directional isolate marks. They are invisible when drawn, so
    // an expected string without them would look right and still fail to match.
    EXPECT_EQ(compute(snapshot(PlaybackStatus::opening)).connectingText, u"Connecting to \u2068News 24\u2069...");

    // While retrying, the slate, the opening and error cards and the buffering badge are all
    // absent, leaving the pill to show the state. It shares the word "CONNECTING" with opening but
    // uses the warning colour in place of the accent.
    const StageStatusState retrying = compute(snapshot(PlaybackStatus::retrying));
    EXPECT_FALSE(retrying.slateShown() || retrying.openingShown() || retrying.errorShown() || retrying.bufferingShown);
    EXPECT_EQ(retrying.pillText, u"CONNECTING");
    EXPECT_EQ(retrying.pillColor, Theme::warning());

    struct Pill {
        PlaybackStatus status;
        const char16_t *text;
        QColor color;
    };
    // Completed shares the text "IDLE" with the idle status, but its colour is secondaryText where
    // idle has muted, so the two cannot be merged into one row.
    const Pill pills[] = {
        {PlaybackStatus::opening, u"CONNECTING", Theme::accent()},
        {PlaybackStatus::buffering, u"BUFFERING", Theme::warning()},
        {PlaybackStatus::playing, u"PLAYING", Theme::success()},
        {PlaybackStatus::paused, u"PAUSED", Theme::secondaryText()},
        {PlaybackStatus::completed, u"IDLE", Theme::secondaryText()},
    };
    for (const Pill &p : pills) {
        SCOPED_TRACE(static_cast<int>(p.status));
        const StageStatusState state = compute(snapshot(p.status));
        EXPECT_EQ(state.pillText, QString::fromUtf16(p.text));
        EXPECT_EQ(state.pillColor, p.color);
    }
}

TEST(StageStatusStateTest, BannerRow) {
    // An empty group does not drop the separator: the title keeps the bullet and the spaces around
    // it.
    const StageStatusState emptyGroup =
        compute(snapshot(PlaybackStatus::playing, channelInGroup(QStringLiteral("Arte"), QString())));
    EXPECT_EQ(emptyGroup.bannerTitle, u"\u2068Arte\u2069  •  ");
    EXPECT_TRUE(emptyGroup.syntheticLabel.isEmpty());
    EXPECT_TRUE(emptyGroup.exitFullscreenTooltip.isEmpty());
    EXPECT_TRUE(emptyGroup.resolutionLabel.isEmpty());

    // The resolution label needs the video's dimensions; without them, as in the first half, it is
    // empty. Only its presence is checked here, not its wording.
    PlaybackSnapshot::Changes sized;
    sized.videoWidth = 1280;
    sized.videoHeight = 720;
    StageStatusInputs fullscreen;
    fullscreen.isFullscreen = true;
    const StageStatusState state =
        compute(snapshot(PlaybackStatus::playing,
                         channelInGroup(QStringLiteral("Load 1"), QStringLiteral("Bench"), true), sized),
                fullscreen);
    EXPECT_EQ(state.syntheticLabel, u"Synthetic Stress Entry");
    EXPECT_EQ(state.exitFullscreenTooltip, u"Exit Fullscreen (F11 / Esc)");
    EXPECT_FALSE(state.resolutionLabel.isEmpty());
}

} // namespace
} // namespace nimbral
