/*
 * Checks how PlayerController turns a playlist document and the viewer's favourites and recent
 * channels into category lists and filtered, sorted lists, and how section, home, search and
 * poster size changes behave. A test builds a controller through ControllerRig, usually applies a
 * document from DocumentBuilder, acts through PlayerControllerPeer, and then compares ids, list
 * addresses, notification counts or recorded seam calls. Large lists are sorted on a worker, so
 * those tests hold a gate named by sortGate, wait until the finished sort is parked there, change
 * something and release it. Some tests write controller fields directly to reach a state, and must
 * then trigger the recompute themselves.
 */
#include "application/catalogue_sort.h"
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/async/run_detached.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSemaphore>
#include <functional>

namespace nimbral {
namespace {

using testing::categoryIdsOf;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::idsOf;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::spinUntil;

// The favourites are a set, so they carry no order of their own, while the recent channels are a
// list whose order means most recent first. Ids are passed on unchecked, which lets a test name
// items that its document does not contain.
SourceUserActivity startUpActivity(const IdSet &favoriteChannels, const QStringList &recentChannels,
                                   const IdSet &favoriteMovies = {}, const IdSet &favoriteSeries = {}) {
    // The activity is filed under the default session's source id, the source these tests run the
    // controller with. Fields left out of the call stay empty sets.
    SourceUserActivity::Fields fields;
    fields.sourceId = PlayerController::defaultSessionSourceId();
    fields.favoriteChannelIds = favoriteChannels;
    fields.recentChannelIds = recentChannels;
    fields.favoriteMovieIds = favoriteMovies;
    fields.favoriteSeriesIds = favoriteSeries;
    return SourceUserActivity(std::move(fields));
}

// ---------------------------------------------------------------- categories

TEST(PlayerControllerCatalogue, CategoryListsGetTheirVirtualEntries) {
    // The live and movies columns hold the expected ids as categoryIdsOf prints them: virtual
    // entries with their item count in brackets, ordinary categories by id alone.
    struct Case {
        const char *name;
        DocumentBuilder document;
        QStringList live;
        QStringList movies;
    };
    // The recent entry goes right after favourites if there is one, otherwise after the all entry,
    // and alone into an empty list. In the last case the document lists recent before favourites,
    // yet the result has it once, after favourites. Movie lists get favourites but no recent
    // entry, and an empty movie list gets neither.
    const Case cases[] = {
        {"favourites counted in the document, recent channels right after them",
         DocumentBuilder().channel("c1", "News").channel("c2", "News").movie("m1", "Drama").movie("m9", "Drama"),
         {"__all__(2)", "__favorites__(1)", "__recent__(1)", "News"},
         {"__all__(2)", "__favorites__(1)", "Drama"}},
        {"no favourites entry: recent goes second",
         DocumentBuilder().channel("c1", "News").liveCategories({"__all__", "News"}),
         {"__all__(1)", "__recent__(1)", "News"},
         {"__all__(0)", "__favorites__(0)"}},
        {"an empty live list holds recent alone, an empty movie list stays empty",
         DocumentBuilder().channel("c1", "News").liveCategories({}).movieCategories({}),
         {"__recent__(1)"},
         {}},
        {"movie categories without an all entry get favourites first",
         DocumentBuilder().movie("m1", "Drama").movie("m2", "Comedy").movieCategories({"Drama", "Comedy"}),
         {"__all__(0)", "__favorites__(0)", "__recent__(0)"},
         {"__favorites__(1)", "Drama", "Comedy"}},
        {"a recent entry of the document is not listed twice",
         DocumentBuilder().channel("c1", "News").liveCategories({"__all__", "__recent__", "__favorites__", "News"}),
         {"__all__(1)", "__favorites__(1)", "__recent__(1)", "News"},
         {"__all__(0)", "__favorites__(0)"}},
    };
    // A fresh rig per case keeps the activity and document of one case from leaking into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // Each id list holds one item that no document has. Stale ids must not be counted:
        // favourites {c1, gone} give __favorites__(1), not 2, and drop to 0 for movies when m1 is
        // absent too.
        PlayerControllerPeer &controller =
            rig.buildWithStartUpActivity(startUpActivity({"c1", "gone"}, {"c1", "also_gone"}, {"m1", "m_gone"}));
        controller.applyPlaylistDocument(c.document.build(), false);
        EXPECT_EQ(categoryIdsOf(*controller.liveCategories()), c.live);
        EXPECT_EQ(categoryIdsOf(*controller.movieCategories()), c.movies);
    }
}

// ---------------------------------------------------------------- filters

PlaylistDocumentPtr catalogueDocument() {
    // The filter cases rest on details of this data. m3 and m4 share the rating 7.0 and m2 has
    // none, which tests ties and missing ratings. "Storm" occurs in two titles from different
    // categories, and "Bosch" follows "The Wire" although it sorts first by title. Changing an
    // item here means checking the expected lists again.
    return DocumentBuilder()
        .channel("c1", "News", "BBC World News")
        .channel("c2", "Sport", "Eurosport 1")
        .channel("c3", "News", "Sky News")
        .channel("c4", "Kids", "Cartoon Network")
        .movie("m1", "Drama", "Quiet Storm", "8.1")
        .movie("m2", "Drama", "Loud Night")
        .movie("m3", "Comedy", "Storm Chasers", "7.0")
        .movie("m4", "Comedy", "Grey Days", "7.0")
        .series("s1", "Crime", "The Wire")
        .series("s2", "Crime", "Bosch")
        .build();
}

// A case is an action followed by the list it should affect. The action runs after the document is
// applied, so what is checked is the recomputed list and not the first one.
TEST(PlayerControllerCatalogue, FilteredListsFollowCategorySearchAndSort) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> act;
        std::function<QStringList(PlayerControllerPeer &)> list;
        QStringList expected;
    };
    // These readers return ids in the order shown, so the comparisons check order as well as
    // content.
    const auto channels = [](PlayerControllerPeer &c) { return idsOf(*c.filteredChannels()); };
    const auto guide = [](PlayerControllerPeer &c) { return idsOf(*c.filteredTvGuideChannels()); };
    const auto movies = [](PlayerControllerPeer &c) { return idsOf(*c.filteredMovies()); };
    const auto series = [](PlayerControllerPeer &c) { return idsOf(*c.filteredSeries()); };
    // Section and action are captured by value because the returned function is stored in the
    // table and runs long after this call has ended. The section is selected first, since
    // selectCategory acts on the section being shown.
    const auto inSection = [](ContentSection section, std::function<void(PlayerControllerPeer &)> then) {
        return [section, then](PlayerControllerPeer &c) {
            c.selectSection(section);
            then(c);
        };
    };
    // Favourites were given as {c4, c2} but come out as c2, c4, the document's order. Recents were
    // given as c3, gone, c1 and keep that order with the missing one skipped. By rating, m1 (8.1)
    // leads, m3 and m4 (both 7.0) keep their document order, and m2 without a rating ends the
    // list.
    const Case cases[] = {
        {"a category", [](auto &c) { c.selectCategory("News"); }, channels, {"c1", "c3"}},
        {"favourites in document order", [](auto &c) { c.selectCategory("__favorites__"); }, channels, {"c2", "c4"}},
        {"recent channels, most recent first", [](auto &c) { c.selectCategory("__recent__"); }, channels, {"c3", "c1"}},
        {"an unknown category", [](auto &c) { c.selectCategory("Weather"); }, channels, {}},
        {"two words in mixed case with spaces around, in any order",
         [](auto &c) { c.setSearchQuery("  NEWS   bbc "); },
         channels,
         {"c1"}},
        {"words also match the group", [](auto &c) { c.setSearchQuery("sport"); }, channels, {"c2"}},
        {"only spaces filter nothing", [](auto &c) { c.setSearchQuery("    "); }, channels, {"c1", "c2", "c3", "c4"}},
        {"category and search together",
         [](auto &c) {
             // Both filters apply together: News leaves c1 and c3, and "sky" then leaves c3.
             c.selectCategory("News");
             c.setSearchQuery("sky");
         },
         channels,
         {"c3"}},
        {"the guide has its own category and search",
         inSection(ContentSection::tvGuide,
                   [](auto &c) {
                       // The search call names its section explicitly while the category call
                       // relies on the section selected just before. News leaves c1 and c3, and
                       // "world" matches only "BBC World News".
                       c.selectCategory("News");
                       c.setSearchQuery("world", ContentSection::tvGuide);
                   }),
         guide,
         {"c1"}},
        {"movies by rating, ties by number",
         inSection(ContentSection::movies, [](auto &c) { c.setMovieSortOrder(CatalogSortOrder::ratingDesc); }),
         movies,
         {"m1", "m3", "m4", "m2"}},
        {"movie search then title order",
         inSection(ContentSection::movies,
                   [](auto &c) {
                       // Search and sort are set one after the other, so the second call must keep
                       // the effect of the first. "storm" leaves m1 and m3, and "Quiet Storm"
                       // sorts before "Storm Chasers".
                       c.setSearchQuery("storm");
                       c.setMovieSortOrder(CatalogSortOrder::titleAsc);
                   }),
         movies,
         {"m1", "m3"}},
        {"recent is an ordinary id for movies",
         inSection(ContentSection::movies, [](auto &c) { c.selectCategory("__recent__"); }),
         movies,
         {}},
        {"movie favourites",
         inSection(ContentSection::movies, [](auto &c) { c.selectCategory("__favorites__"); }),
         movies,
         {"m2", "m4"}},
        {"series search", inSection(ContentSection::series, [](auto &c) { c.setSearchQuery("wire"); }), series, {"s1"}},
        {"series by title",
         inSection(ContentSection::series, [](auto &c) { c.setSeriesSortOrder(CatalogSortOrder::titleAsc); }),
         series,
         {"s2", "s1"}},
        {"a restricted session drops restricted items",
         [](auto &c) {
             // Writing these fields does not refresh the lists, so the recompute below is needed
             // for the restriction to show. The restricted ids mix a channel and a movie, and the
             // channel list loses c2.
             c.parentalControlActive = true;
             c.restrictedItemIds = {"c2", "m1"};
             c._recomputeAllSections();
         },
         channels,
         {"c1", "c3", "c4"}},
        {"a locked selected category shows nothing while restricted",
         [](auto &c) {
             c.parentalControlActive = true;
             // A lock is keyed by section and category together. Selecting the category afterwards
             // recomputes the list, so no explicit recompute is needed here.
             c.lockedCategories = {"liveTv:News"};
             c.selectCategory("News");
         },
         channels,
         {}},
        {"an unlocked session shows everything",
         [](auto &c) {
             c.parentalControlActive = true;
             // The unlocked flag outranks both the lock on News and the restriction on c1, so c1
             // and c3 are both listed even though parental control is active.
             c.m_isParentalSessionUnlocked = true;
             c.lockedCategories = {"liveTv:News"};
             c.restrictedItemIds = {"c1"};
             c.selectCategory("News");
         },
         channels,
         {"c1", "c3"}},
    };
    // The activity is the same for each case, with favourites and recents given out of document
    // order and one recent id that the document lacks.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller =
            rig.buildWithStartUpActivity(startUpActivity({"c4", "c2"}, {"c3", "gone", "c1"}, {"m4", "m2"}));
        controller.applyPlaylistDocument(catalogueDocument(), false);
        c.act(controller);
        EXPECT_EQ(c.list(controller), c.expected);
    }
}

