/*
 * Covers the language matching and subtitle size helpers with tables, then the audio and subtitles
 * page inside a settings window. Preferences or a playback snapshot are placed straight into the
 * controller, the page is opened or recomputed, and its setters are checked against the
 * controller's preferences, the saves recorded by the vault and the calls recorded by the engine.
 * The last tests follow the tracks card from its summary text to the selector dialogs it opens and
 * back to the engine's track selection.
 */
#include "presentation/dialogs/settings/audio_subtitles_page_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/settings/preferred_language_labels.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "presentation/dialogs/track_selector/track_selector_view_model.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

using testing::SettingsWindowFixture;

// Stored text may differ in case, carry spaces, or be a three-letter code, an English name or a
// code with a region after "-" or "_". Text that matches no entry, such as "zh", gives an empty
// string, which the page shows as Auto.
TEST(NormalizeLanguageValueTest, PicksTheFirstTableEntryTheTextMatches) {
    struct Case {
        const char16_t *stored;
        const char16_t *shown;
    };
    const Case cases[] = {
        {u"EN", u"en"},
        {u" en ", u"en"},
        {u"eng", u"en"},
        {u"english", u"en"},
        {u"en-us", u"en"},
        {u"en_gb", u"en"},
        {u"pt_br", u"pt"},
        {u"spanish", u"es"},
        {u"ar-eg", u"ar"},
        {u"zh", u""},
        {u"xyz", u""},
        {u"", u""},
        {u"hi", u"hi"},
        // "de" comes before "it" in the table.
        {u"italian german", u"de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        EXPECT_EQ(normalizeLanguageValue(QString::fromUtf16(c.stored)), QString::fromUtf16(c.shown));
    }
    // The entry order is part of the contract, since the first match wins and Auto has to stay at
    // the front.
    EXPECT_EQ(preferredLanguageLabels().front().label, u"Auto (Stream Default)");
    EXPECT_EQ(preferredLanguageLabels()[7].label, u"Arabic (العربية)");
}

TEST(SubtitleSizeViewTest, ValueTextChipsAndPreviewFollowTheClampedSize) {
    struct Case {
        double stored;
        const char *text;
        std::array<bool, 3> selected;
        double preview;
    };
    const Case cases[] = {
        {24, "24 px", {false, true, false}, 16.32},
        {25.4, "25 px", {false, true, false}, 25.4 * 0.68},
        {25.5, "26 px", {false, false, false}, 25.5 * 0.68}, // 1.5 is not below 1.5
        {14, "14 px", {false, false, false}, 14},            // 9.52 raised to the minimum
        {48, "48 px", {false, false, false}, 26},
        {10, "14 px", {false, false, false}, 14}, // stored below the range
        {19, "19 px", {true, false, false}, 14},
        {33.4, "33 px", {false, false, true}, 33.4 * 0.68},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const SubtitleSizeView view = subtitleSizeView(c.stored);
        EXPECT_EQ(view.valueText, QString::fromLatin1(c.text));
        EXPECT_EQ(view.presetSelected, c.selected);
        EXPECT_DOUBLE_EQ(view.previewFontSize, c.preview);
    }
}

class AudioSubtitlesPageViewModelTest : public SettingsWindowFixture {
protected:
    AudioSubtitlesPageViewModel &page() { return *window->audioSubtitlesPage(); }

    // Replaces the controller's preferences directly, without a setter, so no save is recorded and
    // counts start from zero. Fields not named in the changes keep their values. Tests call it
    // before open() so that the page starts from these values.
    void storePreferences(const PlaybackPreferences::Changes &changes) {
        controller().m_playbackPreferences = controller().playbackPreferences().copyWith(changes);
    }
    // Returns the recorded calls themselves; callers take the size or test for emptiness.
    QStringList savedCount() { return rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")); }
};

TEST_F(AudioSubtitlesPageViewModelTest, AStoredLanguageSelectsItsEntryWithoutBeingRewritten) {
    storePreferences(
        {.preferredAudioLanguage = QStringLiteral(" EN "), .preferredSubtitleLanguage = QStringLiteral("klingon")});
    open(SettingsSection::audioSubtitles);
    // The page shows the normalized code while the controller keeps the raw " EN ". Merely opening
    // the page must not write the cleaned value back, or an unknown entry such as "klingon" would
    // be lost.
    EXPECT_EQ(page().audioLanguage(), QStringLiteral("en"));
    EXPECT_EQ(page().subtitleLanguage(), QString()) << "no match shows Auto";
    settle();
    EXPECT_EQ(controller().playbackPreferences().preferredAudioLanguage(), QStringLiteral(" EN "));
    EXPECT_EQ(controller().playbackPreferences().preferredSubtitleLanguage(), QStringLiteral("klingon"));
    EXPECT_TRUE(savedCount().isEmpty());

    page().setAudioLanguage(QVariant()); // a change without a value
    page().setAudioLanguage(QStringLiteral("fr"));
    // Two changes were made but one save is awaited, the one for "fr"; the change without a value
    // is not expected to add its own.
    ASSERT_TRUE(testing::spinUntil([&] { return savedCount().size() == 1; }));
    settle();
    EXPECT_EQ(controller().playbackPreferences().preferredAudioLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(page().audioLanguage(), QStringLiteral("fr"));
}

TEST_F(AudioSubtitlesPageViewModelTest, SubtitlesOffDisableTheLanguageAndOnAgainKeepsIt) {
    storePreferences({.preferredSubtitleLanguage = QStringLiteral("de")});
    open(SettingsSection::audioSubtitles);
    page().setSubtitlesEnabled(false);
    // Waiting for the first save before switching back on keeps the two changes apart, so the
    // later total of two accounts for one save each.
    ASSERT_TRUE(testing::spinUntil([&] { return savedCount().size() == 1; }));
    settle();
    EXPECT_FALSE(page().stateMap().value(QStringLiteral("subtitlesEnabled")).toBool());
    EXPECT_EQ(page().subtitleLanguage(), QStringLiteral("de")) << "still shows the stored language";
    page().setSubtitlesEnabled(true);
    ASSERT_TRUE(testing::spinUntil([&] { return savedCount().size() == 2; }));
    settle();
    EXPECT_TRUE(page().subtitlesEnabled());
    EXPECT_EQ(page().subtitleLanguage(), QStringLiteral("de"));
}

TEST_F(AudioSubtitlesPageViewModelTest, PresetsAndEverySliderStepAreAppliedAndSaved) {
    open(SettingsSection::audioSubtitles);
    page().choosePreset(2);
    ASSERT_TRUE(testing::spinUntil([&] { return savedCount().size() == 1; }));
    settle();
    EXPECT_DOUBLE_EQ(controller().playbackPreferences().subtitleFontSize(), 32);
    EXPECT_EQ(page().size().presetSelected, (std::array<bool, 3>{false, false, true}));

    // Choosing the preset may already have reached the engine, so its earlier calls are counted
    // here and skipped by mid() below.
    const qsizetype before = rig.engine.script.callsOf(QStringLiteral("setSubtitleFontSize")).size();
    // The three steps are sent without waiting in between. Four saves in total, one from the
    // preset and three from here, show that steps are not merged, and the engine must receive them
    // in the order sent.
    for (double step : {26.0, 28.0, 30.0})
        page().setSubtitleSize(step);
    ASSERT_TRUE(testing::spinUntil([&] { return savedCount().size() == 4; }));
    settle();
    EXPECT_EQ(rig.engine.script.callsOf(QStringLiteral("setSubtitleFontSize")).mid(before),
              (QStringList{QStringLiteral("setSubtitleFontSize(26)"), QStringLiteral("setSubtitleFontSize(28)"),
                           QStringLiteral("setSubtitleFontSize(30)")}));
    EXPECT_DOUBLE_EQ(controller().playbackPreferences().subtitleFontSize(), 30);
    EXPECT_EQ(page().size().valueText, QStringLiteral("30 px"));
}

TEST_F(AudioSubtitlesPageViewModelTest, TheTracksCardFollowsTheActiveChannelAndItsTracks) {
    open(SettingsSection::audioSubtitles);
    EXPECT_FALSE(page().tracks().shown) << "nothing playing";

    const ChannelPtr channel = testing::liveChannel(QStringLiteral("c1"));
    // The snapshot is assigned to the member directly, so the page has to be told to recompute
    // before its card can be read. The same pairing is repeated for each later snapshot.
    controller().m_currentSnapshot = testing::snapshotOf(channel, PlaybackStatus::opening);
    page().recompute();
    EXPECT_TRUE(page().tracks().shown);
    // A channel is enough to show the card even while it is still opening. Without tracks the
    // summary falls back to "Default" and "Off", and a count of zero disables the matching button.
    EXPECT_EQ(page().tracks().summary,
              QStringLiteral("Audio: Default (0 available) \u2022 Subtitles: Off (0 available)"));
    EXPECT_FALSE(page().tracks().audioButtonEnabled);
    EXPECT_FALSE(page().tracks().subtitleButtonEnabled);

    controller().m_currentSnapshot =
        testing::snapshotOf(channel, PlaybackStatus::playing,
                            {.subtitleTracks = QList<MediaTrackInfo>{MediaTrackInfo::subtitlesOff()},
                             .selectedSubtitleTrack = MediaTrackInfo::subtitlesOff()});
    page().recompute();
    // U+2068 and U+2069 isolate the track label, so right-to-left text in it cannot reorder the
    // counts and words around it. The "Off" fallback above is not wrapped.
    EXPECT_EQ(
        page().tracks().summary,
        QStringLiteral("Audio: Default (0 available) \u2022 Subtitles: \u2068Disabled (Off)\u2069 (1 available)"));
    EXPECT_TRUE(page().tracks().subtitleButtonEnabled) << "the off entry alone is enough";

    // The stream's track title sits in its own isolate inside the label's.
    const MediaTrackInfo overridden(QStringLiteral("1"), QStringLiteral("\u202Ehsilgne"), QStringLiteral("en"));
    controller().m_currentSnapshot =
        testing::snapshotOf(channel, PlaybackStatus::playing,
                            {.audioTracks = QList<MediaTrackInfo>{overridden}, .selectedAudioTrack = overridden});
    page().recompute();
    // The title begins with a right-to-left override, U+202E, that it never closes. The expected
    // text adds the closing U+202C inside the inner isolate, so the override ends before the
    // language code. The outer isolate then holds the whole label, title and "EN" together.
    EXPECT_EQ(page().tracks().summary,
              QStringLiteral("Audio: \u2068\u2068\u202Ehsilgne\u202C\u2069 \u2022 EN\u2069 (1 available) \u2022 "
                             "Subtitles: Off (0 available)"));
}

TEST_F(AudioSubtitlesPageViewModelTest, TheAudioButtonOpensTheSelectorOnThePressSnapshot) {
    const MediaTrackInfo english(QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("en"));
    const MediaTrackInfo french(QStringLiteral("2"), QStringLiteral("French"), QStringLiteral("fr"));
    controller().m_currentSnapshot =
        testing::snapshotOf(testing::liveChannel(QStringLiteral("c1")), PlaybackStatus::playing,
                            {.audioTracks = QList<MediaTrackInfo>{english, french}, .selectedAudioTrack = english});
    open(SettingsSection::audioSubtitles);
    page().openAudioTracks();
    // Stops the test if no selector was requested, because front() on an empty container is
    // undefined.
    ASSERT_EQ(trackSelectors.size(), 1u);
    // This reference is used only until the subtitle selector is requested below, which adds a
    // second entry and could move the first; the checks after that use back().
    const TrackSelectorDialogInputs &selector = trackSelectors.front();
    EXPECT_EQ(selector.subtitle, QStringLiteral("Audio tracks available in the current stream (2 found)"));
    EXPECT_EQ(selector.tracks.size(), 2);
    EXPECT_EQ(selector.selectedTrack, english);
    EXPECT_EQ(selector.icon, TrackSelectorIcon::audioTrack);

    // The selector translates the title through the phrase table; the subtitle has no entry.
    const auto frenchTable = AppLocalizationsDelegate().load(QLocale(QLocale::French));
    TrackSelectorRequest request;
    request.title = selector.title;
    request.subtitle = selector.subtitle;
    TrackSelectorViewModel shown(
        std::move(request), [] {}, *frenchTable);
    // Proves that French really has an entry for the title. Without it, the next comparison would
    // also pass if both sides fell back to the English text.
    EXPECT_NE(shown.title(), QStringLiteral("Select Audio Track"));
    EXPECT_EQ(shown.title(), translateForLanguage(u"fr", QStringLiteral("Select Audio Track")));
    EXPECT_EQ(shown.subtitle(), selector.subtitle);

    // Calls the selector's callback by hand, as a choice in the dialog would. The engine is
    // reached asynchronously and must get the French track's id, 2, while the settings window
    // stays open.
    selector.onSelected(french);
    ASSERT_TRUE(
        testing::spinUntil([&] { return !rig.engine.script.callsOf(QStringLiteral("selectAudioTrack")).isEmpty(); }));
    EXPECT_EQ(rig.engine.script.callsOf(QStringLiteral("selectAudioTrack")).last(),
              QStringLiteral("selectAudioTrack(2)"));
    EXPECT_TRUE(window->isOpen());
    EXPECT_FALSE(calls.contains(QStringLiteral("close")));

    // Neither snapshot field for subtitles was filled in, yet calling the page directly still
    // requests a selector, whose subtitle carries no track count, unlike the audio one.
    page().openSubtitleTracks();
    ASSERT_EQ(trackSelectors.size(), 2u);
    EXPECT_EQ(trackSelectors.back().title, QStringLiteral("Select Subtitle Track"));
    EXPECT_EQ(trackSelectors.back().subtitle, QStringLiteral("Choose a subtitle track or turn captions off."));
}

} // namespace
} // namespace nimbral
