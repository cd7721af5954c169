/*
 * Checks what parental control hides and how category locks behave. Queries, filtered lists and
 * the snapshot are compared over parental states that combine the switch, the stored PIN, adult
 * blocking and the unlocked session. Many tests write the controller's members directly through
 * the peer class, which updates no list, so they call _recomputeAllSections before reading one.
 * Locks are kept as "section:category" keys, with the guide sharing those of live TV, and they can
 * only be toggled while control is inactive or the session is unlocked. This decides the order in
 * which the tests arrange their state.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/json/json.h"
#include "domain/models/parental_pin.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/parental_arrangement.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

namespace nimbral {
namespace {

using testing::arrangeParental;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::idsOf;
using testing::ParentalArrangement;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::verifierOf1234;

// The item count plays no part in these tests and is left at 0.
PlaylistCategoryPtr category(const QString &id, const QString &name, bool isVirtual = false) {
    return std::make_shared<const PlaylistCategory>(
        PlaylistCategory::Fields{.id = id, .name = name, .itemCount = 0, .isVirtual = isVirtual});
}

// The builder names a category after its id; the live list here also holds "g7", shown as "XXX Channels".
PlaylistDocumentPtr lockDocument() {
    // Each entry stands for one reason to hide or show. "c_night" has an adult title in an
    // innocent group, "c_adult" an innocent title in an adult group, and "c_g7" gets its adult
    // category name only below. "Drama" exists for both movies and series, so a lock on the series
    // must leave "m_plain" alone.
    const PlaylistDocumentPtr built = DocumentBuilder()
                                          .channel("c_kids", "Kids", "Cartoons")
                                          .channel("c_news", "News", "Evening News")
                                          .channel("c_night", "News", "XXX Night")
                                          .channel("c_adult", "Adult 18+", "Late Show")
                                          .channel("c_g7", "g7", "Seven")
                                          .movie("m_horror", "Horror", "It")
                                          .movie("m_plain", "Drama", "Plain")
                                          .series("s_drama", "Drama", "Lost")
                                          .build();
    PlaylistDocument::Fields fields = built->shared();
    // The category list is copied before it is edited, because the built document holds it by
    // shared pointer; the copy then takes its place in the new document.
    auto live = std::make_shared<PlaylistCategoryList>(*fields.channelCategories);
    for (PlaylistCategoryPtr &entry : *live) {
        // Only the displayed name changes. The channel still refers to its group as "g7", so an
        // adult name can be found only by looking up the category.
        if (entry->id() == u"g7") entry = category("g7", "XXX Channels");
    }
    fields.channelCategories = live;
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

// The id must exist in the applied document, as the result of the lookup is dereferenced without a
// check.
const ChannelPtr &channelOf(const PlayerController &controller, const char *id) {
    return *controller.playlist()->channelsById().find(QString::fromUtf8(id));
}

TEST(PlayerControllerParental, DerivedTestsFollowTheStateTheLocksAndAdultNames) {
    // Columns: off; enabled without a PIN; enabled with plain digits in memory (not a verifier); active and
    // locked; active and unlocked; active and locked without adult blocking.
    const std::array<ParentalArrangement, 6> states{{
        {.enabled = false},
        {.storedPin = ""},
        {.storedPin = "1234"},
        {},
        {.unlocked = true},
        {.blockAdult = false},
    }};
    using Query = std::function<bool(const PlayerController &)>;
    // One query with its expected answer in each of the six states above, in the same order.
    struct Case {
        const char *name;
        Query query;
        std::array<int, 6> expected; // 1: true
    };
    // Captures by value, because the query runs long after this helper has returned.
    const auto lockedById = [](ContentSection section, const char *id) {
        return [=](const PlayerController &c) { return c.isCategoryLockedById(section, QString::fromUtf8(id)); };
    };
    const auto manual = [](ContentSection section, const char *id) {
        return [=](const PlayerController &c) { return c.isCategoryManuallyLocked(section, QString::fromUtf8(id)); };
    };
    // The channel is looked up when the query runs; the table is built before any document has
    // been applied.
    const auto channel = [](const char *id) {
        return [=](const PlayerController &c) { return c.isChannelRestricted(*channelOf(c, id)); };
    };
    // Three patterns help to read the table. A manual lock depends on the key alone, so it is 1 in
    // all columns. "Locked" needs active control but ignores unlocking, so column 4 stays 1.
    // "Restricted" also needs a locked session, so column 4 turns to 0. Whatever rests on an adult
    // name alone drops to 0 in the last column, where adult blocking is off.
    const Case cases[] = {
        {"active", [](const PlayerController &c) { return c.isParentalControlActive(); }, {0, 0, 0, 1, 1, 1}},
        {"manual lock, whatever the state", manual(ContentSection::liveTv, "Kids"), {1, 1, 1, 1, 1, 1}},
        {"the guide shares live keys", manual(ContentSection::tvGuide, "Kids"), {1, 1, 1, 1, 1, 1}},
        {"a live key does not lock movies", manual(ContentSection::movies, "Kids"), {0, 0, 0, 0, 0, 0}},
        {"a stored built-in key has no effect", manual(ContentSection::liveTv, "__all__"), {0, 0, 0, 0, 0, 0}},
        {"locked by id", lockedById(ContentSection::liveTv, "Kids"), {0, 0, 0, 1, 1, 1}},
        {"locked by id in the guide", lockedById(ContentSection::tvGuide, "Kids"), {0, 0, 0, 1, 1, 1}},
        {"the document's name counts, not the id", lockedById(ContentSection::liveTv, "g7"), {0, 0, 0, 1, 1, 0}},
        {"the guide looks the name up in live TV", lockedById(ContentSection::tvGuide, "g7"), {0, 0, 0, 1, 1, 0}},
        {"an adult id naming a category", lockedById(ContentSection::liveTv, "Adult 18+"), {0, 0, 0, 1, 1, 0}},
        {"without such a category the id is the name", lockedById(ContentSection::movies, "XXX"), {0, 0, 0, 1, 1, 0}},
        {"an innocent category", lockedById(ContentSection::liveTv, "News"), {0, 0, 0, 0, 0, 0}},
        {"a built-in id", lockedById(ContentSection::liveTv, "__all__"), {0, 0, 0, 0, 0, 0}},
        {"category object by name",
         [](const PlayerController &c) { return c.isCategoryLocked(ContentSection::liveTv, *category("g7", "XXX")); },
         {0, 0, 0, 1, 1, 0}},
        {"a virtual category, even with its key stored",
         [](const PlayerController &c) {
             // The name is adult and "liveTv:__all__" is among the stored keys, yet being virtual
             // outweighs both.
             return c.isCategoryLocked(ContentSection::liveTv, *category("__all__", "XXX All", true));
         },
         {0, 0, 0, 0, 0, 0}},
        {"category access needs the PIN",
         [](const PlayerController &c) {
             // Compare with "locked by id" above: in the unlocked state the category still counts
             // as locked, but access to it is free.
             return c.isCategoryAccessRestricted(ContentSection::liveTv, *category("Kids", "Kids"));
         },
         {0, 0, 0, 1, 0, 1}},
        {"channel in a locked group", channel("c_kids"), {0, 0, 0, 1, 0, 1}},
        {"channel with an adult name in an innocent group", channel("c_night"), {0, 0, 0, 1, 0, 0}},
        {"channel in an adult group", channel("c_adult"), {0, 0, 0, 1, 0, 0}},
        {"innocent channel", channel("c_news"), {0, 0, 0, 0, 0, 0}},
        {"movie in a locked category",
         [](const PlayerController &c) { return c.isMovieRestricted(**c.playlist()->moviesById().find("m_horror")); },
         {0, 0, 0, 1, 0, 1}},
        {"innocent movie",
         [](const PlayerController &c) { return c.isMovieRestricted(**c.playlist()->moviesById().find("m_plain")); },
         {0, 0, 0, 0, 0, 0}},
        {"series in a locked category",
         [](const PlayerController &c) { return c.isSeriesRestricted(**c.playlist()->seriesById().find("s_drama")); },
         {0, 0, 0, 1, 0, 1}},
    };

    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(lockDocument(), false);
    // Set directly because toggleCategoryLock refuses built-in categories, so "liveTv:__all__"
    // could not be stored through it. There is one key per section under test, and "series:Drama"
    // must not affect the movies of the same name.
    controller.m_lockedCategoryKeys = {"liveTv:Kids", "movies:Horror", "series:Drama", "liveTv:__all__"};
    // One controller goes through all states with document and locks unchanged. No recompute is
    // needed, since the queries answer from the current state and not from the filtered lists.
    for (std::size_t s = 0; s < states.size(); ++s) {
        arrangeParental(controller, states[s]);
        for (const Case &c : cases) {
            // Names the row and the column, as a bare mismatch of two booleans would not tell
            // which of the many combinations failed.
            SCOPED_TRACE(std::string(c.name) + ", state " + std::to_string(s));
            // For example "channel in an adult group" in state 3, active and locked, expects 1; in
            // state 4 the session is unlocked and it expects 0.
            EXPECT_EQ(c.query(controller), c.expected[s] == 1);
        }
    }
}

// The global search filters with a snapshot on a worker; the lists filter with the controller. Over generated
// documents, locks and parental states, both must hide exactly the same items.
TEST(PlayerControllerParental, ItsSnapshotHidesExactlyWhatItHides) {
    // Besides plain and adult names the list holds awkward ones: built-in ids, "a:b" with the
    // separator of the lock keys inside, an empty name, and "Essex", which has "sex" within a
    // word.
    const QStringList categories = {"Kids",    "News",       "Adult", "XXX Live", "Sport", "18+ Zone",
                                    "__all__", "__recent__", "a:b",   "",         "Essex", "Horror"};
    const QStringList names = {"Cartoons",    "Late XXX",    "Porn Hub", "Evening News",
                               "Adults Only", "Sussex Life", "Match"};
    const QStringList sections = {"liveTv", "movies", "series", "tvGuide"};
    const QString otherVerifier = ParentalPin::hash(u"9999");
    // The verifier of 1234 is listed twice, so half of the draws, three of six, give a stored PIN
    // that counts. The rest are empty, plain digits, or text shaped like a verifier that must
    // still count as none.
    const QStringList storedPins = {verifierOf1234(), verifierOf1234(),           otherVerifier, "",
                                    "1234",           "pbkdf2-sha256$1$AA==$AA=="};
    // A fixed seed, so that a failing round comes up again when the same test program is run once
    // more.
    std::mt19937 random(20240611);
    // The list must not be empty, since its size is the divisor.
    const auto pick = [&random](const QStringList &from) {
        return from[static_cast<qsizetype>(random() % static_cast<uint32_t>(from.size()))];
    };

    int restricted = 0;
    int allowed = 0;
    // Each round has 36 items, twelve of each kind, so the whole run compares 3600 of them.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        DocumentBuilder builder;
        for (int i = 0; i < 12; ++i) {
            builder.channel(QStringLiteral("c%1").arg(i), pick(categories), pick(names));
            builder.movie(QStringLiteral("m%1").arg(i), pick(categories), pick(names));
            builder.series(QStringLiteral("s%1").arg(i), pick(categories), pick(names));
        }
        // Keys are drawn freely and can therefore be ones that toggling would not store: built-in
        // categories, or a "tvGuide:" prefix where the controller itself writes "liveTv:". Both
        // sides have to treat these alike too.
        IdSet locks;
        for (int i = 0; i < 5; ++i)
            locks.insert(pick(sections) + u':' + pick(categories));
        // Something can be hidden only if control is on (7 of 8), the PIN counts (3 of 6) and the
        // session is locked (3 of 4). That is 21 of 64, or about a third of the rounds.
        ParentalArrangement state{.enabled = random() % 8 != 0,
                                  .storedPin = pick(storedPins),
                                  .blockAdult = random() % 2 == 0,
                                  .unlocked = random() % 4 == 0};

        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(builder.build(), false);
        // The locks are in place before the items are queried; no list is read here, so no
        // recompute follows.
        controller.m_lockedCategoryKeys = locks;
        arrangeParental(controller, state);

        // What the test knows of the state, not what the controller reports.
        const bool verifierStored = state.storedPin == verifierOf1234() || state.storedPin == otherVerifier;
        // Built from the drawn values alone. If it were taken from the controller, a wrong idea of
        // "active" would appear on both sides and go unnoticed.
        const ParentalRestrictionSnapshot expected(ParentalRestrictionSnapshot::Fields{
            .parentalControlActive = state.enabled && verifierStored,
            .sessionUnlocked = state.unlocked,
            .blockAdultCategories = state.blockAdult,
            .lockedCategoryKeys = locks,
        });
        const ParentalRestrictionSnapshot taken = controller.parentalRestrictionSnapshot();
        // Compares the two snapshots as a whole, before the items are compared one by one.
        EXPECT_TRUE(taken.hidesSameAs(expected));

        const PlaylistDocument &document = *controller.playlist();
        for (const ChannelPtr &item : document.channels()) {
            // The controller's answer is held against both snapshots. A mismatch with only "taken"
            // points to how the controller fills its snapshot, one with both to the rules
            // themselves.
            const bool hidden = controller.isChannelRestricted(*item);
            EXPECT_EQ(hidden, expected.isChannelRestricted(*item)) << item->id().toStdString();
            EXPECT_EQ(hidden, taken.isChannelRestricted(*item)) << item->id().toStdString();
            (hidden ? restricted : allowed) += 1;
        }
        for (const VodItemPtr &item : document.movies()) {
            const bool hidden = controller.isMovieRestricted(*item);
            EXPECT_EQ(hidden, expected.isMovieRestricted(*item)) << item->id().toStdString();
            EXPECT_EQ(hidden, taken.isMovieRestricted(*item)) << item->id().toStdString();
            (hidden ? restricted : allowed) += 1;
        }
        for (const SeriesItemPtr &item : document.series()) {
            const bool hidden = controller.isSeriesRestricted(*item);
            EXPECT_EQ(hidden, expected.isSeriesRestricted(*item)) << item->id().toStdString();
            EXPECT_EQ(hidden, taken.isSeriesRestricted(*item)) << item->id().toStdString();
            (hidden ? restricted : allowed) += 1;
        }
        for (const ContentSection section :
             {ContentSection::liveTv, ContentSection::movies, ContentSection::series, ContentSection::tvGuide}) {
            // Manual locks do not depend on the parental state, so they are compared in all
            // rounds: four sections with twelve ids make 48 pairs each time.
            for (const QString &id : categories) {
                EXPECT_EQ(controller.isCategoryManuallyLocked(section, id),
                          expected.isCategoryManuallyLocked(section, id))
                    << enumName(section).toStdString() << " " << id.toStdString();
            }
        }
    }
    // The generator must reach both answers often, or the comparison above proves little.
    EXPECT_GT(restricted, 200);
    // The two counters add up to 3600, so each side has to exceed about one item in eighteen.
    EXPECT_GT(allowed, 200);
}

// ---------------------------------------------------------------- the filtered lists

TEST(PlayerControllerParental, AnAdultNamedChannelInAnInnocentGroupIsHiddenEverywhereButItsGroupShowsUnlocked) {
    ControllerRig rig;
    SourceUserActivity::Fields activity;
    // The activity is filed under the source id of the default session, whose favorites and recent
    // channels the lists below show.
    activity.sourceId = PlayerController::defaultSessionSourceId();
    activity.favoriteChannelIds = {"c_night", "c_news"};
    activity.recentChannelIds = {"c_night", "c_news"};
    // The favorites and recent channels have to be handed over at construction, so the activity is
    // completed first and then moved in.
    PlayerControllerPeer &controller = rig.buildWithStartUpActivity(SourceUserActivity(std::move(activity)));
    arrangeParental(controller, {});
    controller.applyPlaylistDocument(lockDocument(), false);

    // The three built-in lists gather channels across groups, while "News" is the channel's own
    // group. The title has to be checked in each of them, not only where a category is locked.
    for (const char *categoryId : {"__all__", "__favorites__", "__recent__", "News"}) {
        SCOPED_TRACE(categoryId);
        controller.selectCategory(QString::fromUtf8(categoryId));
        EXPECT_FALSE(idsOf(*controller.filteredChannels()).contains("c_night"));
        // Without this an empty list would pass the check above.
        EXPECT_TRUE(idsOf(*controller.filteredChannels()).contains("c_news"));
    }
    // Guards the loop below: if "News" were missing from the categories, its check would never
    // run.
    bool newsListed = false;
    for (const PlaylistCategoryPtr &entry : *controller.liveCategories()) {
        if (entry->id() != u"News") continue;
        newsListed = true;
        // One adult title restricts that channel, not the group it is in.
        EXPECT_FALSE(controller.isCategoryLocked(ContentSection::liveTv, *entry));
    }
    EXPECT_TRUE(newsListed);
}

TEST(PlayerControllerParental, ALockInLiveTvHidesTheGuideCategoryAndTheOtherWayRound) {
    struct Case {
        const char *name;
        ContentSection lockedIn;
    };
    for (const Case &c :
         {Case{"locked in live TV", ContentSection::liveTv}, Case{"locked in the guide", ContentSection::tvGuide}}) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(lockDocument(), false);
        // Toggled before control is switched on; in an active, locked session the call would be
        // refused.
        ASSERT_TRUE(runTask(controller.toggleCategoryLock(c.lockedIn, "News")));
        arrangeParental(controller, {});
        // Both sections have the category selected, so each list has to come out empty because of
        // the lock and not because something else is selected.
        controller.m_selectedLiveCategoryId = "News";
        controller.m_selectedTvGuideCategoryId = "News";
        controller._recomputeAllSections();
        // Both lists are empty whichever section was locked, as either way the key is
        // "liveTv:News".
        EXPECT_TRUE(controller.filteredChannels()->empty());
        EXPECT_TRUE(controller.filteredTvGuideChannels()->empty());

        controller.m_isParentalSessionUnlocked = true;
        controller._recomputeAllSections();
        // Unlocking lifts the category lock and the adult title of "c_night" together.
        EXPECT_EQ(idsOf(*controller.filteredTvGuideChannels()), QStringList({"c_news", "c_night"}));
    }
}

// ---------------------------------------------------------------- locking the session again

PlaylistDocumentPtr sessionDocument() {
    // "Horror" is meant to be locked by key, and "XXX Films" is locked by its name. "Drama" stays
    // open although it holds "XXX Movie", whose title alone is restricted.
    return DocumentBuilder()
        .channel("c1", "Kids")
        .channel("c2", "News")
        .movie("m_horror", "Horror", "It")
        .movie("m_xxx", "Drama", "XXX Movie")
        .movie("m_plain", "Drama", "Plain")
        .movie("m_films", "XXX Films", "Night")
        .series("s1", "Thriller", "Dark")
        .series("s2", "Comedy", "Office")
        .build();
}

TEST(PlayerControllerParental, LockingTheSessionLeavesLockedMovieCategoriesAndClosesOnlyTheirRestrictedDetails) {
    struct Case {
        const char *name;
        const char *selectedCategory;
        const char *openMovie;
        const char *expectedCategory;
        bool detailsStay;
    };
    // The details close only if the selected category is left and the open movie is itself
    // restricted. In the second case "Horror" is left, but "m_plain" belongs to "Drama" and stays
    // open. In the third the movie is restricted, but "Drama" is not locked, so nothing moves.
    const Case cases[] = {
        {"a locked category with restricted details open", "Horror", "m_horror", "__all__", false},
        {"a locked category with an allowed movie open", "Horror", "m_plain", "__all__", true},
        {"an open category keeps restricted details", "Drama", "m_xxx", "Drama", true},
        {"a category locked by its adult name", "XXX Films", "m_films", "__all__", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(sessionDocument(), false);
        controller.m_lockedCategoryKeys = {"movies:Horror"};
        // Locking does something only from an unlocked session, so each case starts with one.
        arrangeParental(controller, {.unlocked = true});
        // Set directly, so no selection method runs and the starting point is exactly the one in
        // the table.
        controller.m_selectedMovieCategoryId = QString::fromUtf8(c.selectedCategory);
        controller.m_selectedMovie = *controller.playlist()->moviesById().find(QString::fromUtf8(c.openMovie));
        // Cleared after the arranging, so that the count below belongs to the lock.
        controller.seams.clearCalls();
        const int before = rig.notifications();

        controller.lockParentalSession();
        EXPECT_FALSE(controller.isParentalSessionUnlocked());
        EXPECT_EQ(controller.selectedMovieCategoryId(), QString::fromUtf8(c.expectedCategory));
        EXPECT_EQ(controller.selectedMovie() != nullptr, c.detailsStay);
        EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 1);
        // Leaving the category, closing the details and locking are announced together, once.
        EXPECT_EQ(rig.notifications(), before + 1);
    }
}

TEST(PlayerControllerParental, LockingTheSessionMovesLiveGuideAndSeriesOffLockedCategories) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(sessionDocument(), false);
    controller.m_lockedCategoryKeys = {"liveTv:Kids", "series:Thriller"};
    arrangeParental(controller, {});
    controller.seams.clearCalls();
    const int before = rig.notifications();

    // Not unlocked: nothing happens.
    controller.m_selectedLiveCategoryId = "Kids";
    // "Kids" is selected and locked, yet the selection stays: in a session that is already locked
    // the call ends before it looks at the selections.
    controller.lockParentalSession();
    EXPECT_EQ(controller.selectedLiveCategoryId(), u"Kids");
    EXPECT_EQ(rig.notifications(), before);
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 0);

    // The live selection is still "Kids" from above, so now all three sections stand on a locked
    // category. The guide is covered by the live TV key, as there is no key of its own.
    controller.m_isParentalSessionUnlocked = true;
    controller.m_selectedTvGuideCategoryId = "Kids";
    controller.m_selectedSeriesCategoryId = "Thriller";
    controller.m_selectedSeries = *controller.playlist()->seriesById().find("s1");
    controller.lockParentalSession();
    EXPECT_EQ(controller.selectedLiveCategoryId(), u"__all__");
    EXPECT_EQ(controller.selectedTvGuideCategoryId(), u"__all__");
    EXPECT_EQ(controller.selectedSeriesCategoryId(), u"__all__");
    // "s1" belongs to the locked "Thriller" and closes along with it.
    EXPECT_EQ(controller.selectedSeries(), nullptr);

    // Unlocked again for the opposite case, because the previous call locked the session. "News"
    // and "Comedy" are not locked, so the selections and the open series have to survive.
    controller.m_isParentalSessionUnlocked = true;
    controller.m_selectedTvGuideCategoryId = "News";
    controller.m_selectedSeriesCategoryId = "Comedy";
    controller.m_selectedSeries = *controller.playlist()->seriesById().find("s2");
    controller.lockParentalSession();
    EXPECT_EQ(controller.selectedTvGuideCategoryId(), u"News");
    EXPECT_EQ(controller.selectedSeriesCategoryId(), u"Comedy");
    EXPECT_NE(controller.selectedSeries(), nullptr);
}

// ---------------------------------------------------------------- category locks

QString storedActivityText(const ControllerRig &rig) {
    // Gives an empty text if nothing was stored. A stored value that is not text makes std::get
    // throw, which fails the test.
    const auto value = rig.store->value(preference_keys::userActivityBySource);
    return value ? std::get<QString>(*value) : QString();
}

TEST(PlayerControllerParental, BuiltInCategoriesCannotBeLocked) {
    for (const char *id : {"__all__", "__favorites__", "__recent__"}) {
        SCOPED_TRACE(id);
        // A new rig for each id allows the checks below to ask for no writes, calls or
        // notifications at all instead of comparing with earlier counts.
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        EXPECT_FALSE(runTask(controller.toggleCategoryLock(ContentSection::liveTv, QString::fromUtf8(id))));
        EXPECT_TRUE(controller.lockedCategoryKeys().empty());
        EXPECT_TRUE(rig.store->writes().isEmpty());
        EXPECT_TRUE(rig.vault->script.calls().isEmpty());
        EXPECT_EQ(rig.notifications(), 0);
    }
}

TEST(PlayerControllerParental, LocksToggleWhileParentalControlIsOffAndTakeEffectOnceItIsOn) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(lockDocument(), false);
    // Applying the document may have left seam calls behind; the count of 2 below is for the two
    // toggles only.
    controller.seams.clearCalls();
    const int before = rig.notifications();

    EXPECT_TRUE(runTask(controller.toggleCategoryLock(ContentSection::movies, "Horror")));
    // A guide lock is stored under live TV, and the colon in the category id is kept, which gives
    // "liveTv:a:b". The document has no such category, and the lock is accepted all the same.
    EXPECT_TRUE(runTask(controller.toggleCategoryLock(ContentSection::tvGuide, "a:b")));
    EXPECT_EQ(controller.lockedCategoryKeys().keys(), (std::vector<QString>{"movies:Horror", "liveTv:a:b"}));
    // Each toggle notifies and recomputes once, although with control off nothing is hidden yet.
    EXPECT_EQ(rig.notifications(), before + 2);
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 2);
    // The stored activity is an object by source id, and within it the keys form an array in the
    // order they were added.
    const json::Json stored = json::parse(QStringView(storedActivityText(rig))).value;
    EXPECT_EQ(stored["src_default_session"]["lockedCategoryKeys"],
              json::parse(u"[\"movies:Horror\",\"liveTv:a:b\"]").value);
    // The lock is recorded but restricts nothing while control is off.
    EXPECT_FALSE(controller.isMovieRestricted(**controller.playlist()->moviesById().find("m_horror")));

    arrangeParental(controller, {});
    // The lock itself was not touched again; switching control on is enough to give it effect.
    EXPECT_TRUE(controller.isMovieRestricted(**controller.playlist()->moviesById().find("m_horror")));

    // Toggled again (unlocked), the key goes and the rest keep their order.
    controller.m_isParentalSessionUnlocked = true;
    EXPECT_TRUE(runTask(controller.toggleCategoryLock(ContentSection::movies, "Horror")));
    EXPECT_EQ(controller.lockedCategoryKeys().keys(), std::vector<QString>{"liveTv:a:b"});
    // Locked again before the last check, since in an unlocked session the movie would be allowed
    // even with its key still there.
    controller.m_isParentalSessionUnlocked = false;
    EXPECT_FALSE(controller.isMovieRestricted(**controller.playlist()->moviesById().find("m_horror")));
}

TEST(PlayerControllerParental, WhileLockedNoCategoryLockChangesEitherWayUntilThePinIsEntered) {
    struct Case {
        const char *name;
        ContentSection section;
        const char *id;
        // The complete keys expected after the toggle, in order: a new one goes to the end, and
        // lifting the only one leaves none.
        std::vector<QString> afterUnlocking;
    };
    // The last case names the guide but lifts "liveTv:Kids", because both sections share that key.
    const Case cases[] = {
        {"adding a lock", ContentSection::movies, "Drama", {"liveTv:Kids", "movies:Drama"}},
        {"lifting a lock", ContentSection::liveTv, "Kids", {}},
        {"lifting it through the guide", ContentSection::tvGuide, "Kids", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(lockDocument(), false);
        controller.m_lockedCategoryKeys = {"liveTv:Kids"};
        arrangeParental(controller, {});
        const int before = rig.notifications();

        // Adding is refused just like lifting. Until the PIN is entered, the set of locks is
        // frozen in both directions.
        EXPECT_FALSE(runTask(controller.toggleCategoryLock(c.section, QString::fromUtf8(c.id))));
        EXPECT_EQ(controller.lockedCategoryKeys().keys(), std::vector<QString>{"liveTv:Kids"});
        // Nothing may reach the store either, or the change could come back with the next start.
        EXPECT_TRUE(rig.store->writes().isEmpty());
        EXPECT_EQ(rig.notifications(), before);

        ASSERT_TRUE(controller.verifyAndUnlockParentalSession(u"1234"));
        EXPECT_TRUE(runTask(controller.toggleCategoryLock(c.section, QString::fromUtf8(c.id))));
        EXPECT_EQ(controller.lockedCategoryKeys().keys(), c.afterUnlocking);
        // Once unlocked, the same toggle is also written to the store and does not stay in memory
        // only.
        EXPECT_TRUE(rig.store->writes().contains(preference_keys::userActivityBySource));
    }
}

} // namespace
} // namespace nimbral
