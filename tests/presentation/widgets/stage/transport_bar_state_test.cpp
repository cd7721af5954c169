/*
 * Checks the transport bar in three layers: computeTransportBar for the buttons, labels and strip,
 * computeTransportBarPosition for the values that move with playback, and TransportBarViewModel
 * for sending presses to the callbacks the state allows. Tests fill a StageInputs, usually from
 * playing(), and pass it through compute(), which adds the strip flag, width and scale and fixes
 * the language to English. The same inputs are often changed step by step within a test, so a
 * later check builds on what was set before it.
 */
#include "presentation/widgets/stage/transport_bar_state.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/english_localizations.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/stage/transport_bar_view_model.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using Glyph = GlyphItem::Glyph;
using testing::english;

ChannelPtr news24Channel() {
    Channel::Fields fields;
    fields.id = QStringLiteral("c1");
    fields.name = QStringLiteral("News 24");
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/c1.ts");
    return std::make_shared<const Channel>(std::move(fields));
}

// Gives fields rather than a finished snapshot, so that a test can change a status, duration or
// track list before wrapping them. There is one audio track, hence "Audio (1)" in the
// expectations. Only on-demand streams get a duration, 2 h 5 min, which is what makes them
// seekable.
PlaybackSnapshot::Fields playing(bool live) {
    PlaybackSnapshot::Fields f;
    f.status = PlaybackStatus::playing;
    f.activeChannel = news24Channel();
    f.isLiveStream = live;
    f.audioTracks = {MediaTrackInfo(QStringLiteral("1"), QStringLiteral("Main"), QStringLiteral("en"))};
    if (!live) f.duration = 2h + 5min;
    return f;
}

// The default width of 1400 lies above the largest breakpoint tested, 1080, so nothing is dropped
// for lack of room unless a test asks for it. The last argument is the scale.
TransportBarState compute(const StageInputs &stage, bool liveStrip = false, double width = 1400, double s = 1) {
    return computeTransportBar({stage, liveStrip, width, s}, english());
}

// Turns a palette entry into the opaque QColor that the state's colours are compared with.
QColor c(QRgb rgb) {
    return palette::opaque(rgb);
}

TEST(TransportBarStateTest, NothingPlaying) {
    StageInputs in;
    // With nothing playing, canSwitchChannels decides more than the two channel buttons: play and
    // picture-in-picture are enabled by it as well, since there is a channel that could be
    // started.
    in.canSwitchChannels = true;
    TransportBarState st = compute(in);
    EXPECT_TRUE(st.previousChannel.shown && st.previousChannel.enabled);
    EXPECT_TRUE(st.nextChannel.enabled);
    EXPECT_FALSE(st.skipBack.shown);
    EXPECT_TRUE(st.playPause.shown && st.playPause.enabled);
    EXPECT_EQ(st.playPause.tooltip, u"Play");
    EXPECT_FALSE(st.stop.enabled);
    EXPECT_EQ(st.stop.tooltip, u"No active stream");
    EXPECT_FALSE(st.audioTracks.enabled);
    EXPECT_EQ(st.audioTracks.tooltip, u"Start playback to select audio tracks");
    EXPECT_FALSE(st.subtitleTracks.enabled);
    EXPECT_EQ(st.subtitleTracks.tooltip, u"Start playback to select subtitle tracks");
    EXPECT_TRUE(st.pip.enabled);
    EXPECT_EQ(st.pip.tooltip, u"Picture in Picture (Always on Top)");

    // Everything that depended on a channel being available is now disabled, and the tooltips give
    // the reason in place of the action.
    in.canSwitchChannels = false;
    st = compute(in);
    EXPECT_FALSE(st.previousChannel.enabled);
    EXPECT_EQ(st.previousChannel.tooltip, u"No channel list available");
    EXPECT_EQ(st.nextChannel.tooltip, u"No channel list available");
    EXPECT_FALSE(st.playPause.enabled);
    EXPECT_EQ(st.playPause.tooltip, u"Select a channel to start playback");
    EXPECT_FALSE(st.pip.enabled);
    EXPECT_EQ(st.pip.color, c(palette::muted));
}