// The comparisons are between list pointers, not contents. With no filter or sort the controller
// must hand out the document's own list, and for a lone category the list from the document's
// category index, so nothing is copied for a large playlist.
TEST(PlayerControllerCatalogue, AnUnfilteredListIsTheDocumentsOwnList) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const PlaylistDocumentPtr document = catalogueDocument();
    controller.applyPlaylistDocument(document, false);
    EXPECT_EQ(controller.filteredChannels(), document->shared().channels);
    EXPECT_EQ(controller.filteredTvGuideChannels(), document->shared().channels);
    EXPECT_EQ(controller.filteredMovies(), document->shared().movies);
    EXPECT_EQ(controller.filteredSeries(), document->shared().series);
    controller.selectCategory("News");
    EXPECT_EQ(controller.filteredChannels(), *document->channelsByCategory().find("News"));
}

// ---------------------------------------------------------------- large sorts

// Enough movies and series to be sorted on a worker. Movies: three comedies without a rating, then the
// dramas d1, d2, ... whose names fall as their numbers rise and whose ratings go round 1 to 9; series: the
// same dramas as s1, s2, ...
constexpr int kLargeCount = static_cast<int>(catalogue::kBackgroundSortFrom) + 40;

QString dramaName(int i) {
    // Six digits with leading zeros make text order agree with number order; without them "Drama
    // 10" would sort before "Drama 9". The item numbered kLargeCount becomes "Drama 000000" and
    // the one before it "Drama 000001".
    return QStringLiteral("Drama %1").arg(kLargeCount - i, 6, 10, QLatin1Char('0'));
}

