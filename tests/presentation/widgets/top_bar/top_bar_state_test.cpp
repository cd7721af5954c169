/*
 * Checks how TopBarState::compute turns a TopBarInputs value and a set of localizations into what
 * the top bar shows: which controls are visible or enabled, and their texts, colours and tabs. No
 * controller or QML takes part. The tests fill the inputs, often from loadedWithSource, change the
 * fields in question and compare the computed state. Where several flags interact, a table holds
 * one named case per row.
 */
#include "l10n/app_localizations_delegate.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/top_bar/top_bar_state.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::DocumentBuilder;

// Expected colours come from the palette rather than from literals, so new palette values do not
// break the tests. The amber border has half the opacity of the amber dot, which keeps the two
// apart in a comparison.
const QColor amber = palette::opaque(palette::warning);
const QColor amberBorder = palette::withOpacity(palette::warning, 0.5);
const QColor cyan = palette::opaque(palette::accent);
const QColor green = palette::opaque(palette::success);
const QColor hairline = palette::opaque(palette::hairline);

// The title "Home" is what the status texts below begin with.
PlaylistDocumentPtr playlist(PlaylistSourceType type = PlaylistSourceType::remoteUrl) {
    return DocumentBuilder().title("Home").sourceType(type).channel("c1", "News").movie("m1", "Drama").build();
}

