/*
 * Runs a CatalogPaneViewModel against a controller built by ControllerRig and checks both what the
 * pane shows and which signals it sends on the way. A typical test applies a playlist document,
 * creates the pane, changes the controller or calls the pane, lets the posted recompute finish and
 * then reads texts, rows, shelf or details. Signal spies tell a full reset of the grid model from
 * changes to single rows, so the tests also fix how little may be redrawn. The document goes in
 * before the pane is created, because the pane fills itself from the controller's state at
 * construction.
 */
#include "application/catalogue_sort.h"
#include "core/async/run_detached.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/catalog/catalog_pane_view_model.h"
#include "presentation/widgets/catalog/fake_text_measurers.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::PlayerControllerPeer;
using testing::watchedAt;
using Kind = CatalogPaneViewModel::Kind;

// Every change the grid's model and the pane announce.
struct Spies {
    // Signals sent before construction are not counted, so tests create the spies once the pane
    // has done its first fill.
    explicit Spies(CatalogPaneViewModel &vm)
        : resets(vm.rows(), &QAbstractItemModel::modelReset), rows(vm.rows(), &QAbstractItemModel::dataChanged),
          texts(&vm, &CatalogPaneViewModel::textsChanged), shelf(&vm, &CatalogPaneViewModel::shelfChanged),
          top(&vm, &CatalogPaneViewModel::gridResetToTop) {}

    // Expands each dataChanged range into its row numbers, so one signal for rows 0 to 1 gives {0,
    // 1}. The result is sorted to make the order of emission irrelevant, but a row announced twice
    // stays in twice, so comparing with {1} also proves a single announcement.
    QList<int> changedRows() const {
        QList<int> changed;
        for (const QList<QVariant> &args : rows) {
            // Arguments 0 and 1 of dataChanged are the top left and bottom right index, both
            // inclusive, hence the <= below.
            const auto from = args.at(0).value<QModelIndex>().row();
            const auto to = args.at(1).value<QModelIndex>().row();
            for (int row = from; row <= to; ++row)
                changed << row;
        }
        std::sort(changed.begin(), changed.end());
        return changed;
    }
    // Forgets what the preparing steps caused, so that the next expectations count only the step
    // under test.
    void clear() {
        resets.clear();
        rows.clear();
        texts.clear();
        shelf.clear();
        top.clear();
    }

    QSignalSpy resets, rows, texts, shelf, top;
};

// Holds everything the pane is built from. The pane is declared last and so is destroyed first,
// while the rig, home state and strings still exist.
class CatalogPaneViewModelTest : public ::testing::Test {
protected:
    // Has to run before the first viewModel() call, which takes the controller from the rig. The
    // returned reference stays owned by the rig.
    PlayerControllerPeer &controllerWith(PlaylistDocumentPtr document) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(std::move(document), false);
        return controller;
    }

    // The kind counts only on the first call; later calls return the same pane whatever they pass.
    // A series test therefore asks for Kind::Series first, after which role() and
    // notifyAndSettle(), which use the default, also work on the series pane.
    CatalogPaneViewModel &viewModel(Kind kind = Kind::Movies) {
        if (!m_viewModel)
            m_viewModel = std::make_unique<CatalogPaneViewModel>(kind, rig.controller(), homeState, l10n, *rig.timers);
        return *m_viewModel;
    }

    // Lets the controller notify and the posted recompute run.
    void notifyAndSettle() {
        // The recompute is posted, not run inside the signal, so reading the pane right after the
        // emit could still show the old state. A failed ASSERT_TRUE here leaves only this helper;
        // the calling test goes on.
        emit rig.controller().changed();
        ASSERT_TRUE(testing::spinUntil([&] { return !viewModel().isRecomputePending(); }));
    }

    // Writes the entry straight into the controller's map, replacing one with the same content
    // key. Since that bypasses the controller's own methods, the cached continue watching list is
    // invalidated by hand before the pane is told to look again.
    void commitProgress(const ContinueWatchingEntry &entry) {
        rig.controller().m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        rig.controller()._invalidateContinueWatchingCache();
        notifyAndSettle();
    }

    QVariant role(int row, PosterGridModel::Role role) {
        PosterGridModel &rows = *viewModel().rows();
        return rows.data(rows.index(row), role);
    }

    // Waits for detached tasks to finish before the pane and then the fixture's members go, so
    // that background work such as a large sort does not outlast the objects of its test.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        m_viewModel.reset();
    }

    ControllerRig rig;
    HomeScreenState homeState;
    // A fixed English locale keeps expected texts such as "All Movies" independent of the
    // machine's settings.
    L10nBridge l10n{QLocale(QLocale::English)};