PlaylistDocumentPtr largeDocument() {
    DocumentBuilder builder;
    // The titles run C, A, B, so title order (c2, c3, c1) differs from document order (c1, c2, c3)
    // and a missing sort would show.
    builder.movie("c1", "Comedy", "Comedy C").movie("c2", "Comedy", "Comedy A").movie("c3", "Comedy", "Comedy B");
    for (int i = 1; i <= kLargeCount; ++i) {
        // The rating is i % 9 + 1, so d1 gets 2, d8 gets 9 and d9 gets 1. Many items share each
        // rating, which makes the tie order matter.
        builder.movie(QStringLiteral("d%1").arg(i), "Drama", dramaName(i), QString::number(i % 9 + 1));
        builder.series(QStringLiteral("s%1").arg(i), "Drama", dramaName(i));
    }
    return builder.build();
}

QStringList dramasByTitle(const QString &prefix = QStringLiteral("d")) {
    // Counts down because the highest number has the lowest title.
    QStringList ids;
    for (int i = kLargeCount; i >= 1; --i)
        ids << prefix + QString::number(i);
    return ids;
}

QStringList allMoviesByTitle() {
    // "Comedy" sorts before "Drama", so the three comedies lead, in their own title order.
    return QStringList{"c2", "c3", "c1"} + dramasByTitle();
}