TEST(TransportBarStateTest, LivePlayingAndPaused) {
    StageInputs in;
    in.snapshot = PlaybackSnapshot(playing(true));
    in.canSwitchChannels = true;
    in.hasOpenGuide = true;
    // While a live stream plays there is no pause button, and stop is the way to end it.
    TransportBarState st = compute(in, true);
    EXPECT_FALSE(st.playPause.shown);
    EXPECT_TRUE(st.stop.enabled);
    EXPECT_EQ(st.stop.tooltip, u"Stop Playback");
    EXPECT_TRUE(st.guide.shown);
    EXPECT_EQ(st.guide.label, u"TV Guide");
    EXPECT_TRUE(st.liveStripShown);
    EXPECT_TRUE(st.openGuideLinkShown);
    EXPECT_EQ(st.noProgramText, english().tvGuideNoProgramInfo());
    EXPECT_FALSE(st.timeReadoutShown);
    EXPECT_EQ(st.audioTracks.tooltip, u"Audio (1)");
    EXPECT_EQ(st.audioTracks.label, u"Audio (1)");

    // The dedicated view has no guide button; fullscreen loses the strip's link too.
    in.hasBackToLibrary = true;
    EXPECT_FALSE(compute(in, false).guide.shown);
    in.hasBackToLibrary = false;
    in.isFullscreen = true;
    // The strip and hasOpenGuide are as in the first call, so isFullscreen alone takes away the
    // guide button and the link and disables theater mode.
    st = compute(in, true);
    EXPECT_FALSE(st.guide.shown);
    EXPECT_FALSE(st.openGuideLinkShown);
    EXPECT_FALSE(st.theater.enabled);
    EXPECT_EQ(st.theater.tooltip, u"Exit Fullscreen to toggle Theater Mode");
    EXPECT_EQ(st.fullscreen.icon, static_cast<int>(Glyph::FullscreenExit));

    PlaybackSnapshot::Fields paused = playing(true);
    paused.status = PlaybackStatus::paused;
    in.snapshot = PlaybackSnapshot(paused);
    // Fullscreen is still set, and the strip is off in this call. The button is back with "Play"
    // as its action, so a paused live stream can be resumed.
    st = compute(in);
    EXPECT_TRUE(st.playPause.shown);
    EXPECT_EQ(st.playPause.tooltip, u"Play");
}

TEST(TransportBarStateTest, TheLiveStripShowsNowAndNextWithTheProgressAtTheLocalTime) {
    const auto program = [](const QString &title, int startHour) {
        EpgProgram::Fields fields;
        fields.id = title;
        fields.title = title;
        // Built from local hours and then converted, so the programme runs from 20:00 to 21:00
        // local time in whatever zone the test runs.
        fields.startUtc = Instant::fromLocalFields(2026, 12, 15, startHour).toUtc();
        fields.endUtc = Instant::fromLocalFields(2026, 12, 15, startHour + 1).toUtc();
        return EpgProgram(fields);
    };
    StageInputs in;
    in.snapshot = PlaybackSnapshot(playing(true));
    in.nowProgram = program(QStringLiteral("Headlines"), 20);
    in.nextProgram = program(QStringLiteral("Weather"), 21);
    const TransportBarState st = compute(in, true);
    EXPECT_EQ(st.nowTag, u"NOW");
    // The time range comes from the programme's own formatter, so the check covers how the text is
    // put together and not how times are written.
    EXPECT_EQ(st.nowText, QStringLiteral("\u2068Headlines\u2069  (") + in.nowProgram->formattedLocalTimeRange() + u')');
    EXPECT_EQ(st.nextTag, u"NEXT");
    EXPECT_TRUE(st.nextText.startsWith(u"\u2068Weather\u2069  ("));
    EXPECT_TRUE(st.noProgramText.isEmpty());
    EXPECT_FALSE(st.openGuideLinkShown) << "no guide to open";

    // At 20:15, 15 of the 60 minutes from 20:00 to 21:00 have passed: 15 / 60 = 0.25.
    const TransportBarPosition p =
        computeTransportBarPosition({}, in.nowProgram, Instant::fromLocalFields(2026, 12, 15, 20, 15));
    EXPECT_DOUBLE_EQ(p.nowProgress, 0.25);
}