private:
    std::unique_ptr<CatalogPaneViewModel> m_viewModel;
};

// Tests address these items by row, in the order given here: movies m1, m2, m3 are rows 0, 1, 2
// and series s1, s2 are rows 0, 1. Inserting or reordering items shifts those expectations.
PlaylistDocumentPtr threeMoviesAndTwoSeries() {
    return DocumentBuilder()
        .movie("m1", "Action", "Dune")
        .movie("m2", "Action", "Alien")
        .movie("m3", "Drama", "Heat")
        .series("s1", "Crime", "Fargo")
        .series("s2", "Crime", "Wire")
        .build();
}

TEST_F(CatalogPaneViewModelTest, RevisionHashAndBusyRules) {
    // The second argument is multiplied by 1000003 before the xor, so 2 becomes 2000006.
    EXPECT_EQ(CatalogPaneMemo::revisionHash(5, 2), uint64_t{5} ^ uint64_t{2000006});
    // The product wraps in 64 bits instead of overflowing.
    EXPECT_EQ(CatalogPaneMemo::revisionHash(0, INT64_MAX), static_cast<uint64_t>(INT64_MAX) * 1000003u);

    struct Case {
        bool loading, restoring, refreshing;
        int64_t total;
        bool busy;
    };
    // Loading and restoring are busy even with 9 items listed. A background refresh is busy only
    // at a total of 0; a single item is enough to keep showing the list.
    const Case cases[] = {{true, false, false, 9, true},
                          {false, true, false, 9, true},
                          {false, false, true, 0, true},
                          {false, false, true, 1, false},
                          {false, false, false, 0, false}};
    for (const Case &c : cases)
        EXPECT_EQ(CatalogPaneMemo::isBusy(c.loading, c.restoring, c.refreshing, c.total), c.busy);
}

TEST_F(CatalogPaneViewModelTest, UnrelatedNotificationsAndPositionTicksChangeNothing) {
    PlayerControllerPeer &controller = controllerWith(threeMoviesAndTwoSeries());
    const ChannelPtr film = testing::liveChannel("movie_m1", "Dune");
    // Published before the pane exists, so m1 is already the playing movie in the first fill and
    // the loop below changes nothing but the position.
    rig.engine.publish(testing::snapshotOf(film, PlaybackStatus::playing, {.position = 10s}));
    CatalogPaneViewModel &vm = viewModel();
    ASSERT_EQ(vm.rows()->rowCount(), 3);
    const CatalogPaneMemo::Keys keys = vm.memoKeys();
    Spies spies(vm);

    for (int second = 11; second < 14; ++second) {
        rig.engine.publish(
            testing::snapshotOf(film, PlaybackStatus::playing, {.position = std::chrono::seconds(second)}));
        notifyAndSettle(); // as if something unrelated (the guide, say) had notified too
    }
    // Shows that the ticks at 11, 12 and 13 seconds did reach the controller; without this the
    // zero counts below would prove nothing.
    EXPECT_EQ(controller.currentSnapshot().position(), 13s);
    EXPECT_EQ(spies.resets.count(), 0);
    EXPECT_EQ(spies.rows.count(), 0);
    EXPECT_EQ(spies.texts.count(), 0);
    EXPECT_EQ(spies.shelf.count(), 0);
    // The keys are compared as well as the signals, so a recompute that took a different key but
    // happened to produce equal output would still fail.
    EXPECT_TRUE(vm.memoKeys() == keys);
}