QStringList allMoviesByRating() {
    // Builds the order without the sort under test: ratings from 9 down to 1, and within a rating
    // the document's order. The list starts d8, d17, d26, since those give i % 9 + 1 = 9. The
    // comedies have no rating and end the list in document order.
    QStringList ids;
    for (int rating = 9; rating >= 1; --rating)
        for (int i = 1; i <= kLargeCount; ++i)
            if (i % 9 + 1 == rating) ids << QStringLiteral("d%1").arg(i);
    return ids + QStringList{"c1", "c2", "c3"};
}

// Spells the seam name under which the controller waits for one sort. Section and order are both
// part of it, so a test can hold one sort and let another through, but two sorts with the same
// pair share a gate. The text has to match the controller's own call exactly, or hold and waiting
// would watch a gate that is never reached.
QString sortGate(ContentSection section, CatalogSortOrder order) {
    return QStringLiteral("_awaitSortedList(%1, %2)").arg(enumName(section), enumName(order));
}

TEST(PlayerControllerCatalogue, ALargeListIsSortedOnAWorkerAndShownWhenReady) {
    // The list column returns an untyped address because movie and series lists have different
    // types. It is used for identity: an equal address means the very same list object is still
    // shown.
    struct Case {
        ContentSection section;
        std::function<void(PlayerControllerPeer &)> sortByTitle;
        std::function<QStringList(PlayerControllerPeer &)> ids;
        std::function<const void *(PlayerControllerPeer &)> list;
        QStringList expected;
    };
    const Case cases[] = {
        {ContentSection::movies, [](auto &c) { c.setMovieSortOrder(CatalogSortOrder::titleAsc); },
         [](auto &c) { return idsOf(*c.filteredMovies()); },
         [](auto &c) -> const void * { return c.filteredMovies().get(); }, allMoviesByTitle()},
        {ContentSection::series, [](auto &c) { c.setSeriesSortOrder(CatalogSortOrder::titleAsc); },
         [](auto &c) { return idsOf(*c.filteredSeries()); },
         [](auto &c) -> const void * { return c.filteredSeries().get(); }, dramasByTitle(QStringLiteral("s"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.section).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(largeDocument(), false);
        controller.selectSection(c.section);
        const QString gate = sortGate(c.section, CatalogSortOrder::titleAsc);
        // The gate must be held before the sort starts. Otherwise the sorted list could be in
        // place before the checks on the old list run.
        controller.seams.hold(gate);
        const void *before = c.list(controller);
        const int notified = rig.notifications();

        c.sortByTitle(controller);
        // The choice shows at once; the list stays as it was, usable, until its new order is ready.
        EXPECT_EQ(rig.notifications(), notified + 1);
        EXPECT_EQ(c.list(controller), before);
        // The sort's return is delivered asynchronously, so the test spins until it is parked at
        // the gate. Only then does the next check mean something: the result exists, yet the old
        // list is still shown.
        ASSERT_TRUE(spinUntil([&] { return controller.seams.waiting(gate) == 1; }));
        EXPECT_EQ(c.list(controller), before);

        // Release resumes the parked sort before it returns, which is why the new order can be
        // checked straight away without another wait. Showing the list adds the second
        // notification; the first came with the choice of order.
        controller.seams.release(gate);
        EXPECT_EQ(c.ids(controller), c.expected);
        EXPECT_EQ(rig.notifications(), notified + 2);
    }
}

// The superseded sort has come back from its worker (it waits at its gate) before the next step, and is let
// through only once the winner is in place: it must leave the list as the winner left it.
TEST(PlayerControllerCatalogue, TheLastSortOrFilterWinsOverASortStillRunning) {
    // nextSortedOnWorker is set when the second action starts a large sort of its own, and empty
    // when the result must be there as soon as the action returns.
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> next;
        std::optional<CatalogSortOrder> nextSortedOnWorker;
        QStringList expected;
    };
    // The category and search cases leave few enough items to be handled at once, and title order
    // still applies to them. "COMEDY b" matches in either case and needs both words, which leaves
    // c3, "Comedy B". Going back to source order needs no sort at all.
    const Case cases[] = {
        {"two sorts in a row", [](auto &c) { c.setMovieSortOrder(CatalogSortOrder::ratingDesc); },
         CatalogSortOrder::ratingDesc, allMoviesByRating()},
        {"a sort then a category change",
         [](auto &c) { c.selectCategory("Comedy"); },
         std::nullopt,
         {"c2", "c3", "c1"}},
        {"a sort then a search", [](auto &c) { c.setSearchQuery("COMEDY b"); }, std::nullopt, {"c3"}},
        {"a sort then going back to the document's order",
         [](auto &c) { c.setMovieSortOrder(CatalogSortOrder::sourceOrder); }, std::nullopt,
         QStringList{"c1", "c2", "c3"} +
             [] {
                 QStringList ids;
                 for (int i = 1; i <= kLargeCount; ++i)
                     ids << QStringLiteral("d%1").arg(i);
                 return ids;
             }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(largeDocument(), false);
        controller.selectSection(ContentSection::movies);
        const QString firstGate = sortGate(ContentSection::movies, CatalogSortOrder::titleAsc);
        // Only the title sort is held. The rating sort of the first case has a different gate name
        // and passes freely.
        controller.seams.hold(firstGate);
        controller.setMovieSortOrder(CatalogSortOrder::titleAsc);
        ASSERT_TRUE(spinUntil([&] { return controller.seams.waiting(firstGate) == 1; }));

        c.next(controller);
        // The second sort's gate is not held, so one recorded arrival there means its list is
        // about to be, or already is, in place.
        if (c.nextSortedOnWorker) {
            const QString gate = sortGate(ContentSection::movies, *c.nextSortedOnWorker);
            ASSERT_TRUE(spinUntil([&] { return controller.seams.count(gate) == 1; }));
        }
        // The pointer is kept to compare identity after the release. Comparing ids alone would
        // miss a late sort that replaced the winner with an equal copy.
        const VodItemListPtr winner = controller.filteredMovies();
        EXPECT_EQ(idsOf(*winner), c.expected);

        // The superseded sort resumes and ends within the release.
        controller.seams.release(firstGate);
        EXPECT_EQ(controller.seams.waiting(firstGate), 0);
        EXPECT_EQ(controller.filteredMovies().get(), winner.get());
    }
}

// Changing the filters during a sort must take effect at once, in document order, rather than wait
// for the sort or keep showing items that are no longer selected. This matters most for a
// restriction, which must hide its items immediately.
TEST(PlayerControllerCatalogue, WhileALargeSortRunsTheListHoldsWhatTheFiltersSelect) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> change;
        QStringList selected; // in the document's order
        QStringList sorted;
    };
    QStringList dramas;
    for (int i = 1; i <= kLargeCount; ++i)
        dramas << QStringLiteral("d%1").arg(i);
    // Both changes leave kLargeCount items, still above the size sorted on a worker. For the
    // restriction that is kLargeCount dramas plus three comedies, minus c2, d1 and d7. In the
    // expected list mid(1, 5) gives d2 to d6, and mid(7) goes on from d8.
    const Case cases[] = {
        {"another large category", [](auto &c) { c.selectCategory("Drama"); }, dramas, dramasByTitle()},
        {"a restriction",
         [](auto &c) {
             c.parentalControlActive = true;
             c.restrictedItemIds = {"c2", "d1", "d7"};
             c._recomputeAllSections();
         },
         QStringList{"c1", "c3"} + dramas.mid(1, 5) + dramas.mid(7),
         [] {
             QStringList ids = allMoviesByTitle();
             for (const char *id : {"c2", "d1", "d7"})
                 ids.removeOne(QString::fromLatin1(id));
             return ids;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(largeDocument(), false);
        controller.selectSection(ContentSection::movies);
        const QString gate = sortGate(ContentSection::movies, CatalogSortOrder::titleAsc);
        controller.seams.hold(gate);
        controller.setMovieSortOrder(CatalogSortOrder::titleAsc);
        ASSERT_TRUE(spinUntil([&] { return controller.seams.waiting(gate) == 1; }));

        c.change(controller);
        EXPECT_EQ(idsOf(*controller.filteredMovies()), c.selected);
        // The old and new sort have the same section and order, so they share one gate: two
        // waiting means the superseded sort and its replacement are both parked. Releasing lets
        // both go on, and the list must end up as the replacement's.
        ASSERT_TRUE(spinUntil([&] { return controller.seams.waiting(gate) == 2; }));
        controller.seams.release(gate);
        EXPECT_EQ(idsOf(*controller.filteredMovies()), c.sorted);
    }
}

// Leaving items out keeps the order, so once a large base is sorted, searches and favourites over it need no
// second sort.
TEST(PlayerControllerCatalogue, ASortedLargeListServesLaterFiltersAtOnce) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(largeDocument(), false);
    controller.selectSection(ContentSection::movies);
    controller.setMovieSortOrder(CatalogSortOrder::titleAsc);
    // No gate is held here, so the test waits for the sorted ids themselves to appear.
    ASSERT_TRUE(spinUntil([&] { return idsOf(*controller.filteredMovies()) == allMoviesByTitle(); }));
    const VodItemListPtr sorted = controller.filteredMovies();
    const QString gate = sortGate(ContentSection::movies, CatalogSortOrder::titleAsc);

    // A favourite toggle changes nothing about what the unfiltered list contains, so the same list
    // object must stay in place.
    controller.toggleFavoriteMovie(*sorted->front());
    EXPECT_EQ(controller.filteredMovies().get(), sorted.get());
    // The search drops the three comedies from the sorted base. Clearing it brings back the very
    // same base object, and the gate count of 1 shows that no second sort ran.
    controller.setSearchQuery(QStringLiteral("DRAMA"));
    EXPECT_EQ(idsOf(*controller.filteredMovies()), dramasByTitle());
    controller.setSearchQuery(QString());
    EXPECT_EQ(controller.filteredMovies().get(), sorted.get());
    EXPECT_EQ(controller.seams.count(gate), 1);
}

// The sort thread is held, so the sort has not begun when its controller goes: it is told to stop, and once it
// runs it ends without touching the controller it came from.
TEST(PlayerControllerCatalogue, ASortStillRunningIsStoppedWhenItsControllerGoes) {
    // The task blocks the sort thread until the semaphore is released, so the controller's sort
    // has to queue behind it. The guard covers an early return from a failed ASSERT, which would
    // otherwise leave the thread blocked for later tests.
    QSemaphore sortThreadHeld;
    catalogue::sortThread().start([&sortThreadHeld] { sortThreadHeld.acquire(); });
    auto letTheSortThreadGo = qScopeGuard([&sortThreadHeld] { sortThreadHeld.release(); });
    ControllerRig rig;
    // The controller is built by hand and owned here, not by the rig, so that the test can destroy
    // it while the rig's logger and engine live on.
    auto controller = std::make_unique<PlayerControllerPeer>(rig.logger, rig.engine, rig.dependencies());
    controller->applyPlaylistDocument(largeDocument(), false);
    controller->selectSection(ContentSection::movies);
    controller->setMovieSortOrder(CatalogSortOrder::titleAsc);
    // Sharing ownership of the token keeps it readable after the controller that issued it is
    // gone.
    const std::shared_ptr<OperationToken> sorting = controller->m_movieSort.running.current();
    ASSERT_TRUE(sorting);
    ASSERT_FALSE(sorting->isCanceled());

    controller.reset();
    EXPECT_TRUE(sorting->isCanceled());
    // The guard is dismissed so that the semaphore is released once, here, and not again at the
    // end of the scope.
    letTheSortThreadGo.dismiss();
    sortThreadHeld.release();
    // The stopped sort still has to finish as a detached task, and waiting for that keeps it out
    // of the next test. The thread is then waited for because its blocking task refers to a
    // semaphore on this stack frame.
    EXPECT_TRUE(spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_TRUE(catalogue::sortThread().waitForDone());
}

TEST(PlayerControllerCatalogue, CountsFollowTheDocumentAndTheSection) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    EXPECT_EQ(controller.totalChannelCount(), 0);
    EXPECT_EQ(controller.totalCategoryCount(), 0);
    controller.applyPlaylistDocument(catalogueDocument(), false);
    EXPECT_EQ(controller.totalChannelCount(), 4);
    EXPECT_EQ(controller.totalMovieCount(), 4);
    EXPECT_EQ(controller.totalSeriesCount(), 2);
    // Live TV and the guide list the same categories, hence 6 for both. Series have no recent
    // entry and both items share one group, so all, favourites and Crime make 3.
    const std::pair<ContentSection, int64_t> perSection[] = {
        {ContentSection::liveTv, 6}, // All, Favorites, Recently Watched, News, Sport, Kids
        {ContentSection::movies, 4}, // All, Favorites, Drama, Comedy
        {ContentSection::series, 3},
        {ContentSection::tvGuide, 6},
    };
    for (const auto &[section, count] : perSection) {
        controller.selectSection(section);
        EXPECT_EQ(controller.totalCategoryCount(), count) << enumName(section).toStdString();
    }
}

// ---------------------------------------------------------------- sections and selections

TEST(PlayerControllerCatalogue, SelectingTheShownSectionAgainOnlyLeavesTheaterModeForMoviesAndSeries) {
    for (const ContentSection section : {ContentSection::movies, ContentSection::liveTv}) {
        SCOPED_TRACE(enumName(section).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(catalogueDocument(), false);
        controller.selectSection(section);
        controller.m_isTheaterMode = true;
        const int before = rig.notifications();
        controller.selectSection(section);
        const bool leaves = section != ContentSection::liveTv;
        EXPECT_EQ(controller.isTheaterMode(), !leaves);
        EXPECT_EQ(rig.notifications() - before, leaves ? 1 : 0);
    }
}

TEST(PlayerControllerCatalogue, LiveSectionsPickAGuideChannelAndLoadIt) {
    // expected is the channel that must end up as guide channel and also the one whose programme
    // data is loaded.
    struct Case {
        const char *name;
        ContentSection section;
        bool playing;
        bool vodContext;
        std::optional<QString> guideChannel; // set before selecting
        QString expected;
    };
    // The choice goes from a guide channel already set, to the channel playing live, to the first
    // in the document. With a movie context active, the engine's active channel c3 no longer
    // counts, so c1 is taken.
    const Case cases[] = {
        {"the playing live channel", ContentSection::liveTv, true, false, std::nullopt, "c3"},
        {"the guide too", ContentSection::tvGuide, true, false, std::nullopt, "c3"},
        {"nothing playing: the first channel", ContentSection::liveTv, false, false, std::nullopt, "c1"},
        {"a movie context: the first channel", ContentSection::tvGuide, true, true, std::nullopt, "c1"},
        {"a set guide channel stays and still loads", ContentSection::liveTv, true, false, "c2", "c2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(catalogueDocument(), true);
        const PlaylistDocumentPtr document = controller.playlist();
        // Written in each case, null included, so the start does not depend on what applying the
        // document may have chosen.
        controller.m_guideChannel = c.guideChannel ? *document->channelsById().find(*c.guideChannel) : nullptr;
        if (c.playing)
            rig.engine.publish(PlaybackSnapshot().copyWith(
                {.status = PlaybackStatus::playing, .activeChannel = *document->channelsById().find("c3")}));
        if (c.vodContext) controller.m_activeVodContext = ActiveVodPlaybackContext{};
        // Calls recorded during set-up are dropped, so the later check sees just what
        // selectSection causes, and would also catch a second load.
        controller.seams.clearCalls();
        controller.selectSection(c.section);
        ASSERT_NE(controller.guideChannel(), nullptr);
        EXPECT_EQ(controller.guideChannel()->id(), c.expected);
        EXPECT_EQ(controller.seams.callsOf("loadEpgForChannel"),
                  QStringList{"loadEpgForChannel(" + c.expected + ", false)"});
    }
}

// Leaving the guide cancels the row requests in either case. The load for the guide channel is
// cancelled too, unless that channel is the one playing, as its programme is then still in use.
TEST(PlayerControllerCatalogue, LeavingTheGuideStopsItsHiddenWorkUnlessItServesThePlayingChannel) {
    for (const bool servesPlaying : {false, true}) {
        SCOPED_TRACE(servesPlaying);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(catalogueDocument(), false);
        controller.selectSection(ContentSection::tvGuide);
        const ChannelPtr guide = *controller.playlist()->channelsById().find("c2");
        controller.m_guideChannel = guide;
        if (servesPlaying)
            rig.engine.publish(
                PlaybackSnapshot().copyWith({.status = PlaybackStatus::playing, .activeChannel = guide}));
        // A token from the tracker plus the loading flag imitate a load in progress without a
        // request. The token shows whether the load was cancelled, and the flag must be cleared
        // together with it.
        const auto load = controller.m_channelEpgTracker.beginNext();
        controller.m_isLoadingEpg = true;
        controller.seams.clearCalls();

        controller.selectSection(ContentSection::movies);
        EXPECT_EQ(controller.seams.count("cancelAllVisibleEpgRequests"), 1);
        EXPECT_EQ(load->isCanceled(), !servesPlaying);
        EXPECT_EQ(controller.isLoadingEpg(), servesPlaying);
    }
}

TEST(PlayerControllerCatalogue, SelectingACategoryClosesDetailsAndStopsGuideRows) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(catalogueDocument(), false);
    controller.selectSection(ContentSection::movies);
    // An open details page is imitated by a selected movie and a token for its running load.
    // Choosing a category must clear the first and cancel the second.
    controller.m_selectedMovie = controller.playlist()->movies().front();
    const auto details = controller.m_movieDetailsTracker.beginNext();
    controller.selectCategory("Drama");
    EXPECT_EQ(controller.selectedMovie(), nullptr);
    EXPECT_TRUE(details->isCanceled());
    EXPECT_EQ(idsOf(*controller.filteredMovies()), QStringList({"m1", "m2"}));

    // Selecting the category already shown is not a change, so it must not notify.
    const int before = rig.notifications();
    controller.selectCategory("Drama");
    EXPECT_EQ(rig.notifications(), before);

    controller.selectSection(ContentSection::tvGuide);
    // Cleared after entering the guide, so the count of 1 belongs to the category change alone.
    controller.seams.clearCalls();
    controller.selectCategory("Sport");
    EXPECT_EQ(controller.seams.count("cancelAllVisibleEpgRequests"), 1);
}

TEST(PlayerControllerCatalogue, OpeningHomeNeedsADocument) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // Home is closed by hand first; otherwise a refused openHome could not be told from one that
    // worked.
    controller.m_isHomeOpen = false;
    controller.openHome();
    EXPECT_FALSE(controller.isHomeOpen());
    EXPECT_EQ(rig.notifications(), 0);

    controller.applyPlaylistDocument(catalogueDocument(), false);
    // Opening home has to end what was on screen: the playback page closes, cast photo loading is
    // cancelled and the progress of the current movie or episode is committed, with a single
    // notification for the lot.
    controller.m_isDedicatedPlaybackOpen = true;
    const auto castPhotos = controller.m_castPhotoTracker.beginNext();
    const int before = rig.notifications();
    controller.openHome();
    EXPECT_TRUE(controller.isHomeOpen());
    EXPECT_FALSE(controller.isDedicatedPlaybackOpen());
    EXPECT_TRUE(castPhotos->isCanceled());
    EXPECT_EQ(controller.seams.callsOf("_commitActiveVodProgress"),
              QStringList{"_commitActiveVodProgress(true, false, false)"});
    EXPECT_EQ(rig.notifications(), before + 1);
    controller.openHome(); // already open
    EXPECT_EQ(rig.notifications(), before + 1);
}

TEST(PlayerControllerCatalogue, SearchTextIsStoredAsTypedAndOnlyAChangeNotifies) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(catalogueDocument(), false);
    // Two identical calls give one notification. "NEWS" differs from "news" as text and so
    // notifies again, although matching ignores case and the result is the same c1 and c3.
    const int before = rig.notifications();
    controller.setSearchQuery("news");
    controller.setSearchQuery("news");
    EXPECT_EQ(rig.notifications(), before + 1);
    controller.setSearchQuery("NEWS");
    EXPECT_EQ(rig.notifications(), before + 2);
    EXPECT_EQ(controller.liveSearchQuery(), u"NEWS");
    EXPECT_EQ(idsOf(*controller.filteredChannels()), QStringList({"c1", "c3"}));
    controller.setMovieSortOrder(CatalogSortOrder::sourceOrder); // unchanged
    EXPECT_EQ(rig.notifications(), before + 2);
}