TEST(TransportBarStateTest, MoviePlayingWaitingAndFailed) {
    StageInputs in;
    in.snapshot = PlaybackSnapshot(playing(false));
    TransportBarState st = compute(in);
    EXPECT_TRUE(st.onDemand);
    EXPECT_TRUE(st.skipBack.shown && st.skipBack.enabled);
    EXPECT_FALSE(st.previousChannel.shown);
    EXPECT_EQ(st.playPause.icon, static_cast<int>(Glyph::Pause));
    EXPECT_EQ(st.playPause.tooltip, u"Pause (Space)");
    EXPECT_TRUE(st.timeReadoutShown);
    EXPECT_FALSE(st.guide.shown);

    StagePosition position;
    position.positionMs = 65'000;
    // 2 h 5 min is 7,500 seconds, or 7,500,000 ms, which returns below as the slider's maximum.
    position.durationMs = (2h + 5min) / 1ms;
    TransportBarPosition p = computeTransportBarPosition(position, std::nullopt, Instant());
    // The two halves are formatted independently: the position has no hours part although the
    // total has one.
    EXPECT_EQ(p.timeReadout, u"01:05 / 02:05:00");
    EXPECT_EQ(p.seekMaximum, 7'500'000);
    EXPECT_EQ(p.seekValue, 65'000);

    // Neither duration reaches a whole second, so seeking and skipping stay disabled for 900 ms
    // just as for zero, and the total reads "00:00" in both cases.
    for (const auto duration : {0us, 900'000us}) {
        PlaybackSnapshot::Fields f = playing(false);
        f.duration = duration;
        in.snapshot = PlaybackSnapshot(f);
        st = compute(in);
        EXPECT_FALSE(st.seekEnabled);
        EXPECT_FALSE(st.skipForward.enabled);
        EXPECT_EQ(st.skipForward.tooltip, u"Waiting for seekable stream timeline...");
        // The position stays at 65,000 ms from above, far beyond either duration, so the slider
        // value has to be clamped.
        position.durationMs = duration / 1ms;
        p = computeTransportBarPosition(position, std::nullopt, Instant());
        EXPECT_TRUE(p.timeReadout.endsWith(u" / 00:00"));
        EXPECT_EQ(p.seekValue, p.seekMaximum); // the position is held within the maximum
    }

    PlaybackSnapshot::Fields failed = playing(false);
    failed.status = PlaybackStatus::error;
    in.snapshot = PlaybackSnapshot(failed);
    st = compute(in);
    EXPECT_EQ(st.playPause.icon, static_cast<int>(Glyph::Renew));
    EXPECT_EQ(st.playPause.tooltip, u"Retry Now");
    // This flag goes with the changed icon: in the failed state the view model sends the play
    // button to retry instead of toggling playback.
    EXPECT_TRUE(st.playRetries);
}

TEST(TransportBarStateTest, TracksVolumeAndNextEpisode) {
    PlaybackSnapshot::Fields f = playing(false);
    // The list is not empty, but its sole entry is the one for subtitles off. That does not count
    // as a track, so the button stays disabled.
    f.subtitleTracks = {MediaTrackInfo(QStringLiteral("no"), QStringLiteral("Disabled (Off)"), std::nullopt,
                                       std::nullopt, std::nullopt, true)};
    f.isMuted = true;
    // A volume above zero shows that muting overrides it: the slider goes to 0 and the readout to
    // "Muted", though the snapshot still holds 80.
    f.volume = 80;
    StageInputs in;
    in.snapshot = PlaybackSnapshot(f);
    in.hasPlayNextEpisode = true;
    in.nextEpisodeLabel = QStringLiteral("S1 E2");
    TransportBarState st = compute(in);
    EXPECT_FALSE(st.subtitleTracks.enabled);
    EXPECT_EQ(st.subtitleTracks.tooltip, u"No subtitle tracks available for this stream");
    EXPECT_EQ(st.mute.icon, static_cast<int>(Glyph::VolumeOff));
    EXPECT_EQ(st.mute.color, c(palette::warning));
    EXPECT_EQ(st.mute.tooltip, u"Unmute (M)");
    EXPECT_EQ(st.volumeValue, 0);
    EXPECT_EQ(st.volumeReadout, u"Muted");
    EXPECT_TRUE(st.nextEpisode.shown);
    EXPECT_EQ(st.nextEpisode.tooltip, u"Next Episode: \u2068S1 E2\u2069");
    EXPECT_EQ(st.nextEpisode.label, u"Next Episode");

    // Volume 0 without mute shares the crossed-out icon, but not the warning colour or the word:
    // the readout is "0%". Only a real mute is highlighted.
    f.isMuted = false;
    f.volume = 0;
    in.snapshot = PlaybackSnapshot(f);
    st = compute(in);
    EXPECT_EQ(st.mute.icon, static_cast<int>(Glyph::VolumeOff));
    EXPECT_EQ(st.mute.color, c(palette::primaryText));
    EXPECT_EQ(st.volumeReadout, u"0%");
    EXPECT_EQ(st.volumeReadoutColor, c(palette::secondaryText));
}

TEST(TransportBarStateTest, FormatDuration) {
    // 3725 = 1 × 3600 + 2 × 60 + 5.
    EXPECT_EQ(formatDuration(3725s), u"01:02:05");
    // The 900 ms are cut off; rounding would give "01:06".
    EXPECT_EQ(formatDuration(65'900ms), u"01:05");
    EXPECT_EQ(formatDuration(0s), u"00:00");
    // Hours are padded to two digits but may grow beyond them, and they do not roll over into
    // days.
    EXPECT_EQ(formatDuration(100h + 1s), u"100:00:01");
}

TEST(TransportBarStateTest, WidthClassesWithANextEpisode) {
    // The widths come in pairs on either side of a breakpoint, and the upper one already belongs
    // to the next class. Narrow ends at 680, the wide next-episode button starts at 760, compact
    // tracks end at 940 and medium ends at 1080.
    struct Case {
        double width;
        TransportWidthClasses expected;
    };
    // narrow, medium, compact tracks, wide next episode
    const Case cases[] = {
        {679, {true, true, true, false}},   {680, {false, true, true, false}},   {759, {false, true, true, false}},
        {760, {false, true, true, true}},   {939, {false, true, true, true}},    {940, {false, true, false, true}},
        {1079, {false, true, false, true}}, {1080, {false, false, false, true}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(transportWidthClasses(c.width, 1, true), c.expected) << c.width;
        // Width and scale grow by the same factor, so the class must not change. Multiplying these
        // whole numbers by 1.5 is exact in a double, which keeps the comparison right at the
        // breakpoint meaningful.
        EXPECT_EQ(transportWidthClasses(c.width * 1.5, 1.5, true), c.expected) << c.width * 1.5;
        EXPECT_EQ(transportWidthClasses(c.width * 1.5, 2.0, true), c.expected) << "scale clamps to 1.5";
    }
    // Without a next-episode button the row needs less room: 600 would be narrow with one, but is
    // not here.
    EXPECT_FALSE(transportWidthClasses(600, 1, false).narrow);
    // The scale is held from below too. At 0.5 the limit would shrink to 300 or less, given that
    // 600 is not narrow at scale 1, and 559 would no longer count as narrow.
    EXPECT_TRUE(transportWidthClasses(559, 0.5, false).narrow);
    EXPECT_TRUE(transportWidthClasses(799, 1, false).compactTracks);

    // The row drops what its class says.
    StageInputs in;
    in.snapshot = PlaybackSnapshot(playing(false));
    in.hasPlayNextEpisode = true;
    TransportBarState st = compute(in, false, 679);
    EXPECT_FALSE(st.volumeSliderShown);
    EXPECT_TRUE(st.nextEpisode.label.isEmpty());
    EXPECT_TRUE(st.audioTracks.label.isEmpty());
    // 1000 lies between 940 and 1080: the track labels are back and the slider has its short form
    // of 60, but the volume readout still has no room.
    st = compute(in, false, 1000);
    EXPECT_TRUE(st.volumeSliderShown);
    EXPECT_EQ(st.volumeSliderWidth, 60);
    EXPECT_FALSE(st.volumeReadoutShown);
    EXPECT_EQ(st.audioTracks.label, u"Audio (1)");
    // At 1080 the medium class ends, which widens the slider to 92 and brings in the readout.
    st = compute(in, false, 1080);
    EXPECT_EQ(st.volumeSliderWidth, 92);
    EXPECT_TRUE(st.volumeReadoutShown);
}

TEST(TransportBarStateTest, PipTooltipInArabic) {
    // compute() is bound to English, so the Arabic catalogue is looked up here and the tooltip
    // function is called directly.
    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    EXPECT_EQ(pipButtonTooltip(*arabic), u"صورة داخل صورة (دائمًا في المقدمة)");
}

TEST(TransportBarViewModelTest, ActionsFollowTheState) {
    QStringList calls;
    std::vector<qint64> seeks;
    // Callbacks are set just for the controls this test presses; the others stay empty.
    TransportBarActions actions;
    actions.togglePlayPause = [&] { calls << QStringLiteral("toggle"); };
    actions.retry = [&] { calls << QStringLiteral("retry"); };
    actions.stop = [&] { calls << QStringLiteral("stop"); };
    actions.seek = [&](qint64 ms) { seeks.push_back(ms); };
    TransportBarViewModel vm(actions);

    StageInputs in;
    in.snapshot = PlaybackSnapshot(playing(false));
    vm.setState(compute(in));
    vm.playPause();
    // The slider's fractional value is rounded to the nearest millisecond: 1234.4 gives 1234 and
    // 1234.6 gives 1235, which truncation would miss.
    vm.seek(1234.4);
    vm.seek(1234.6);
    PlaybackSnapshot::Fields failed = playing(false);
    failed.status = PlaybackStatus::error;
    in.snapshot = PlaybackSnapshot(failed);
    vm.setState(compute(in));
    // The same press as before, but the error state now leads it to retry.
    vm.playPause();

    // Nothing playing: stop is disabled and a seek goes nowhere.
    vm.setState(compute(StageInputs{}));
    vm.stop();
    vm.seek(10);
    // "stop" is absent although stop() was called, and the 10 is missing from the seeks below: the
    // view model checks the state itself and does not rely on the buttons being disabled.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("retry")}));
    EXPECT_EQ(seeks, (std::vector<qint64>{1234, 1235}));
}

} // namespace
} // namespace nimbral
