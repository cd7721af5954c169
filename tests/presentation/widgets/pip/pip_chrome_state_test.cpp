/*
 * Checks the step from a playback snapshot to what the picture-in-picture chrome shows, and then
 * the view model that acts on the result. A snapshot, two flags for the size steps and a language
 * go into computePipChrome, and the tests compare the icons, colours, texts and flags that come
 * out. The last test feeds such states to the view model and records which actions its methods
 * call. No QML is loaded, so a failure here points at the rules and not at the layout.
 */
#include "presentation/widgets/pip/pip_chrome_state.h"

#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/english_localizations.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/pip/pip_chrome_view_model.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Glyph = GlyphItem::Glyph;
using testing::english;
using testing::liveChannel;
using testing::snapshotOf;

// Written out as numbers and not read from the theme, so a changed colour in the chrome shows up
// as a failure.
const QColor kAccent(0xFF22D3EE);
const QColor kPrimary(0xFFF1F5F9);
const QColor kSecondary(0xFFB8C5D6);
const QColor kAmber(0xFFF59E0B);
// 45 % of 255 is 114.75, rounded to an alpha of 115.
const QColor kDimmed = QColor::fromRgb(0x88, 0x99, 0xB0, 115); // muted at 45 %

// A movie in `status`: not a live stream.
PlaybackSnapshot movie(PlaybackStatus status, PlaybackSnapshot::Changes more = {}) {
    // Set after the caller's changes are passed in, so a movie is not live whatever they hold. The
    // parameter is a copy, and the caller's value stays as it was.
    more.isLiveStream = false;
    return snapshotOf(testing::playedChannelOf(testing::movieContext()), status, more);
}

PlaybackSnapshot liveSnapshot(PlaybackStatus status) {
    return snapshotOf(liveChannel(QStringLiteral("ch_1"), QStringLiteral("News 24")), status);
}

// Both size steps are allowed and the language is English unless a test says otherwise, so a call
// names only what it varies.
PipChromeState chromeOf(const PlaybackSnapshot &snapshot, bool smaller = true, bool larger = true,
                        const AppLocalizations &l10n = english()) {
    return computePipChrome({snapshot, smaller, larger}, l10n);
}

