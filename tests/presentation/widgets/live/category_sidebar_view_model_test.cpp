/*
 * Checks the sidebar's view model and its row model without any QML. Most tests load a document
 * into the rig's controller, build the view model on first use, change the controller, wait for
 * the pending recompute and read tile roles by category id. Signal spies tell a reset from a
 * change of single tiles, which matters because a reset costs the list its delegates. Clicks reach
 * a callback that records the id, so choosing a tile is kept apart from selecting it.
 */
#include "core/async/run_detached.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/live/category_sidebar_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::PlayerControllerPeer;

class CategorySidebarViewModelTest : public ::testing::Test {
protected:
    // Call this before viewModel(), which takes the controller that rig.build() makes here.
    PlayerControllerPeer &controllerWith(PlaylistDocumentPtr document) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(std::move(document), false);
        return controller;
    }

    // Built on first use, so a test can set parental fields or locks on the controller beforehand
    // and have the first computed tiles include them.
    CategorySidebarViewModel &viewModel() {
        if (!m_viewModel)
            m_viewModel = std::make_unique<CategorySidebarViewModel>(rig.controller(), l10n,
                                                                     [this](QString id) { chosen << id; });
        return *m_viewModel;
    }

    void settle() {
        ASSERT_TRUE(testing::spinUntil([&] { return !viewModel().isRecomputePending(); }));
    }

    // Finds the row by id, because the virtual tiles share the list with the document's categories
    // and shift the row numbers. An unknown id records a failure and returns an invalid QVariant,
    // so the test goes on to its next check.
    QVariant role(const QString &id, CategoryRowsModel::Role role) {
        CategoryRowsModel &rows = *viewModel().rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.categoryAt(row)->id() == id) return rows.data(rows.index(row), role);
        ADD_FAILURE() << "no tile " << id.toStdString();
        return {};
    }

    // Waits for detached tasks before dropping the view model, so that none of them finishes
    // against an object already gone.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        m_viewModel.reset();
    }

    ControllerRig rig;
    L10nBridge l10n{QLocale(QLocale::English)};
    QStringList chosen;

private:
    std::unique_ptr<CategorySidebarViewModel> m_viewModel;
};

// Four channels in three categories: News holds two, so its count differs from the others, and the
// fallback and Adults categories serve the glyph and lock tests.
PlaylistDocumentPtr liveDocument() {
    return DocumentBuilder()
        .channel("a", "News")
        .channel("b", "News")
        .channel("c", "Unclassified (Fallback)")
        .channel("d", "Adults")
        .build();
}

TEST_F(CategorySidebarViewModelTest, TilesHeaderAndFooter) {
    controllerWith(liveDocument());
    CategorySidebarViewModel &vm = viewModel();

    EXPECT_FALSE(vm.isEmpty());
    EXPECT_EQ(role("__all__", CategoryRowsModel::DisplayNameRole), "All Channels");
    EXPECT_EQ(role("__all__", CategoryRowsModel::IsSelectedRole), true);
    EXPECT_EQ(role("__all__", CategoryRowsModel::GlyphColorRole).value<QColor>(), Theme::accent());
    // The tool tip joins the name and the count, here channels a and b.
    EXPECT_EQ(role("News", CategoryRowsModel::ToolTipRole), "News (2)");
    EXPECT_EQ(role("Unclassified (Fallback)", CategoryRowsModel::DisplayNameRole), "Unclassified (Fallback)");
    EXPECT_EQ(role("Unclassified (Fallback)", CategoryRowsModel::GlyphRole).toInt(),
              static_cast<int>(GlyphItem::Glyph::HelpCircle));
    EXPECT_EQ(role("Unclassified (Fallback)", CategoryRowsModel::GlyphColorRole).value<QColor>(), Theme::warning());
    EXPECT_EQ(vm.texts().title, "Categories");
    // The badge counts tiles, virtual ones included, while the footer counts channels: a, b, c and
    // d give 4.
    EXPECT_EQ(vm.texts().countBadge, QString::number(vm.rows()->rowCount()));
    EXPECT_EQ(vm.texts().footerLabel, "Total Channels");
    EXPECT_EQ(vm.texts().footerCount, "4");
}

// A provider's virtual "All" (named plainly "All") reads as each section's own all-label.
TEST_F(CategorySidebarViewModelTest, TheVirtualAllCategoryTakesTheLabelOfItsSection) {
    struct Case { ContentSection section; QLocale::Language language; const char *expected; };
    const Case cases[] = {
        {ContentSection::liveTv, QLocale::English, "All Channels"},
        {ContentSection::movies, QLocale::English, "All Movies"},
        {ContentSection::series, QLocale::English, "All Series"},
        {ContentSection::movies, QLocale::French, "Tous les films"},
        {ContentSection::series, QLocale::French, "Toutes les séries"},
    };
    // Each section gets one item, so all three have content when the loop switches to them.
    PlayerControllerPeer &controller =
        controllerWith(DocumentBuilder().channel("a", "News").movie("m", "Drama").series("s", "Crime").build());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        l10n.setLocale(QLocale(c.language));
        // The section is set through the field and announced by hand. The emitted changed() is
        // also what lets the view model pick up the locale set just before.
        controller.m_selectedSection = c.section;
        emit controller.changed();
        settle();
        // The expected text holds accented letters as UTF-8 bytes, so it is converted explicitly.
        EXPECT_EQ(role("__all__", CategoryRowsModel::DisplayNameRole).toString(), QString::fromUtf8(c.expected));
    }
}

