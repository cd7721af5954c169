/*
 * Drives the settings window's view model over a controller with a scripted vault and timers that
 * are fired by hand. The tests open the window through the fixture, change the controller or press
 * something on a page, and read back the sidebar entries, texts, notices or recorded calls.
 * Controller changes and saves take effect later, so the tests call settle() or spin on a
 * condition before they read the outcome. The two helpers at the top reduce the sidebar's variant
 * maps to the keys the checks compare.
 */
#include "presentation/dialogs/settings/settings_window_view_model.h"

#include "presentation/dialogs/settings/notice_service.h"
#include "presentation/dialogs/settings/playback_page_view_model.h"
#include "presentation/dialogs/settings/settings_sections.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "presentation/dialogs/settings/sources_page_view_model.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"

#include <QVariantMap>

namespace nimbral {
namespace {

using testing::SettingsWindowFixture;

// Collects the navKey of each entry whose attention flag is set, in sidebar order. A missing flag
// reads as false, because an invalid QVariant converts to false.
QStringList attentionKeys(const SettingsWindowViewModel &window) {
    QStringList keys;
    for (const QVariant &entry : window.sections())
        if (entry.toMap().value(QStringLiteral("attention")).toBool())
            keys << entry.toMap().value(QStringLiteral("navKey")).toString();
    return keys;
}

// Returns the first selected entry's key and stops there, so a second selected entry would go
// unnoticed. With nothing selected the result is an empty string, which fails the comparisons
// below.
QString selectedKey(const SettingsWindowViewModel &window) {
    for (const QVariant &entry : window.sections())
        if (entry.toMap().value(QStringLiteral("selected")).toBool())
            return entry.toMap().value(QStringLiteral("navKey")).toString();
    return {};
}

class SettingsWindowViewModelTest : public SettingsWindowFixture {};

TEST_F(SettingsWindowViewModelTest, TheSidebarListsTheSixPagesWithCatalogueLabelsAndOpensOnTheInitialSection) {
    SettingsWindowViewModel &settings = open(SettingsSection::playback);
    EXPECT_EQ(settings.activeSection(), SettingsSection::playback);
    EXPECT_EQ(settings.activePageKey(), QStringLiteral("settings_section_playback"));
    EXPECT_EQ(selectedKey(settings), QStringLiteral("settings_nav_playback"));

    QStringList labels;
    for (const QVariant &entry : settings.sections())
        labels << entry.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(labels,
              (QStringList{"Sources / Accounts", "Playback", "Audio & Subtitles", "Appearance", "About", "Advanced"}));
    EXPECT_EQ(settingsSectionTextForm(SettingsSection::audioSubtitles),
              QStringLiteral("SettingsSection.audioSubtitles"));
    EXPECT_EQ(settings.texts().value(QStringLiteral("footer")).toString(),
              QStringLiteral("DarezaZuruvo v0.6.0-preview"));

    // Sections are selected by a zero-based index, so 5 is the sixth entry, Advanced.
    settings.selectSection(5);
    EXPECT_EQ(settings.activePageKey(), QStringLiteral("settings_section_advanced"));
    EXPECT_EQ(selectedKey(settings), QStringLiteral("settings_nav_advanced"));

    // The subtitle is translated; the footer is not.
    l10n.setLocale(QLocale(QLocale::French));
    EXPECT_EQ(settings.texts().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("Gérez vos listes, la lecture, les sous-titres et les options d’affichage."));
    EXPECT_EQ(settings.texts().value(QStringLiteral("footer")).toString(),
              QStringLiteral("DarezaZuruvo v0.6.0-preview"));
}

TEST_F(SettingsWindowViewModelTest, TheAdvancedDotShowsOnEveryPageWhileDiagnosticsAreOn) {
    SettingsWindowViewModel &settings = open();
    EXPECT_TRUE(attentionKeys(settings).isEmpty());
    controller().setDiagnosticsEnabled(true);
    settle();
    // The dot belongs to the Advanced entry and not to the page being shown, so walking through
    // indexes 0 to 5 must give the same single key each time, also on Advanced itself.
    for (int section = 0; section < 6; ++section) {
        SCOPED_TRACE(section);
        settings.selectSection(section);
        EXPECT_EQ(attentionKeys(settings), QStringList{QStringLiteral("settings_nav_advanced")});
    }
    controller().setDiagnosticsEnabled(false);
    settle();
    EXPECT_TRUE(attentionKeys(settings).isEmpty());
}

TEST_F(SettingsWindowViewModelTest, TheWindowSizeFollowsTheApplicationWindowAndTheTextScale) {
    SettingsWindowViewModel &settings = open();
    // 700 wide gives the compact layout, whose sidebar starts from 204. That is the base the
    // capped text scale multiplies below.
    settings.setWindowSize(700, 800);
    EXPECT_DOUBLE_EQ(settings.geometry().width, 660);
    EXPECT_TRUE(settings.layout().value(QStringLiteral("compact")).toBool());
    settings.setTextScale(1.5);
    EXPECT_DOUBLE_EQ(settings.geometry().sidebarWidth, 204 * 1.35);
    EXPECT_TRUE(settings.isDropdownStacked(900));
    // 16 × 1.125 is exactly 18, which does not yet stack. Going down from 1.5 also shows that the
    // answer follows the latest scale.
    settings.setTextScale(1.125);
    EXPECT_FALSE(settings.isDropdownStacked(900));
}

TEST_F(SettingsWindowViewModelTest, AddButtonsAndEditCloseTheWindowFirstRenameLeavesItOpen) {
    // The edit and rename cases look up src_a by its id, so the record has to be in place before a
    // window opens.
    controller().m_savedSourceRecords = {testing::savedRecord(QStringLiteral("src_a"))};
    struct Case {
        const char *name;
        std::function<void(SourcesPageViewModel &)> press;
        QStringList expected;
    };
    // Each expected list is compared whole, so it fixes the order as well: "close" has to be
    // recorded before the action that opens the next dialog.
    const Case cases[] = {
        {"add Xtream", [](auto &page) { page.addXtreamAccount(); }, {"close", "xtream"}},
        {"import", [](auto &page) { page.importPlaylist(); }, {"close", "import"}},
        {"direct stream", [](auto &page) { page.openDirectStream(); }, {"close", "direct stream"}},
        {"edit", [](auto &page) { page.edit(QStringLiteral("src_a")); }, {"close", "edit src_a"}},
        {"rename", [](auto &page) { page.rename(QStringLiteral("src_a")); }, {"rename src_a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call list is shared by all the cases and is emptied for each. The window is opened
        // anew as well, since four of the five actions close it.
        calls.clear();
        SettingsWindowViewModel &settings = open();
        c.press(*settings.sourcesPage());
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(settings.isOpen(), !c.expected.contains(QStringLiteral("close")));
    }
}

TEST_F(SettingsWindowViewModelTest, AFailedSaveOfAPreferenceIsLoggedAndShownWhileTheAppliedValueStays) {
    SettingsWindowViewModel &settings = open(SettingsSection::playback);
    // The failure lasts for the whole test, so the second save, made after the window is closed,
    // fails too. The error text carries a user and password in a URL to give the log check below
    // something to find.
    rig.vault->script.failAlways(QStringLiteral("savePlaybackPreferences"),
                                 std::make_exception_ptr(std::runtime_error("disk full at http://user:pw@host/x")));
    const bool before = controller().playbackPreferences().hardwareAccelerationEnabled();
    // Setting the opposite of the current value makes this a change whatever the default is, so a
    // save is sure to be attempted.
    settings.playbackPage()->setHardwareDecoding(!before);
    ASSERT_TRUE(testing::spinUntil([&] { return !settings.notices()->text().isEmpty(); }));
    settle();

    EXPECT_EQ(controller().playbackPreferences().hardwareAccelerationEnabled(), !before);
    EXPECT_EQ(settings.playbackPage()->state().hardwareDecoding, !before) << "the window shows the applied value";
    EXPECT_EQ(settings.notices()->text(), QStringLiteral("Could not save settings."));
    // The timer is fired by hand, so the notice's expiry is checked without waiting for the
    // interval to pass.
    EXPECT_TRUE(rig.timers->isActive(QStringLiteral("settingsNotice")));
    EXPECT_EQ(rig.timers->interval(QStringLiteral("settingsNotice")), NoticeService::kFailure);
    rig.timers->fire(QStringLiteral("settingsNotice"));
    EXPECT_EQ(settings.notices()->text(), QString());

    // Without this flag the loop would pass when no entry matched, and the password check would
    // have tested nothing.
    bool logged = false;
    for (const SafeLogEntry &entry : rig.logger.entries()) {
        if (!entry.message().contains(QStringLiteral("hardware decoding failed"))) continue;
        logged = true;
        EXPECT_FALSE(entry.message().contains(QStringLiteral("pw@"))) << entry.message().toStdString();
    }
    EXPECT_TRUE(logged);

    // Closed, the window shows no more notices.
    settings.close();
    // Counting the saves beforehand lets the wait below end on the new one. Reading the notice
    // straight after the change would find it empty before the failure had a chance to arrive.
    const qsizetype saves = rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).size();
    settings.playbackPage()->setAutoPlayNextEpisode(false);
    ASSERT_TRUE(testing::spinUntil(
        [&] { return rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).size() > saves; }));
    settle();
    EXPECT_EQ(settings.notices()->text(), QString());
}

} // namespace
} // namespace nimbral