TEST_F(CatalogPaneViewModelTest, MarksChangeOnlyTheirRows) {
    PlayerControllerPeer &controller = controllerWith(threeMoviesAndTwoSeries());
    CatalogPaneViewModel &vm = viewModel();
    Spies spies(vm);

    // Under "__all__" without a search the list object stays: a favourite is one row's change.
    controller.toggleFavoriteMovie(*controller.filteredMovies()->at(1));
    notifyAndSettle();
    EXPECT_EQ(spies.resets.count(), 0);
    // The toggled movie was at(1) of the filtered list, which is the same row in the grid while no
    // search narrows it.
    EXPECT_EQ(spies.changedRows(), QList<int>{1});
    EXPECT_EQ(role(1, PosterGridModel::IsFavoriteRole), true);

    // A progress commit updates its row and the shelf.
    spies.clear();
    // m3 is the third card, so only row 2 may be announced.
    commitProgress(testing::movieEntry("m3", 600, watchedAt(1)));
    EXPECT_EQ(spies.resets.count(), 0);
    EXPECT_EQ(spies.changedRows(), QList<int>{2});
    EXPECT_GT(role(2, PosterGridModel::ProgressRole).toDouble(), 0);
    // A movie without progress reads -1, which keeps it distinct from one whose progress is 0.
    EXPECT_EQ(role(0, PosterGridModel::ProgressRole).toDouble(), -1);
    EXPECT_EQ(spies.shelf.count(), 1);
    ASSERT_NE(vm.shelfEntries(), nullptr);
    EXPECT_EQ(vm.shelfEntries()->size(), 1u);

    // Another playing movie: the rows of the old and the new one, under either form of its id.
    rig.engine.publish(testing::snapshotOf(testing::liveChannel("movie_m1"), PlaybackStatus::playing));
    // Settles on m1 as the playing movie before the spies are cleared, so that what follows counts
    // only the switch from m1 to m2.
    notifyAndSettle();
    spies.clear();
    rig.engine.publish(testing::snapshotOf(testing::liveChannel("m2"), PlaybackStatus::playing));
    notifyAndSettle();
    EXPECT_EQ(spies.resets.count(), 0);
    // Row 0 loses its mark although it was published as "movie_m1", and row 1 gains one from the
    // bare "m2".
    EXPECT_EQ(spies.changedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(role(0, PosterGridModel::IsActiveRole), false);
    EXPECT_EQ(role(1, PosterGridModel::IsActiveRole), true);
}

TEST_F(CatalogPaneViewModelTest, ASwitchBetweenSourcesSendsTheGridToTheTopButNotTheFirstSource) {
    PlayerControllerPeer &controller = controllerWith(threeMoviesAndTwoSeries());
    CatalogPaneViewModel &vm = viewModel();
    // Gives the anchor a column count and row stride to remember. Without this layout the checks
    // for nullopt at the end would pass with nothing having been forgotten.
    vm.layoutGrid(948, 800, 1, true, 0);
    ASSERT_TRUE(vm.anchorState().lastColumnCount.has_value());
    Spies spies(vm);

    // Going from no source to the first one is not a switch: the grid stays where it is and the
    // anchor keeps its 5 columns.
    controller.m_activeSourceId = QStringLiteral("A");
    notifyAndSettle();
    EXPECT_EQ(spies.top.count(), 0);
    EXPECT_EQ(vm.anchorState().lastColumnCount, 5);

    // From A to B the remembered geometry is dropped along with the position, so the new source's
    // grid is not anchored to the old one's rows.
    controller.m_activeSourceId = QStringLiteral("B");
    notifyAndSettle();
    EXPECT_EQ(spies.top.count(), 1);
    EXPECT_EQ(vm.anchorState().lastColumnCount, std::nullopt);
    EXPECT_EQ(vm.anchorState().lastRowStride, std::nullopt);
}

TEST_F(CatalogPaneViewModelTest, ASilentRefreshIsBusyOnlyWhileTheSectionIsEmpty) {
    for (const int movies : {0, 1}) {
        SCOPED_TRACE(movies);
        // Each pass needs its own rig and pane because the fixture's viewModel() would hand back
        // the pane of the first pass.
        ControllerRig local;
        DocumentBuilder builder;
        // The series is there in both passes, so the document is never empty: busy must follow the
        // count of movies alone.
        builder.series("s1", "Crime");
        if (movies) builder.movie("m1", "Action");
        PlayerControllerPeer &controller = local.build();
        controller.applyPlaylistDocument(builder.build(), false);
        // Set before the pane is built, so its first computation already sees the refresh and no
        // notification is needed.
        controller.m_isBackgroundRefreshing = true;
        CatalogPaneViewModel vm(Kind::Movies, controller, homeState, l10n, *local.timers);
        EXPECT_EQ(vm.texts().busy, movies == 0);
        EXPECT_EQ(vm.memoKeys().busy, movies == 0);
    }
}

TEST_F(CatalogPaneViewModelTest, TheShelfListsWhatEachPaneWatchesAndHidesWhileSearching) {
    PlayerControllerPeer &controller = controllerWith(threeMoviesAndTwoSeries());
    controller.m_continueWatchingByKey.insertOrAssign(ContinueWatchingEntry::movieKey(u"m1"),
                                                      testing::movieEntry("m1", 300, watchedAt(1)));
    // A later watch time than the movie's, and a different content key, so both entries stand side
    // by side in the map.
    const ContinueWatchingEntry episode = testing::episodeEntry("s1", "e1", 300, watchedAt(2));
    controller.m_continueWatchingByKey.insertOrAssign(episode.contentKey(), episode);
    controller._invalidateContinueWatchingCache();

    struct Case {
        Kind kind;
        QString search;
        std::size_t shelf; // 0: hidden
    };
    // The movies pane lists the movie and the episode, 2 entries, while the series pane lists only
    // the episode. A search of blanks counts as none and leaves the shelf at 2; " du " still has
    // letters and hides it.
    const Case cases[] = {{Kind::Movies, "", 2},
                          {Kind::Series, "", 1},
                          {Kind::Movies, "   ", 2},
                          {Kind::Movies, " du ", 0},
                          {Kind::Series, "fa", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search.toStdString() + (c.kind == Kind::Movies ? " movies" : " series"));
        controller.setSearchQuery(c.search, c.kind == Kind::Movies ? ContentSection::movies : ContentSection::series);
        // A new pane for each case, built after the query is set, reads kind and search at
        // construction, so nothing has to settle first.
        CatalogPaneViewModel vm(c.kind, controller, homeState, l10n, *rig.timers);
        EXPECT_EQ(vm.texts().shelfVisible, c.shelf > 0);
        EXPECT_EQ(vm.shelfEntries() ? vm.shelfEntries()->size() : 0u, c.shelf);
        EXPECT_EQ(vm.shelf()->count(), static_cast<int>(c.shelf)) << "the shelf's cards follow its entries";
        EXPECT_EQ(vm.texts().shelfTitle, c.kind == Kind::Movies ? "Continue Watching" : "Continue Watching Series");
        // Movies and series keep separate queries, so the one just used is emptied before a case
        // of the other kind or the series pane below.
        controller.setSearchQuery("", c.kind == Kind::Movies ? ContentSection::movies : ContentSection::series);
    }
    // The series grid marks a series with its latest episode's progress.
    CatalogPaneViewModel series(Kind::Series, controller, homeState, l10n, *rig.timers);
    // Row 0 is s1, whose episode e1 has an entry; s2 has none and reads -1.
    EXPECT_GT(series.rows()->data(series.rows()->index(0), PosterGridModel::ProgressRole).toDouble(), 0);
    EXPECT_EQ(series.rows()->data(series.rows()->index(1), PosterGridModel::ProgressRole).toDouble(), -1);
}

TEST_F(CatalogPaneViewModelTest, OpeningShowsDetailsOverAFrozenCatalogueUntilTheyClose) {
    PlayerControllerPeer &controller = controllerWith(threeMoviesAndTwoSeries());
    CatalogPaneViewModel &vm = viewModel();
    // Used only for comparison: an equal pointer means that the model still holds the same list
    // object.
    const void *listBefore = vm.rows()->listIdentity();
    Spies spies(vm);

    // The selection reaches the controller at once, whereas the details appear only after the
    // recompute, hence the settle before they are read.
    vm.openRow(1);
    ASSERT_NE(controller.selectedMovie(), nullptr);
    EXPECT_EQ(controller.selectedMovie()->id(), "m2");
    notifyAndSettle();
    EXPECT_TRUE(vm.details().shown);
    EXPECT_EQ(vm.details().title, "Alien");
    EXPECT_EQ(vm.details().fadeKey, "movie_details_fade_m2");
    EXPECT_EQ(vm.details().backLabel, "Back to Movies");

    // A new filtered list while the details show stays away from the hidden catalogue.
    controller.setSearchQuery("heat", ContentSection::movies);
    // The controller's list now holds only "Heat", but the covered grid keeps its old list object
    // and all 3 rows, without a reset.
    notifyAndSettle();
    EXPECT_EQ(vm.rows()->listIdentity(), listBefore);
    EXPECT_EQ(spies.resets.count(), 0);
    EXPECT_EQ(vm.rows()->rowCount(), 3);

    // Closing lets the held back list in with one reset, taking the grid from 3 rows to 1.
    vm.closeDetails();
    notifyAndSettle();
    EXPECT_FALSE(vm.details().shown);
    EXPECT_EQ(spies.resets.count(), 1);
    EXPECT_EQ(vm.rows()->rowCount(), 1);
    // The controller's search text changed elsewhere: the field takes it over.
    EXPECT_EQ(vm.search().fieldText(), "heat");
}

TEST_F(CatalogPaneViewModelTest, TheSeriesPaneSelectsTheSeriesAndReportsItsOwnSearch) {
    PlayerControllerPeer &controller = controllerWith(threeMoviesAndTwoSeries());
    CatalogPaneViewModel &vm = viewModel(Kind::Series);
    EXPECT_EQ(vm.gridControlKey(), "series_catalog_grid_view");
    vm.searchEdited("wi");
    // Editing only starts the delay, so the test fires the timer by hand under the name for this
    // kind. A true result also shows that a report was waiting.
    EXPECT_TRUE(rig.timers->fire(CatalogPaneViewModel::searchTimerName(Kind::Series)));
    EXPECT_EQ(controller.seriesSearchQuery(), "wi");
    EXPECT_EQ(controller.movieSearchQuery(), "");
    notifyAndSettle();
    // Only "Wire" matches "wi", so row 0 is now s2, as the fade key below confirms.
    ASSERT_EQ(vm.rows()->rowCount(), 1);

    vm.openRow(0);
    notifyAndSettle();
    ASSERT_NE(controller.selectedSeries(), nullptr);
    EXPECT_EQ(vm.details().fadeKey, "series_details_fade_s2");
    EXPECT_EQ(role(0, PosterGridModel::IsActiveRole), false);
}

} // namespace
} // namespace nimbral