// The controller builds its category list anew on every played channel and favourite: only the virtual tiles
// it made anew are read again, while a new language still reaches every tile.
TEST_F(CategorySidebarViewModelTest, ANewListOfTheSameCategoriesUpdatesOnlyTheTilesThatChanged) {
    PlayerControllerPeer &controller = controllerWith(liveDocument());
    CategorySidebarViewModel &vm = viewModel();
    CategoryRowsModel &rows = *vm.rows();
    ASSERT_EQ(role("__favorites__", CategoryRowsModel::ToolTipRole), "Favorites (0)");
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);

    // Making channel b a favourite changes the favourites count from 0 to 1 and leaves News at 2.
    // One dataChanged for one row and no reset is therefore the whole expected effect.
    controller.toggleFavorite(*controller.playlist()->channelsById().find("b")->get());
    settle();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(rows.categoryAt(changes.at(0).at(0).toModelIndex().row())->id(), "__favorites__");
    EXPECT_EQ(role("__favorites__", CategoryRowsModel::ToolTipRole), "Favorites (1)");
    EXPECT_EQ(role("News", CategoryRowsModel::ToolTipRole), "News (2)");

    // The locale changes first and the second toggle then brings a new list, removing b again. The
    // untouched \"__all__\" tile must turn French as well, and the favourites count is back at 0.
    l10n.setLocale(QLocale(QLocale::French));
    controller.toggleFavorite(*controller.playlist()->channelsById().find("b")->get());
    settle();
    EXPECT_EQ(role("__all__", CategoryRowsModel::DisplayNameRole), "Toutes les chaînes");
    EXPECT_EQ(role("__favorites__", CategoryRowsModel::ToolTipRole).toString().endsWith("(0)"), true);
}

// Three sizes of list are covered: none before a document is applied, only the virtual tiles for
// an empty document, and exactly one. The last cannot come from the controller, so it is fed
// straight into a row model.
TEST_F(CategorySidebarViewModelTest, NoCategoriesGivesTheEmptyStateAndOneGivesAListOfOne) {
    PlayerControllerPeer &controller = rig.build();
    CategorySidebarViewModel &vm = viewModel();
    EXPECT_TRUE(vm.isEmpty());
    EXPECT_EQ(vm.texts().emptyMessage, "No categories loaded");

    // The controller always adds its virtual categories: the smallest list it gives is those tiles.
    controller.applyPlaylistDocument(DocumentBuilder().build(), false);
    settle();
    ASSERT_FALSE(controller.liveCategories()->empty());
    EXPECT_FALSE(vm.isEmpty());
    EXPECT_EQ(vm.rows()->rowCount(), static_cast<int>(controller.liveCategories()->size()));

    CategoryRowsModel single;
    auto one = std::make_shared<const PlaylistCategoryList>(PlaylistCategoryList{
        std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{"News", "News", 3, false})});
    // The tile states run parallel to the category list, one state per category in the same order
    // and with the same id.
    single.setTiles(one, ContentSection::liveTv, {CategoryTileState{"News", false, {}}});
    EXPECT_EQ(single.rowCount(), 1);
    EXPECT_EQ(single.data(single.index(0), CategoryRowsModel::ToolTipRole), "News (3)");
}