TEST(PipChromeStateTest, LiveShowsTheBadgeAndAMovieItsPlayButtonByStatus) {
    struct Case {
        const char *name;
        PlaybackSnapshot snapshot;
        bool liveBadge;
        bool playShown;
        Glyph playIcon;
        const char *playTooltip;
        bool retries;
    };
    // The button offers Pause only while playing, Play when paused or opening, and a retry after a
    // failure. A live stream hides it, yet the icon and tooltip are still filled in, so the table
    // gives them for hidden buttons too.
    const Case cases[] = {
        {"live, playing", liveSnapshot(PlaybackStatus::playing), true, false, Glyph::Pause, "Pause (Space)", false},
        {"movie, playing", movie(PlaybackStatus::playing), false, true, Glyph::Pause, "Pause (Space)", false},
        {"movie, paused", movie(PlaybackStatus::paused), false, true, Glyph::Play, "Play (Space)", false},
        {"movie, opening", movie(PlaybackStatus::opening), false, true, Glyph::Play, "Play (Space)", false},
        {"movie, failed", movie(PlaybackStatus::error), false, true, Glyph::Renew, "Retry Now", true},
        // The engine's idle snapshot counts as live.
        {"nothing", snapshotOf(nullptr, PlaybackStatus::idle), true, false, Glyph::Play, "Play (Space)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PipChromeState st = chromeOf(c.snapshot);
        EXPECT_EQ(st.pipBadge, QStringLiteral("PiP"));
        EXPECT_EQ(st.liveBadgeShown, c.liveBadge);
        EXPECT_EQ(st.liveBadge, QStringLiteral("LIVE"));
        EXPECT_EQ(st.playPause.shown, c.playShown);
        // The state holds the glyph as a plain int, hence the cast.
        EXPECT_EQ(st.playPause.icon, static_cast<int>(c.playIcon));
        EXPECT_EQ(st.playPause.tooltip, QString::fromUtf8(c.playTooltip));
        EXPECT_EQ(st.playRetries, c.retries);
        // The idle snapshot has no channel, and its title must then be empty.
        EXPECT_EQ(st.title, c.snapshot.activeChannel() ? c.snapshot.activeChannel()->name() : QString());
    }
}

TEST(PipChromeStateTest, BusyAndErrorOverlaysFollowTheStatus) {
    struct Case {
        const char *name;
        PlaybackSnapshot snapshot;
        bool busy;
        bool error;
        // The title is filled in even while the overlay is hidden. "Stream Unavailable" is the
        // fallback, and a title in the error itself replaces it.
        const char *errorTitle;
    };
    // Opening and buffering are busy by status alone, and playing is busy only with the buffering
    // flag. The same flag on a paused movie shows nothing, and a failed stream shows the error
    // without the busy sign.
    const Case cases[] = {
        {"opening", liveSnapshot(PlaybackStatus::opening), true, false, "Stream Unavailable"},
        {"buffering", liveSnapshot(PlaybackStatus::buffering), true, false, "Stream Unavailable"},
        {"playing while buffering", movie(PlaybackStatus::playing, {.isBuffering = true}), true, false,
         "Stream Unavailable"},
        {"playing", liveSnapshot(PlaybackStatus::playing), false, false, "Stream Unavailable"},
        {"paused while buffering", movie(PlaybackStatus::paused, {.isBuffering = true}), false, false,
         "Stream Unavailable"},
        {"failed without an error", liveSnapshot(PlaybackStatus::error), false, true, "Stream Unavailable"},
        {"failed with one",
         movie(PlaybackStatus::error,
               {.error = PlaybackError(QStringLiteral("Network Error"), QStringLiteral("down"), std::nullopt, true)}),
         false, true, "Network Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PipChromeState st = chromeOf(c.snapshot);
        EXPECT_EQ(st.busyShown, c.busy);
        EXPECT_EQ(st.errorShown, c.error);
        EXPECT_EQ(st.errorTitle, QString::fromUtf8(c.errorTitle));
        EXPECT_EQ(st.retryLabel, QStringLiteral("Retry Now"));
    }
}

TEST(PipChromeStateTest, StepButtonsFollowTheWindowsSizeLimits) {
    struct Case {
        QRectF bounds;
        bool smaller;
        bool larger;
    };
    // One size at each limit and one between: at 320 x 180 the window cannot shrink, at 960 x 540
    // it cannot grow, and at 440 x 248 it can do both.
    const Case cases[] = {
        {QRectF(100, 100, 320, 180), false, true},
        {QRectF(100, 100, 440, 248), true, true},
        {QRectF(100, 100, 960, 540), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bounds.width());
        // A new window for each case, so no size carries over from the one before.
        SimulatedDesktopPipWindowDelegate window;
        // Entering is a task, and it must have run before the window is asked which steps its size
        // allows.
        testing::runTask(window.enterPipWindow(c.bounds));
        const PipChromeState st =
            chromeOf(liveSnapshot(PlaybackStatus::playing), window.canMakePipSmaller(), window.canMakePipLarger());
        EXPECT_EQ(st.smaller.enabled, c.smaller);
        // A step that is not allowed is dimmed as well as disabled, but keeps its glyph.
        EXPECT_EQ(st.smaller.color, c.smaller ? kSecondary : kDimmed);
        EXPECT_EQ(st.larger.enabled, c.larger);
        EXPECT_EQ(st.larger.color, c.larger ? kSecondary : kDimmed);
        EXPECT_EQ(st.smaller.icon, static_cast<int>(Glyph::Minus));
        EXPECT_EQ(st.larger.icon, static_cast<int>(Glyph::Plus));
    }
}

TEST(PipChromeStateTest, MuteShowsTheSpeakerOffAndTheSliderAtZero) {
    struct Case {
        const char *name;
        double volume;
        bool muted;
        Glyph icon;
        QColor color;
        double slider;
        const char *tooltip;
    };
    // Muting wins over the volume: at 70 the slider still goes to 0 and the icon turns amber.
    // Volume 0 shows the same glyph in the normal colour and still offers Mute, since nothing is
    // muted. Of the audible levels 30 has the low speaker and 50 already the high one, and 140 is
    // held at 100.
    const Case cases[] = {
        {"muted at 70", 70, true, Glyph::VolumeOff, kAmber, 0, "Unmute (M)"},
        {"volume 0", 0, false, Glyph::VolumeOff, kPrimary, 0, "Mute (M)"},
        {"volume 30", 30, false, Glyph::VolumeDown, kPrimary, 30, "Mute (M)"},
        {"volume 50", 50, false, Glyph::VolumeUp, kPrimary, 50, "Mute (M)"},
        {"volume above the range", 140, false, Glyph::VolumeUp, kPrimary, 100, "Mute (M)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PipChromeState st = chromeOf(movie(PlaybackStatus::playing, {.volume = c.volume, .isMuted = c.muted}));
        EXPECT_EQ(st.mute.icon, static_cast<int>(c.icon));
        EXPECT_EQ(st.mute.color, c.color);
        EXPECT_EQ(st.volumeValue, c.slider);
        EXPECT_EQ(st.mute.tooltip, QString::fromUtf8(c.tooltip));
    }
}

TEST(PipChromeStateTest, TheWindowTextsComeInTheInterfaceLanguageExceptTheBadge) {
    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    const PipChromeState en = chromeOf(liveSnapshot(PlaybackStatus::playing));
    // Computed from the same kind of snapshot as the English one, so the language is what sets the
    // two apart.
    const PipChromeState ar = chromeOf(liveSnapshot(PlaybackStatus::playing), true, true, *arabic);
    EXPECT_EQ(en.smaller.tooltip, QStringLiteral("Smaller PiP window"));
    EXPECT_EQ(en.larger.tooltip, QStringLiteral("Larger PiP window"));
    EXPECT_EQ(en.returnToApp.label, QStringLiteral("Return to App"));
    EXPECT_EQ(en.close.tooltip, QStringLiteral("Close Picture in Picture and stop playback"));
    EXPECT_EQ(ar.smaller.tooltip, QString::fromUtf8("نافذة PiP أصغر"));
    EXPECT_EQ(ar.returnToApp.label, QString::fromUtf8("العودة إلى التطبيق"));
    EXPECT_EQ(ar.close.tooltip, QString::fromUtf8("إغلاق صورة داخل صورة وإيقاف التشغيل"));
    // "PiP" stays as it is in Arabic, while the live badge beside it is translated.
    EXPECT_EQ(ar.pipBadge, QStringLiteral("PiP"));
    EXPECT_NE(ar.liveBadge, en.liveBadge);
}

TEST(PipChromeViewModelTest, DisabledOrHiddenControlsCallNothingAndAFailedStreamRetries) {
    QStringList calls;
    // The name is a pointer to a string literal, which lives as long as the program, so copying
    // the pointer is enough. The list is captured by reference and must outlive the view model, as
    // its earlier declaration ensures.
    const auto record = [&calls](const char *name) {
        return [&calls, name] { calls.append(QString::fromLatin1(name)); };
    };
    // The toggle is recorded although it is not expected: if a failed stream toggled instead of
    // retrying, it would appear in the list. The actions left empty belong to controls this test
    // does not use.
    PipChromeViewModel vm(PipChromeActions{
        record("togglePlayPause"), record("retry"), {}, {}, {}, {}, {}, {}, {}, {}, [&calls](bool larger) {
            calls.append(larger ? "larger" : "smaller");
        }});
    // A failed movie that cannot shrink: of the next three calls the first does nothing, the
    // second records "larger", and the third becomes a retry.
    vm.setState(chromeOf(movie(PlaybackStatus::error), false, true));
    vm.stepSmaller();
    vm.stepLarger();
    vm.playPause();
    // A live stream that cannot grow: only the smaller step gets through, because the play button
    // is hidden and its method then calls nothing.
    vm.setState(chromeOf(liveSnapshot(PlaybackStatus::playing), true, false));
    vm.stepSmaller();
    vm.stepLarger();
    vm.playPause();
    // Six calls leave three entries, and their order shows which state let each one through.
    EXPECT_EQ(calls, (QStringList{"larger", "retry", "smaller"}));
}

} // namespace
} // namespace nimbral