namespace nimbral {
namespace {

using EmptyState = CatalogPaneViewModel::EmptyState;

TEST_F(CatalogPaneViewModelTest, HeaderEmptyStatesAndBannerFollowTheController) {
    PlayerControllerPeer &controller =
        controllerWith(DocumentBuilder().movie("m1", "Action").movie("m2", "Drama").build());
    controller.selectSection(ContentSection::movies);
    CatalogPaneViewModel &vm = viewModel();
    EXPECT_EQ(vm.texts().title, "All Movies");
    EXPECT_EQ(vm.texts().counter, "Showing 2 of 2 movies");
    EXPECT_EQ(vm.texts().emptyState, int(EmptyState::None));
    EXPECT_EQ(vm.texts().retryLabel, ""); // no source to refresh

    // Drama's only movie is restricted: an empty category whose button shows all movies again.
    controller.parentalControlActive = true;
    // These restrictions are set directly on the controller, so the sections are recomputed by
    // hand before the category is chosen; otherwise Drama would still list m2.
    controller.restrictedItemIds = {QStringLiteral("m2")};
    controller._recomputeAllSections();
    controller.selectCategory(QStringLiteral("Drama"));
    notifyAndSettle();
    EXPECT_EQ(vm.texts().title, "Drama");
    ASSERT_EQ(vm.texts().emptyState, int(EmptyState::Category));
    EXPECT_EQ(vm.texts().emptyButton, "All Movies");
    vm.emptyStateAction();
    // Read without settling: the button acts on the controller directly, and only the pane's texts
    // wait for the recompute.
    EXPECT_EQ(controller.selectedMovieCategoryId(), "__all__");

    // The pane takes the index of the sort menu and hands on the matching order, here 2 for
    // ratingDesc.
    vm.setSortOrder(2);
    EXPECT_EQ(controller.movieSortOrder(), CatalogSortOrder::ratingDesc);
    notifyAndSettle();
    EXPECT_EQ(vm.texts().sortIndex, 2);
}

// A list long enough to be sorted on a worker: the header shows the chosen order at once, the grid keeps its
// cards, usable, until the sorted list arrives.
TEST_F(CatalogPaneViewModelTest, ALargeSortShowsTheChoiceAtOnceAndTheNewOrderWhenReady) {
    // Ten items over the threshold puts the sort on the background path whatever the threshold is
    // set to.
    const int count = static_cast<int>(catalogue::kBackgroundSortFrom) + 10;
    DocumentBuilder builder;
    // Titles count down as the ids count up, so sorting by title must exactly reverse the list.
    // Padding to six digits makes text order equal number order: the last movie is "Film 000001"
    // and has to come first.
    for (int i = 0; i < count; ++i)
        builder.movie(QStringLiteral("m%1").arg(i), "Drama",
                      QStringLiteral("Film %1").arg(count - i, 6, 10, QChar('0')));
    PlayerControllerPeer &controller = controllerWith(builder.build());
    controller.selectSection(ContentSection::movies);
    CatalogPaneViewModel &vm = viewModel();
    Spies spies(vm);
    const QString gate = QStringLiteral("_awaitSortedList(movies, titleAsc)");
    // Holds the controller where it waits for the sorted list, so that the state in between can be
    // checked without racing the worker.
    controller.seams.hold(gate);

    vm.setSortOrder(int(CatalogSortOrder::titleAsc));
    notifyAndSettle();
    EXPECT_EQ(vm.texts().sortIndex, int(CatalogSortOrder::titleAsc));
    EXPECT_EQ(spies.resets.count(), 0);
    EXPECT_EQ(role(0, PosterGridModel::ItemIdRole).toString(), "m0");

    // Makes sure that the controller has arrived at the gate before it is released.
    ASSERT_TRUE(testing::spinUntil([&] { return controller.seams.waiting(gate) == 1; }));
    controller.seams.release(gate);
    notifyAndSettle();
    EXPECT_EQ(spies.resets.count(), 1);
    EXPECT_EQ(vm.rows()->rowCount(), count);
    EXPECT_EQ(role(0, PosterGridModel::ItemIdRole).toString(), QStringLiteral("m%1").arg(count - 1));
}

TEST_F(CatalogPaneViewModelTest, ASectionErrorWithoutMoviesIsTheErrorStateWithRetryWhileASourceIsActive) {
    PlayerControllerPeer &controller = controllerWith(
        DocumentBuilder().series("s1", "Crime").sectionError(ContentSection::movies, "Movies failed").build());
    CatalogPaneViewModel &vm = viewModel();
    ASSERT_EQ(vm.texts().emptyState, int(EmptyState::Error));
    EXPECT_EQ(vm.texts().emptyMessage, "Movies failed");
    // Without an active source there is nothing to fetch again, so the error state has no button.
    // The banner stays empty because the error state already shows the message.
    EXPECT_EQ(vm.texts().emptyButton, "");
    EXPECT_EQ(vm.texts().bannerText, "");

    // With a source set, both the empty state's button and the separate retry label appear.
    controller.m_activeSourceId = QStringLiteral("A");
    notifyAndSettle();
    EXPECT_EQ(vm.texts().emptyButton, "Retry");
    EXPECT_EQ(vm.texts().retryLabel, "Retry");

    // With movies listed the error shows only as the banner.
    controller.applyPlaylistDocument(
        DocumentBuilder().movie("m1", "Action").sectionError(ContentSection::movies, "Some movies failed").build(),
        false);
    notifyAndSettle();
    EXPECT_EQ(vm.texts().emptyState, int(EmptyState::None));
    EXPECT_EQ(vm.texts().bannerText, "Some movies failed");
}

TEST_F(CatalogPaneViewModelTest, CardsCarryTheirBadgesAndTheGridItsCardLook) {
    controllerWith(DocumentBuilder()
                       .movie("m1", "Action", "Dune", QStringLiteral("7.3"), QStringLiteral("2021"))
                       .movie("m2", "Action", "Alien")
                       .build());
    CatalogPaneViewModel &vm = viewModel();
    EXPECT_EQ(role(0, PosterGridModel::RatingBadgeRole).toString(), "★ 7.3");
    EXPECT_EQ(role(0, PosterGridModel::YearRole).toString(), "2021");
    // Missing rating and year come out as empty strings, with no star or placeholder left over.
    EXPECT_EQ(role(1, PosterGridModel::RatingBadgeRole).toString(), "");
    EXPECT_EQ(role(1, PosterGridModel::YearRole).toString(), "");
    EXPECT_EQ(role(0, PosterGridModel::EpisodeBadgeRole).toString(), "");
    EXPECT_EQ(vm.cardLook().playLabel, "Play Movie");
    EXPECT_EQ(vm.cardLook().detailsLabel, "Movie Details & Trailer");

    // The playing movie: outlined with its overlay unlit; its star still follows the favourite.
    const PosterCardMarks playing = vm.cardMarks(false, false, true, false);
    EXPECT_TRUE(playing.outlined);
    EXPECT_TRUE(playing.overlayShown);
    EXPECT_FALSE(playing.starShown);
    // The first argument is the favourite flag and the third the active one: a playing favourite
    // keeps its star, while the playing movie above, not a favourite, shows none.
    EXPECT_TRUE(vm.cardMarks(true, false, true, false).starFilled);

    // The movie overlay is roomy from 136 px of poster width.
    vm.layoutGrid(948, 800, 1.0, true, 0);
    // Guards the premise, so that a change in the column rules fails here and not as a puzzling
    // icon size below.
    ASSERT_GE(vm.grid().tileWidth, 136);
    EXPECT_EQ(vm.cardLook().playIcon, 24);
    vm.layoutGrid(248, 800, 1.0, true, 0); // two columns of 91 px
    ASSERT_LT(vm.grid().tileWidth, 136);
    EXPECT_EQ(vm.cardLook().playIcon, 20);
}

TEST_F(CatalogPaneViewModelTest, TheSeriesPillFollowsTheMeasuredLabel) {
    SeriesEpisodeList twelve;
    for (int n = 1; n <= 12; ++n)
        twelve.push_back(testing::seriesEpisode(QString::number(n), 1, n));
    controllerWith(DocumentBuilder()
                       .seriesItem(testing::showSeries("s1", twelve))
                       .seriesItem(testing::showSeries("s2", twelve, true))
                       .build());
    CatalogPaneViewModel &vm = viewModel(Kind::Series);
    EXPECT_EQ(role(0, PosterGridModel::EpisodeBadgeRole).toString(), "12 EP");
    EXPECT_EQ(role(1, PosterGridModel::EpisodeBadgeRole).toString(), "") << "never for a provider's series";
    // The same arguments outline a movie card, so the difference comes from the pane's kind.
    EXPECT_FALSE(vm.cardMarks(false, false, true, false).outlined) << "a series is never active";

    // "Seasons & Episodes": 18 glyphs of 12 px, halved to 108 when "iii" is 3 ems; with 41.5 px of chrome and
    // 12 of margins a poster of 161.5 px holds it. Counted in full (207 px) it needs 260.5 px.
    vm.layoutGrid(948, 800, 1.0, true, 0);
    // The width must lie between the two needs, or both measurers would give the same answer and
    // the test would not tell them apart.
    const double poster = vm.grid().tileWidth;
    ASSERT_GE(poster, 161.5);
    ASSERT_LT(poster, 260.5);
    // No new layout follows, so the card look has to take up the new measurer at the width already
    // laid out.
    vm.setTextMeasurer(std::make_shared<testing::EmWideMeasurer>());
    EXPECT_TRUE(vm.cardLook().seriesPill);
    EXPECT_EQ(vm.cardLook().episodesLabel, "Seasons & Episodes");
    // "iii" is now only 0.75 em, so the label is not halved: 17 glyphs of 12 px and one "i" of 3
    // px make the 207 px.
    vm.setTextMeasurer(std::make_shared<testing::NarrowIMeasurer>(1.0));
    EXPECT_FALSE(vm.cardLook().seriesPill);
    EXPECT_EQ(vm.cardLook().seriesIcon, 24);
}

} // namespace
} // namespace nimbral