TEST(PlayerControllerCatalogue, PosterSizeIsSavedToTheVaultThenMirrored) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    runTask(controller.setPosterSize(CatalogPosterSize::medium)); // the default: nothing happens
    EXPECT_EQ(rig.notifications(), 0);
    EXPECT_TRUE(rig.vault->script.calls().isEmpty());

    // Holding the vault's save stops the operation between its two writes, which makes their order
    // visible.
    rig.vault->script.hold("savePlaybackPreferences");
    // The task starts running when called, so the new size and its notification are there before
    // the vault has finished. The task is awaited further down, after the release.
    QCoro::Task<> saving = controller.setPosterSize(CatalogPosterSize::large);
    EXPECT_EQ(controller.playbackPreferences().posterSize(), CatalogPosterSize::large);
    EXPECT_EQ(rig.notifications(), 1);
    EXPECT_TRUE(rig.store->writes().isEmpty()); // the mirror waits for the vault
    rig.vault->script.release("savePlaybackPreferences");
    runTask(std::move(saving));
    EXPECT_EQ(json::readText(json::parse(testing::readFileBytes(rig.vault->preferencesFile())).value, "posterSize"),
              std::optional<QString>("large"));
    EXPECT_EQ(rig.store->writes(), QStringList{preference_keys::playbackPreferences});

    // When the vault fails, the error reaches the caller and the mirror is not written, so the
    // write count stays at 1. The size in memory is not rolled back and remains small.
    rig.vault->script.failNext("savePlaybackPreferences",
                               std::make_exception_ptr(io::FileSystemException("Disk full", "/vault")));
    EXPECT_THROW(runTask(controller.setPosterSize(CatalogPosterSize::small)), io::FileSystemException);
    EXPECT_EQ(controller.playbackPreferences().posterSize(), CatalogPosterSize::small);
    EXPECT_EQ(rig.store->writes().size(), 1);
}

} // namespace
} // namespace nimbral