// Filled field by field to carry account information. "Active" and the numbers 1 and 2 come out in
// the status chip as "Active • 1/2 conn".
PlaylistDocumentPtr xtreamPlaylist() {
    PlaylistDocument::Fields fields;
    fields.title = QStringLiteral("Provider");
    fields.sourceType = PlaylistSourceType::xtreamCodes;
    fields.xtreamAccountInfo = XtreamAccountInfo(QStringLiteral("Active"), std::nullopt, true, 1, 2, false, {}, {});
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

// The document holds just this one channel, so front() is the one named here.
ChannelPtr newsChannelNamed(const QString &name) {
    return DocumentBuilder().channel("live1", "News", name).build()->channels().front();
}

// Sets only the playlist, the source flags and the device id. The rest keeps its defaults, among
// them the selected section, which the now-playing test needs to be live TV.
TopBarInputs loadedWithSource() {
    TopBarInputs in;
    in.playlist = playlist();
    in.hasSavedSources = true;
    in.hasActiveRecord = true;
    in.hasActiveDescriptorOrId = true;
    in.deviceId = QStringLiteral("ZIV-1");
    return in;
}

class TopBarStateTest : public ::testing::Test {
protected:
    // Always in English. Tests of other languages call TopBarState::compute themselves.
    TopBarState compute(const TopBarInputs &in) { return TopBarState::compute(in, *english); }
    std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(QLocale(QLocale::English));
};

TEST_F(TopBarStateTest, FreshInstallationAndSavedSourceWithoutPlaylist) {
    TopBarInputs fresh;
    fresh.deviceId = QStringLiteral("ZIV-1");
    const TopBarState a = compute(fresh);
    EXPECT_TRUE(a.freshInstallation);
    EXPECT_FALSE(a.hasPlaylist);
    EXPECT_TRUE(a.showFreshActions);
    EXPECT_FALSE(a.showRefresh);
    EXPECT_FALSE(a.showSourcesMenu);
    EXPECT_FALSE(a.showSearch);
    EXPECT_EQ(a.addXtreamLabel, "Add Xtream Codes");
    EXPECT_EQ(a.addM3uLabel, "Add M3U");
    EXPECT_EQ(a.directStreamTooltip, "Play Direct Stream URL (Ctrl+D)");
    EXPECT_EQ(a.companionReloadLabel, "Cloud Reload");
    EXPECT_EQ(a.accountDeviceTooltip, "Account & Device (ZIV-1)");
    EXPECT_EQ(a.languageTooltip, "Change Language (English)");
    // Tabs need a playlist; without one the list is empty rather than full of zero counts.
    EXPECT_TRUE(a.tabs.isEmpty());

    // A saved source whose playlist is not there yet: refresh and the sources menu already replace
    // the actions of a fresh installation, while the search still waits for a playlist.
    TopBarInputs restoring = fresh;
    restoring.hasSavedSources = true;
    restoring.hasActiveDescriptorOrId = true;
    const TopBarState b = compute(restoring);
    EXPECT_FALSE(b.showFreshActions);
    EXPECT_TRUE(b.showRefresh);
    EXPECT_TRUE(b.refreshEnabled);
    EXPECT_TRUE(b.showSourcesMenu);
    EXPECT_FALSE(b.showSearch);
    EXPECT_EQ(b.refreshTooltip, "Refresh Active Source (Ctrl+R)");
}

TEST_F(TopBarStateTest, RefreshButtonFollowsImportsRefreshesAndTheActiveSource) {
    // The button is enabled only with an active source and neither an import nor a refresh
    // running, while busy follows those two alone. Without a source it is therefore disabled but
    // not busy, and the tooltip drops the shortcut.
    const struct {
        const char *name;
        bool loading, refreshing, activeSource;
        bool enabled, busy;
        const char *tooltip;
    } cases[] = {
        {"idle", false, false, true, true, false, "Refresh Active Source (Ctrl+R)"},
        {"import", true, false, true, false, true, "Refreshing..."},
        {"background refresh", false, true, true, false, true, "Refreshing..."},
        {"no descriptor and no id", false, false, false, false, false, "Refresh Active Source"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TopBarInputs in = loadedWithSource();
        in.isPlaylistLoading = c.loading;
        in.isBackgroundRefreshing = c.refreshing;
        in.hasActiveDescriptorOrId = c.activeSource;
        const TopBarState s = compute(in);
        // The button stays in place in all these cases; only its state changes.
        EXPECT_TRUE(s.showRefresh);
        EXPECT_EQ(s.refreshEnabled, c.enabled);
        EXPECT_EQ(s.refreshBusy, c.busy);
        EXPECT_EQ(s.refreshTooltip, c.tooltip);
    }
}

TEST_F(TopBarStateTest, StatusChipBorderDotAndText) {
    // Border and dot are decided separately. The border turns amber for a cached library or a
    // synthetic playlist. The dot turns amber for a failed refresh or for section errors, cyan for
    // a cached library and is green otherwise; a failed refresh wins over cached. The characters
    // U+2068 and U+2069 isolate inserted text, so that a name in a script of the other direction
    // cannot reorder the words around it. In the xtream row the account status is isolated again
    // within the details.
    const struct {
        const char *name;
        PlaylistDocumentPtr playlist;
        bool cached, refreshing, refreshError;
        QColor border, dot;
        const char *text;
    } cases[] = {
        {"ready", playlist(), false, false, false, hairline, green, "\u2068Home\u2069 • Ready"},
        {"refreshing", playlist(), false, true, false, hairline, green, "\u2068Home\u2069 • Refreshing..."},
        {"cached", playlist(), true, false, false, amberBorder, cyan, "\u2068Home\u2069 • Cached"},
        {"cached, refresh failed", playlist(), true, false, true, amberBorder, amber,
         "\u2068Home\u2069 • Cached (Refresh failed)"},
        {"synthetic", playlist(PlaylistSourceType::syntheticBenchmark), false, false, false, amberBorder, green,
         "\u2068Home\u2069 • Ready"},
        {"section errors", DocumentBuilder().title("Home").sectionError(ContentSection::movies, "x").build(), false,
         false, false, hairline, amber, "\u2068Home\u2069 • Ready"},
        {"xtream", xtreamPlaylist(), false, false, false, hairline, green,
         "\u2068Provider\u2069 • Ready (\u2068\u2068Active\u2069 • 1/2 conn • Unlimited\u2069)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TopBarInputs in = loadedWithSource();
        in.playlist = c.playlist;
        in.isShowingCachedLibrary = c.cached;
        in.isBackgroundRefreshing = c.refreshing;
        in.hasBackgroundRefreshError = c.refreshError;
        const TopBarState s = compute(in);
        EXPECT_EQ(s.statusBorder, c.border);
        EXPECT_EQ(s.statusDot, c.dot);
        // The table holds UTF-8 text with bullets and isolates, so it is decoded explicitly before
        // the comparison.
        EXPECT_EQ(s.statusText, QString::fromUtf8(c.text));
    }
    // Renaming needs the active record itself: hasActiveDescriptorOrId stays true here and is not
    // enough.
    TopBarInputs withoutRecord = loadedWithSource();
    EXPECT_TRUE(compute(withoutRecord).canRename);
    withoutRecord.hasActiveRecord = false;
    EXPECT_FALSE(compute(withoutRecord).canRename);
}

TEST_F(TopBarStateTest, TabsSelectionAndCountsInPlainDigits) {
    TopBarInputs in = loadedWithSource();
    // Five digits make grouping visible: German would write 12.000 and Arabic could use its own
    // digits, but the count has to stay "12000".
    DocumentBuilder big;
    for (int i = 0; i < 12000; ++i)
        big.channel(QStringLiteral("c%1").arg(i), "News");
    in.playlist = big.build();
    in.selectedSection = ContentSection::movies;
    for (QLocale::Language language : {QLocale::German, QLocale::Arabic}) {
        const auto l10n = lookupAppLocalizations(QLocale(language));
        const QVariantList tabs = TopBarState::compute(in, *l10n).tabs;
        // Index 0 is live TV with all the channels, 1 is movies, which is selected and empty, and
        // 3 is the guide, whose count is an empty text rather than "0".
        ASSERT_EQ(tabs.size(), 4);
        EXPECT_EQ(tabs[0].toMap()["count"].toString(), "12000");
        EXPECT_EQ(tabs[1].toMap()["count"].toString(), "0");
        EXPECT_EQ(tabs[3].toMap()["section"].toString(), "tvGuide");
        EXPECT_EQ(tabs[3].toMap()["count"].toString(), "");
        EXPECT_TRUE(tabs[1].toMap()["selected"].toBool());
        EXPECT_FALSE(tabs[0].toMap()["selected"].toBool());
    }
    // The selected section is still movies, yet no tab is marked while the dedicated playback is
    // open.
    in.isDedicatedPlaybackOpen = true;
    for (const QVariant &tab : compute(in).tabs)
        EXPECT_FALSE(tab.toMap()["selected"].toBool());
}

TEST_F(TopBarStateTest, NowPlayingChipParentalButtonAndCompanionSync) {
    TopBarInputs in = loadedWithSource();
    // The chip needs both a playing channel and a section other than live TV; the steps below take
    // away one condition at a time.
    in.playingChannel = newsChannelNamed("News 24");
    EXPECT_FALSE(compute(in).showNowPlaying) << "live TV shows the channel itself";
    in.selectedSection = ContentSection::movies;
    EXPECT_TRUE(compute(in).showNowPlaying);
    EXPECT_EQ(compute(in).nowPlayingName, "News 24");
    in.playingChannel = nullptr;
    EXPECT_FALSE(compute(in).showNowPlaying);

    // The button is hidden until parental control is active. After that the session decides:
    // unlocked gives the open lock in cyan, locked the shield in amber.
    EXPECT_FALSE(compute(in).showParental);
    in.isParentalControlActive = true;
    in.isParentalSessionUnlocked = true;
    TopBarState unlocked = compute(in);
    EXPECT_TRUE(unlocked.showParental);
    EXPECT_EQ(unlocked.parentalGlyph, static_cast<int>(GlyphItem::Glyph::LockOpen));
    EXPECT_EQ(unlocked.parentalColor, cyan);
    EXPECT_EQ(unlocked.parentalTooltip, "Parental Controls Unlocked (Click to Lock)");
    in.isParentalSessionUnlocked = false;
    TopBarState locked = compute(in);
    EXPECT_EQ(locked.parentalGlyph, static_cast<int>(GlyphItem::Glyph::Shield));
    EXPECT_EQ(locked.parentalColor, amber);

    // A running sync changes the label and the flag but leaves the search in place.
    in.isCompanionSyncing = true;
    EXPECT_EQ(compute(in).companionReloadLabel, "Cloud Syncing...");
    EXPECT_TRUE(compute(in).companionSyncing);
    EXPECT_TRUE(compute(in).showSearch);
}

TEST_F(TopBarStateTest, InlineTextsInOtherLanguages) {
    TopBarInputs in = loadedWithSource();
    in.isShowingCachedLibrary = true;
    in.selectedSection = ContentSection::series;
    in.playingChannel = newsChannelNamed("News 24");
    // The locale is an input of its own beside the localizations. It stays German for the Arabic
    // state below, which compares only texts that name no language.
    in.uiLocale = QLocale(QLocale::German);
    const auto german = lookupAppLocalizations(QLocale(QLocale::German));
    const TopBarState de = TopBarState::compute(in, *german);
    EXPECT_EQ(de.statusText, "\u2068Home\u2069 • Zwischengespeichert");
    EXPECT_EQ(de.playerLabel, "Player");
    EXPECT_EQ(de.companionReloadLabel, "Cloud Reload") << "Arabic is the only variant";
    EXPECT_EQ(de.languageTooltip, german->tooltipChangeLanguage() + " (Deutsch)");
    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    const TopBarState ar = TopBarState::compute(in, *arabic);
    // As in the menu test, the Arabic texts need only differ from the English ones.
    EXPECT_NE(ar.companionReloadLabel, "Cloud Reload");
    EXPECT_NE(ar.searchTooltip, "Search All (Ctrl+K)");
    EXPECT_NE(ar.playerLabel, "Player");
}

} // namespace
} // namespace nimbral