// A rebuilt list with the same categories keeps the rows (no reset, so the list keeps its delegates) and
// changes only the tiles that read differently; other categories reset the rows.
TEST(CategoryRowsModelTest, ARebuiltListOfTheSameCategoriesChangesOnlyItsChangedTiles) {
    // Each call makes new category objects, so equal content never means equal pointers. That is
    // how the test shows that rows are matched by what they hold.
    const auto list = [](int newsCount, const char *second) {
        return std::make_shared<const PlaylistCategoryList>(PlaylistCategoryList{
            std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{"News", "News", newsCount, false}),
            std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{second, second, 5, false})});
    };
    // The states carry the selection separately from the categories, which lets a step below
    // change only the selection.
    const auto tiles = [](const char *second, bool secondSelected) {
        return std::vector<CategoryTileState>{{"News", false, {}}, {second, secondSelected, {}}};
    };
    CategoryRowsModel model;
    model.setTiles(list(3, "Sport"), ContentSection::liveTv, tiles("Sport", false));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Only the News count moves, from 3 to 4, so row 0 alone may be announced.
    model.setTiles(list(4, "Sport"), ContentSection::liveTv, tiles("Sport", false));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(model.data(model.index(0), CategoryRowsModel::CountTextRole), "4");

    // The list content is equal this time and only Sport's selection differs, so the second signal
    // names row 1.
    model.setTiles(list(4, "Sport"), ContentSection::liveTv, tiles("Sport", true));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<QModelIndex>().row(), 1);

    // Another id in row 1 makes it a different list, so the rows reset and no further per-tile
    // signal is expected.
    model.setTiles(list(4, "Music"), ContentSection::liveTv, tiles("Music", true));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.data(model.index(1), CategoryRowsModel::CategoryIdRole), "Music");
    // The same categories under another section still reset the rows, so the section is part of
    // what makes a list the same.
    model.setTiles(list(4, "Music"), ContentSection::movies, tiles("Music", true));
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(CategorySidebarViewModelTest, LocksShowAsTheParentalStateAllows) {
    PlayerControllerPeer &controller = controllerWith(liveDocument());
    controller.parentalControlActive = true;
    // A stored lock is keyed by section and category id, joined with a colon. This one locks
    // Adults in live TV only.
    controller.lockedCategories = {"liveTv:Adults"};
    CategorySidebarViewModel &vm = viewModel();

    // With the session still locked, a locked category shows a closed badge but offers no toggle,
    // and an unlocked one shows no badge.
    EXPECT_TRUE(role("Adults", CategoryRowsModel::LockBadgeShownRole).toBool());
    EXPECT_EQ(role("Adults", CategoryRowsModel::LockBadgeGlyphRole).toInt(),
              static_cast<int>(GlyphItem::Glyph::LockClosed));
    EXPECT_FALSE(role("Adults", CategoryRowsModel::LockToggleShownRole).toBool());
    EXPECT_FALSE(role("News", CategoryRowsModel::LockBadgeShownRole).toBool());

    QSignalSpy resets(vm.rows(), &QAbstractItemModel::modelReset);
    // Unlocking the session changes badges and toggles on many tiles, yet the categories are the
    // same, so it must not reset the rows.
    controller.m_isParentalSessionUnlocked = true;
    emit controller.changed();
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(role("Adults", CategoryRowsModel::LockBadgeGlyphRole).toInt(),
              static_cast<int>(GlyphItem::Glyph::LockOpen));
    EXPECT_TRUE(role("Adults", CategoryRowsModel::LockToggleShownRole).toBool());
    EXPECT_TRUE(role("Unclassified (Fallback)", CategoryRowsModel::LockToggleShownRole).toBool());
    // The virtual tiles have no toggle even in an unlocked session; real categories have one, the
    // fallback category included.
    EXPECT_FALSE(role("__all__", CategoryRowsModel::LockToggleShownRole).toBool());
    EXPECT_FALSE(role("__favorites__", CategoryRowsModel::LockToggleShownRole).toBool());
}

TEST_F(CategorySidebarViewModelTest, ATileGoesToTheChoiceAndTheToggleLocksByHand) {
    PlayerControllerPeer &controller = controllerWith(liveDocument());
    controller.parentalControlActive = true;
    controller.m_isParentalSessionUnlocked = true;
    CategorySidebarViewModel &vm = viewModel();
    CategoryRowsModel &rows = *vm.rows();
    // The row of News is looked up because selectRow and toggleLockRow take row numbers. The -1
    // makes the assertion below stop the test if the tile is missing.
    int news = -1;
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.categoryAt(row)->id() == "News") news = row;
    ASSERT_GE(news, 0);

    vm.selectRow(news);
    EXPECT_EQ(chosen, QStringList{"News"});
    // Selecting a row only calls the callback. This test's callback records the id, so the
    // controller's selection stays on \"__all__\".
    EXPECT_EQ(controller.selectedLiveCategoryId(), "__all__") << "the choice callback decides";

    vm.toggleLockRow(news);
    // The lock arrives in the controller first and in the tile only after a recompute, hence the
    // two waits before the glyph is read.
    ASSERT_TRUE(
        testing::spinUntil([&] { return controller.isCategoryManuallyLocked(ContentSection::liveTv, "News"); }));
    settle();
    EXPECT_EQ(role("News", CategoryRowsModel::LockToggleGlyphRole).toInt(),
              static_cast<int>(GlyphItem::Glyph::ShieldFilled));
}

TEST_F(CategorySidebarViewModelTest, FooterFollowsTheSection) {
    PlayerControllerPeer &controller = controllerWith(
        DocumentBuilder().channel("a", "News").movie("m1", "Drama").movie("m2", "Drama").series("s1", "Crime").build());
    CategorySidebarViewModel &vm = viewModel();
    controller.selectSection(ContentSection::movies);
    settle();
    EXPECT_EQ(vm.texts().footerLabel, "Total Movies");
    // The count is of items, not categories: m1 and m2 share Drama and give 2, while the single
    // series gives 1.
    EXPECT_EQ(vm.texts().footerCount, "2");
    EXPECT_EQ(role("Drama", CategoryRowsModel::GlyphRole).toInt(), static_cast<int>(GlyphItem::Glyph::Film));
    controller.selectSection(ContentSection::series);
    settle();
    EXPECT_EQ(vm.texts().footerLabel, "Total Series");
    EXPECT_EQ(vm.texts().footerCount, "1");
}

} // namespace
} // namespace nimbral
