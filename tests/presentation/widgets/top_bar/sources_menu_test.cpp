/*
 * Checks the rows of the sources menu and the effects of choosing one. The first test calls
 * sourcesMenuEntries directly and compares its rows as short strings. The others drive a
 * SourcesMenuViewModel over a controller from ControllerRig: the fixture captures the saved
 * sources and the active record, then each test opens the menu and chooses or cancels. Results are
 * read from the home state's interaction count and dialog flag, the recorded openers, the rig's
 * journal and the controller's sources.
 */
#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/top_bar/sources_menu_entries.h"
#include "presentation/widgets/top_bar/sources_menu_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::savedRecord;

// Each row as its value, "-" for a divider, a source row with "*" when checked and "(off)" when disabled.
QStringList shape(const std::vector<SourcesMenuEntry> &rows) {
    QStringList out;
    for (const SourcesMenuEntry &row : rows) {
        if (row.divider) {
            out << QStringLiteral("-");
            continue;
        }
        out << row.value + (row.style == u"source_active" ? QStringLiteral("*") : QString()) +
                   (row.enabled ? QString() : QStringLiteral("(off)"));
    }
    return out;
}

TEST(SourcesMenuEntriesTest, RowsForOneActiveSourceAndForNoSavedSource) {
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    const SavedSourceRecord record = savedRecord("src_1", SavedSourceKind::m3uUrl);
    const std::vector<SourcesMenuEntry> one =
        sourcesMenuEntries(*english, {record}, record, QStringLiteral("src_1"), true);
    EXPECT_EQ(shape(one), (QStringList{"cloud_reload", "account_device", "-", "select:src_1*", "-", "rename_active",
                                       "refresh_active", "edit_active", "remove_active", "-", "manage_sources", "-",
                                       "add_xtream", "add_m3u", "direct_stream"}));
    // Indexes count the dividers too: row 2 is a divider, so the source is row 3 and
    // "manage_sources" row 10. A row added above shifts them all.
    EXPECT_EQ(one[0].label, "Cloud Reload (Sync Website Playlists)");
    EXPECT_EQ(one[0].style, "accent");
    EXPECT_EQ(one[3].label, "Saved src_1");
    EXPECT_EQ(one[3].detail, localizeSavedSourceKind(*english, SavedSourceKind::m3uUrl));
    EXPECT_EQ(one[8].style, "error");
    EXPECT_EQ(one[10].label, "Manage Accounts & Playlists...");

    // With no sources and no active record, the source rows, the actions on the active source and
    // "manage_sources" go together with their dividers, so no two dividers meet.
    EXPECT_EQ(shape(sourcesMenuEntries(*english, {}, std::nullopt, std::nullopt, true)),
              (QStringList{"cloud_reload", "account_device", "-", "add_xtream", "add_m3u", "direct_stream"}));

    // The record is src_1 but the active id is src_2, which shows that the check mark follows the
    // id. The last argument, false, turns off the refresh row. mid(3, 5) takes rows 3 to 7.
    const std::vector<SourcesMenuEntry> blocked =
        sourcesMenuEntries(*english, {record, savedRecord("src_2")}, record, QStringLiteral("src_2"), false);
    EXPECT_EQ(shape(blocked).mid(3, 5),
              (QStringList{"select:src_1", "select:src_2*", "-", "rename_active", "refresh_active(off)"}));

    // The labels need only differ from the English ones, so a translation can be reworded freely.
    // Rename stays at row 5 although no active id is given.
    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    const std::vector<SourcesMenuEntry> ar = sourcesMenuEntries(*arabic, {record}, record, std::nullopt, true);
    EXPECT_NE(ar[1].label, "Account & Device (QR Pairing)");
    EXPECT_NE(ar[5].label, "Rename Playlist");
}

class SourcesMenuViewModelTest : public ::testing::Test {
protected:
    SourcesMenuViewModelTest() {
        openers.openAccountDevice = [this] { opened << "account_device"; };
        openers.openRenamePlaylist = [this](SavedSourceRecord r) { opened << "rename " + r.sourceId(); };
        controller.m_savedSourceRecords = {savedRecord("src_1"), savedRecord("src_2")};
        controller.m_activeSourceId = QStringLiteral("src_2");
        // Has to follow the two assignments above, since the capture takes the sources and the
        // active record from them.
        menu.capture(controller.savedSources(), controller.activeSourceRecord());
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    HomeScreenState home;
    L10nBridge l10n{QLocale(QLocale::English)};
    UpperBandOpeners openers;
    QStringList opened;
    // Declared last because it is built from the members above. The constructor body fills the
    // openers only afterwards and a test replaces one later, so the menu has to look them up when
    // a choice is made.
    SourcesMenuViewModel menu{controller, home, l10n, openers};
};

TEST_F(SourcesMenuViewModelTest, OpeningAndClosingMoveTheCountTwiceAndLeaveTheFlagOff) {
    const qint64 before = home.interactionCount();
    menu.open();
    EXPECT_TRUE(home.isTrackedDialogOpen());
    menu.cancel();
    menu.cancel(); // the popup's close after a choice reports again; it changes nothing
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_EQ(home.interactionCount(), before + 2);

    menu.open();
    // Starts as true, so the test also fails if the action never runs.
    bool flagAtAction = true;
    openers.openAccountDevice = [&] { flagAtAction = home.isTrackedDialogOpen(); };
    menu.choose(QStringLiteral("account_device"));
    EXPECT_FALSE(flagAtAction) << "the menu closes before the action";
    // Two moves from the first round, one for the second opening and one for the close by the
    // choice.
    EXPECT_EQ(home.interactionCount(), before + 4);
}

TEST_F(SourcesMenuViewModelTest, ChoicesActOnTheCapturedSourceAndRecheckRefresh) {
    menu.open();
    menu.choose(QStringLiteral("rename_active"));
    EXPECT_EQ(opened, QStringList{"rename src_2"});

    // An import that starts while the menu is open blocks the refresh at the choice.
    menu.open();
    controller.m_isPlaylistLoading = true;
    menu.choose(QStringLiteral("refresh_active"));
    controller.m_isPlaylistLoading = false;
    menu.open();
    menu.choose(QStringLiteral("refresh_active"));
    // The journal is filled later than the choice, hence the wait. Exactly one entry then shows
    // that the choice made during the import logged none.
    ASSERT_TRUE(testing::spinUntil([&] { return rig.journal().join(u'\n').contains(u"refreshCurrentSource"); }));
    EXPECT_EQ(rig.journal().filter(u"refreshCurrentSource").size(), 1);

    menu.open();
    menu.choose(QStringLiteral("remove_active"));
    // The removal also completes later. The captured active source was src_2, so src_1 is the one
    // left.
    ASSERT_TRUE(testing::spinUntil([&] { return controller.savedSources().size() == 1; }));
    EXPECT_EQ(controller.savedSources().front().sourceId(), "src_1");

    // Without an active record at the capture, rename, edit and remove do nothing.
    menu.capture(controller.savedSources(), std::nullopt);
    menu.open();
    menu.choose(QStringLiteral("remove_active"));
    menu.choose(QStringLiteral("rename_active"));
    EXPECT_EQ(controller.savedSources().size(), 1u);
    EXPECT_EQ(opened, QStringList{"rename src_2"});
}

TEST_F(SourcesMenuViewModelTest, ASourceRowSelectsThatSource) {
    menu.open();
    menu.choose(QStringLiteral("select:src_1"));
    ASSERT_TRUE(testing::spinUntil([&] { return controller.activeSourceId() == std::optional<QString>("src_1"); }));
}

} // namespace
} // namespace nimbral
