/*
 * Drives the search dialog's view model from key presses and typed text to rows, selection, status
 * texts and callbacks. A ControllerRig supplies the controller and timers fired by hand, so the
 * debounce needs no real waiting. Jobs run inline by default, which makes results available when a
 * call returns; tests about late answers pass a HeldWorker instead. Controller changes are handled
 * through the event loop, so a test sets state, lets the controller announce it, calls settle()
 * and then looks at the model.
 */
#include "presentation/dialogs/search/global_search_view_model.h"

#include "presentation/widgets/artwork/artwork_image_source.h"
#include "search_test_catalogue.h"
#include "search_test_workers.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace nimbral {
namespace {

using testing::catalogue;
using testing::ControllerRig;
using testing::HeldWorker;
using testing::movieItem;
using testing::searchChannel;
using testing::seriesItem;

// Gives ids c0 to c<count - 1> but one shared name, so a query matches all of these channels or
// none, and a channel added by the test can stand out.
ChannelList numberedChannels(int count, const QString &name) {
    ChannelList channels;
    for (int n = 0; n < count; ++n)
        channels.push_back(searchChannel(u"c"_qs + QString::number(n), name));
    return channels;
}

// A small catalogue of each kind: "mat" matches two channels, two movies and one series.
PlaylistDocumentPtr smallDocument(const QString &hostLabel = {}) {
    // Seven items in all, 3 + 2 + 2, which is the number of rows the browse lists show. Each call
    // makes a new document object, so applying it again counts as a new document.
    const PlaylistDocumentPtr document =
        catalogue({searchChannel(u"c0"_qs, u"Matrix TV"_qs), searchChannel(u"c1"_qs, u"Mat Sport"_qs),
                   searchChannel(u"c2"_qs, u"News"_qs)},
                  {movieItem(u"m0"_qs, u"Matilda"_qs), movieItem(u"m1"_qs, u"The Matrix"_qs)},
                  {seriesItem(u"s0"_qs, u"Mattress Kings"_qs), seriesItem(u"s1"_qs, u"Lost"_qs)});
    return std::make_shared<const PlaylistDocument>(document->copyWith(u"Home IPTV"_qs, hostLabel));
}

class GlobalSearchViewModelTest : public ::testing::Test {
protected:
    // The controller must exist before makeViewModel(), which dereferences the pointer.
    void SetUp() override { controller = &rig.build(); }

    void TearDown() override {
        // The view model goes first, while the controller and timers it was given are still alive;
        // then tasks it left running get time to finish.
        vm.reset();
        EXPECT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    }

    // A second call in one test would destroy the earlier view model and leave references to it
    // dangling. Chunks run one after another, so the order of work does not depend on threads.
    GlobalSearchViewModel &makeViewModel(GlobalSearchRunner::Worker worker = testing::runJobInline) {
        // The callbacks only note what was called. They go through record(), which reads vm, so
        // they may run only after the assignment below.
        GlobalSearchCallbacks callbacks{
            .onPlayChannel = [this](ChannelPtr item) { record(u"playChannel:"_qs + item->id()); },
            .onOpenMovie = [this](VodItemPtr item) { record(u"openMovie:"_qs + item->id()); },
            .onPlayMovie = [this](VodItemPtr item) { record(u"playMovie:"_qs + item->id()); },
            .onOpenSeries = [this](SeriesItemPtr item) { record(u"openSeries:"_qs + item->id()); },
        };
        vm = std::make_unique<GlobalSearchViewModel>(*controller, *rig.timers, std::move(callbacks), std::move(worker),
                                                     sequentialChunkRunner());
        return *vm;
    }

    // What the callbacks received, each with whether the dialog was still open at that moment.
    void record(const QString &call) { calls << call + (vm->isOpen() ? u" (open)"_qs : u""_qs); }

    // Reads the rows through the model's role interface. A key is the kind and the item id, such
    // as "movie_m0", so comparing the list checks order and kind together.
    QStringList rows() const {
        QStringList keys;
        for (int row = 0; row < vm->results()->rowCount(); ++row)
            keys << vm->results()->data(vm->results()->index(row), SearchResultsModel::KeyRole).toString();
        return keys;
    }

    bool debouncing() const { return rig.timers->isActive(GlobalSearchViewModel::debounceTimerName()); }

    // Lets the posted handling of the controller's notifications run.
    static void settle() { QCoreApplication::processEvents(); }

    // Declared before vm and so destroyed after it, since the view model holds on to the rig's
    // timers and controller.
    ControllerRig rig;
    // Not owned by the fixture; SetUp points it at the rig's controller. The tests set its state
    // fields directly, which notifies nobody until changed() is emitted.
    testing::PlayerControllerPeer *controller = nullptr;
    std::unique_ptr<GlobalSearchViewModel> vm;
    QStringList calls;
};

TEST_F(GlobalSearchViewModelTest, ArrowsWrapAroundEnterActivatesAndAnEmptyListConsumesOnlyTheArrows) {
    controller->applyPlaylistDocument(smallDocument(), false);
    GlobalSearchViewModel &model = makeViewModel();
    model.open();
    model.setQuery(u"mat"_qs);
    ASSERT_EQ(rows().size(), 5);
    // Created after the query has settled, so it counts just the selection changes made by keys.
    QSignalSpy selections(&model, &GlobalSearchViewModel::selectedIndexChanged);

    struct Step {
        int key;
        bool consumed;
        int selected;
    };
    // With five rows, Up from 0 wraps to 4, Down from 4 wraps to 0, and Down again gives 1. Tab,
    // Left and Space are not consumed and leave the selection at 1.
    const Step steps[] = {
        {Qt::Key_Up, true, 4},   // first to last
        {Qt::Key_Down, true, 0}, // last to first
        {Qt::Key_Down, true, 1}, {Qt::Key_Tab, false, 1}, {Qt::Key_Left, false, 1}, {Qt::Key_Space, false, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(model.handleKey(step.key), step.consumed);
        EXPECT_EQ(model.selectedIndex(), step.selected);
    }
    // Three moves, three signals: a key that is not consumed must not announce a change.
    EXPECT_EQ(selections.count(), 3);

    // An empty list still swallows the arrows, but Enter has nothing to activate and is passed on,
    // with the dialog left open.
    model.setQuery(u"zzz"_qs);
    ASSERT_TRUE(rows().isEmpty());
    EXPECT_TRUE(model.handleKey(Qt::Key_Down));
    EXPECT_TRUE(model.handleKey(Qt::Key_Up));
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_FALSE(model.handleKey(Qt::Key_Return));
    EXPECT_FALSE(model.handleKey(Qt::Key_Enter));
    EXPECT_TRUE(model.isOpen());
    EXPECT_TRUE(calls.isEmpty());

    // The new results start at row 0, so one Down selects row 1, the first movie.
    model.setQuery(u"mat"_qs);
    model.handleKey(Qt::Key_Down);
    EXPECT_EQ(rows()[1], u"movie_m0");
    EXPECT_TRUE(model.handleKey(Qt::Key_Enter)); // the keypad's
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(calls, QStringList{u"openMovie:m0"_qs});
}

TEST_F(GlobalSearchViewModelTest, ActivationClosesFirstThenHandsTheItemToItsKindsCallback) {
    controller->applyPlaylistDocument(smallDocument(), false);
    GlobalSearchViewModel &model = makeViewModel();
    struct Case {
        int row;
        bool playButton;
        const char16_t *call;
    };
    // "mat" on the "All" tab: live c0, movie m0, series s0, live c1, movie m1.
    const Case cases[] = {
        {0, false, u"playChannel:c0"}, {1, false, u"openMovie:m0"}, {1, true, u"playMovie:m0"},
        {2, false, u"openSeries:s0"},  {4, true, u"playMovie:m1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.call).toStdString());
        calls.clear();
        // Each activation closes the dialog, so it has to be opened and searched again for the
        // next case.
        model.open();
        model.setQuery(u"mat"_qs);
        c.playButton ? model.playMovieAt(c.row) : model.activateRow(c.row);
        // record() adds " (open)" when the dialog is still open during the call. The expected text
        // has no such suffix, so this also proves that closing comes before the callback.
        EXPECT_EQ(calls, QStringList{QString::fromUtf16(c.call)});
        EXPECT_FALSE(model.isOpen());
    }

    // A play button only exists on movie rows; anything else leaves the dialog open.
    calls.clear();
    model.open();
    model.setQuery(u"mat"_qs);
    // Row 0 is a live channel, so there is no movie to play.
    model.playMovieAt(0);
    // One past the end: the rows run from 0 to 4.
    model.activateRow(5);
    EXPECT_TRUE(model.isOpen());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(GlobalSearchViewModelTest, OnlyQueriesOverMoreThanFiveThousandItemsWaitEightyMilliseconds) {
    GlobalSearchViewModel &model = makeViewModel();
    // The threshold itself does not wait: 5000 items are searched at once, 5001 are debounced.
    for (const int channels : {5000, 5001}) {
        SCOPED_TRACE(channels);
        const bool waits = channels > 5000;
        // One fewer, because the Sport channel added next brings the total to exactly the count
        // under test.
        ChannelList list = numberedChannels(channels - 1, u"News"_qs);
        list.push_back(searchChannel(u"sport"_qs, u"Sport"_qs));
        controller->applyPlaylistDocument(catalogue(std::move(list)), false);
        // In the second pass the dialog is still open from the first; closing it makes both passes
        // start from a fresh opening.
        model.close();
        model.open();
        // The browse list shows 20 rows however many channels there are, so it cannot be mistaken
        // for the single match that follows.
        ASSERT_EQ(rows().size(), 20);

        model.setQuery(u"spo"_qs);
        EXPECT_EQ(debouncing(), waits);
        if (waits) {
            EXPECT_EQ(rig.timers->interval(GlobalSearchViewModel::debounceTimerName()), std::chrono::milliseconds(80));
            EXPECT_EQ(rows().size(), 20); // still the browse lists
            model.setQuery(u"spor"_qs);   // a new keystroke starts the wait again
            // Fires the pending timer by hand; the search then runs inline, so the rows are ready
            // for the check below.
            EXPECT_TRUE(rig.timers->fire(GlobalSearchViewModel::debounceTimerName()));
        }
        EXPECT_EQ(rows(), QStringList{u"live_sport"_qs});

        // Clearing never waits, whether by deleting the text or by the clear button.
        model.setQuery(u""_qs);
        EXPECT_FALSE(debouncing());
        EXPECT_EQ(rows().size(), 20);
        // In the larger catalogue this starts a wait that clearQuery() must cancel; in the smaller
        // one it leaves results that must give way to the browse lists.
        model.setQuery(u"spo"_qs);
        model.clearQuery();
        EXPECT_FALSE(debouncing());
        EXPECT_EQ(rows().size(), 20);
        EXPECT_EQ(model.queryText(), u"");
    }
}

TEST_F(GlobalSearchViewModelTest, AnAnswerOlderThanTheLatestKeystrokeIsDropped) {
    controller->applyPlaylistDocument(smallDocument(), false);
    HeldWorker held;
    GlobalSearchViewModel &model = makeViewModel(held.worker());
    model.open();
    // Gets the index out of the way, so a later query queues its scan immediately and the newest
    // job belongs to the latest keystroke.
    held.releaseAll(); // the index and the browse lists
    ASSERT_EQ(rows().size(), 7);

    model.setQuery(u"ma"_qs);
    // Jobs are numbered from 0, so the count less one is the job just queued.
    const std::size_t first = held.jobCount() - 1;
    model.setQuery(u"mat"_qs);
    const std::size_t second = held.jobCount() - 1;
    ASSERT_NE(first, second);
    // The newer scan answers first; the older one is released afterwards and must change nothing.
    held.release(second);
    EXPECT_EQ(rows().size(), 5);
    held.release(first);
    EXPECT_EQ(rows().size(), 5); // not the six of "ma"

    // A keystroke still waiting for its debounce outdates the running request too.
    ChannelList channels = numberedChannels(5000, u"News"_qs);
    // Makes 5001 items, enough for the debounce. "ne" matches News and Nexus alike, "nex" only
    // Nexus, so the two answers cannot be confused.
    channels.push_back(searchChannel(u"x"_qs, u"Nexus"_qs));
    controller->applyPlaylistDocument(catalogue(std::move(channels)), false);
    // The new document is noticed through the event loop; without this the view model would not
    // have queued work for it yet.
    settle();
    held.releaseAll();
    model.setQuery(u"ne"_qs);
    // Ends the wait so that the scan for "ne" is really queued; the next keystroke then has a
    // running request to outdate.
    ASSERT_TRUE(rig.timers->fire(GlobalSearchViewModel::debounceTimerName()));
    const std::size_t running = held.jobCount() - 1;
    model.setQuery(u"nex"_qs);
    ASSERT_TRUE(debouncing());
    // The scan for "ne" finishes while "nex" is still waiting. If it were applied, the total would
    // jump from 0 to 5001.
    held.release(running);
    EXPECT_EQ(model.tabCounts().first(), u"0"); // the new document's answer for "mat" still shows
    ASSERT_TRUE(rig.timers->fire(GlobalSearchViewModel::debounceTimerName()));
    held.releaseAll();
    EXPECT_EQ(rows(), QStringList{u"live_x"_qs});
}

TEST_F(GlobalSearchViewModelTest, ATabShowsItsKindsListFromRowZeroWithoutRecomputing) {
    controller->applyPlaylistDocument(smallDocument(), false);
    HeldWorker held;
    GlobalSearchViewModel &model = makeViewModel(held.worker());
    model.open();
    model.setQuery(u"mat"_qs);
    // The scan for "mat" is queued only when the index job has finished, so this has to carry on
    // with jobs that turn up while it runs.
    held.releaseAll();
    // The baseline for the last check: switching tabs may not queue any job.
    const std::size_t jobs = held.jobCount();
    // Moves the selection off row 0, so the first tab switch has something to reset.
    model.handleKey(Qt::Key_Down);
    model.handleKey(Qt::Key_Down);
    ASSERT_EQ(model.selectedIndex(), 2);

    struct Case {
        GlobalSearchViewModel::Filter filter;
        QStringList rows;
    };
    const Case cases[] = {
        {GlobalSearchViewModel::Movies, {u"movie_m0"_qs, u"movie_m1"_qs}},
        {GlobalSearchViewModel::Series, {u"series_s0"_qs}},
        {GlobalSearchViewModel::LiveTv, {u"live_c0"_qs, u"live_c1"_qs}},
        {GlobalSearchViewModel::All, {u"live_c0"_qs, u"movie_m0"_qs, u"series_s0"_qs, u"live_c1"_qs, u"movie_m1"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        model.selectFilter(c.filter);
        EXPECT_EQ(model.filter(), c.filter);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(model.selectedIndex(), 0);
        // Up wraps to the last row, which gives the next tab switch a selection to reset, except
        // on the series tab, whose single row keeps it at 0.
        model.handleKey(Qt::Key_Up);
    }
    EXPECT_EQ(model.queryText(), u"mat");
    // The total comes first, then the kinds: 5 = 2 + 2 + 1. The counts stay the same whichever tab
    // is selected.
    EXPECT_EQ(model.tabCounts(), (QStringList{u"5"_qs, u"2"_qs, u"2"_qs, u"1"_qs}));
    EXPECT_EQ(held.jobCount(), jobs);
}

TEST_F(GlobalSearchViewModelTest, ANewDocumentIsSearchedAgainWhileABusyChangeOnlyUpdatesTheStatus) {
    controller->applyPlaylistDocument(smallDocument(), false);
    HeldWorker held;
    GlobalSearchViewModel &model = makeViewModel(held.worker());
    model.open();
    model.setQuery(u"mat"_qs);
    held.releaseAll();
    ASSERT_EQ(rows().size(), 5);
    // The cache must hold something here, or finding it empty after the refresh would prove
    // nothing.
    ASSERT_FALSE(model.prefixCache().isEmpty());
    const std::size_t jobs = held.jobCount();

    // Busy with the same document: the status row and the empty state change, nothing is recomputed.
    controller->m_isBackgroundRefreshing = true;
    // Setting the field alone tells nobody; the signal makes the view model look at the controller
    // again.
    emit controller->changed();
    settle();
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.busyStatus(), u"Syncing with server...");
    EXPECT_EQ(held.jobCount(), jobs);

    // The refresh brings a new document: the cache goes, the query runs against it, the dialog stays.
    controller->m_isBackgroundRefreshing = false;
    controller->applyPlaylistDocument(catalogue({searchChannel(u"n0"_qs, u"Matinee"_qs)}), false);
    settle();
    EXPECT_FALSE(model.busy());
    // The cache is dropped when the change is handled, before the new answer is in: the jobs are
    // still held here.
    EXPECT_TRUE(model.prefixCache().isEmpty());
    held.releaseAll();
    EXPECT_TRUE(model.isOpen());
    EXPECT_EQ(rows(), QStringList{u"live_n0"_qs});
    // The answer for the new document fills the cache again under the query that was kept.
    EXPECT_EQ(model.prefixCache().query, u"mat");
}

TEST_F(GlobalSearchViewModelTest, TheEmptyStateAndStatusRowSayWhatIsHappening) {
    controller->applyPlaylistDocument(smallDocument(), false);
    GlobalSearchViewModel &model = makeViewModel();
    model.open();
    // U+2068 and U+2069 isolate the server name, so its writing direction cannot reorder the text
    // around it in a right-to-left language.
    EXPECT_EQ(model.statusLine(), u"Active Server: \u2068Home IPTV\u2069"); // no host label
    EXPECT_EQ(model.emptyState(), GlobalSearchViewModel::Explore);

    model.setQuery(u"nothing like it"_qs);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.emptyText(), u"No matching channels, movies, or series found on active server");

    controller->m_isSyncingCatalogFromServer = true;
    emit controller->changed();
    settle();
    // Syncing takes precedence over the missing matches: the query still has no results, but they
    // may be on their way.
    EXPECT_EQ(model.emptyState(), GlobalSearchViewModel::Syncing);
    EXPECT_EQ(model.emptyText(), u"Syncing channels, movies, and series directly from active server...");

    controller->m_isSyncingCatalogFromServer = false;
    controller->applyPlaylistDocument(smallDocument(u" HTTP • tv.example "_qs), false);
    settle();
    // The label arrives with spaces around it and is shown trimmed. Name and label are isolated
    // separately, with the separator outside both.
    EXPECT_EQ(model.statusLine(), u"Active Server: \u2068Home IPTV\u2069 • \u2068HTTP • tv.example\u2069");
    // Once the sync has ended, the same query against the new document again finds nothing, so the
    // state goes back to NoMatches.
    EXPECT_EQ(model.emptyState(), GlobalSearchViewModel::NoMatches);

    model.clearQuery();
    EXPECT_EQ(model.emptyText(), u"Type a channel, movie, or series name to search active server");
}

// The language changes while the dialog is open with results, so the texts have to follow without
// a new search or a reopening.
TEST_F(GlobalSearchViewModelTest, ArabicShowsTheArabicWordingAndEveryOtherLanguageTheEnglish) {
    controller->applyPlaylistDocument(smallDocument(), false);
    GlobalSearchViewModel &model = makeViewModel();
    model.open();
    model.setQuery(u"mat"_qs);
    struct Case {
        const char *code;
        const char16_t *prefix;
        const char16_t *hint;
        const char16_t *badge;
    };
    // French stands for a language without wording of its own and gets the same English texts as
    // "en".
    const Case cases[] = {
        {"ar", u"الخادم النشط: ", u"ابحث مباشرة في الخادم النشط (البث المباشر، الأفلام، المسلسلات)...", u"مباشر"},
        {"fr", u"Active Server: ", u"Search directly across active server (Live TV, Movies, Series)...", u"LIVE"},
        {"en", u"Active Server: ", u"Search directly across active server (Live TV, Movies, Series)...", u"LIVE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        testing::runTask(controller->setUiLanguage(QString::fromLatin1(c.code)));
        // Only the start is compared, because the server name follows the prefix.
        EXPECT_TRUE(model.statusLine().startsWith(QString::fromUtf16(c.prefix)));
        EXPECT_EQ(model.texts().value(u"queryHint"_qs).toString(), QString::fromUtf16(c.hint));
        // Row 0 is the channel c0, so its badge is the one for live television.
        EXPECT_EQ(model.results()->data(model.results()->index(0), SearchResultsModel::BadgeRole).toString(),
                  QString::fromUtf16(c.badge));
    }

    // Busy in Arabic: a fixed text, never the controller's English message.
    testing::runTask(controller->setUiLanguage(u"ar"_qs));
    controller->m_isPlaylistLoading = true;
    emit controller->changed();
    settle();
    EXPECT_EQ(model.busyStatus(), u"جارٍ جلب الأقسام من الخادم...");
    // The syncing text is given although "mat" still has matching rows: it follows the
    // controller's state, not the number of rows.
    EXPECT_EQ(model.emptyText(), u"جارٍ مزامنة القنوات والأفلام والمسلسلات مباشرة من الخادم النشط...");
    controller->m_isPlaylistLoading = false;
}

TEST_F(GlobalSearchViewModelTest, RowsCarryTheirKeysTextsArtworkAndPlayButton) {
    // The logo URL is two spaces, which must count as no artwork and not become an image request.
    const auto channel = std::make_shared<const Channel>(Channel::Fields{.id = u"c7"_qs,
                                                                         .number = 7,
                                                                         .name = u"Mat Sport"_qs,
                                                                         .streamUrl = u"http://127.0.0.1/7"_qs,
                                                                         .group = u"Sports"_qs,
                                                                         .logoUrl = u"  "_qs});
    const auto movie = std::make_shared<const VodItem>(VodItem::Fields{
        .id = u"m1"_qs,
        .name = u"Matilda (1996)"_qs,
        .category = u"Family"_qs,
        .posterUrl = u"http://img.nimbral-benchmark.local/p.jpg"_qs,
    });
    const auto series = std::make_shared<const SeriesItem>(SeriesItem::Fields{
        .id = u"s1"_qs, .name = u"Matlock"_qs, .category = u"Crime"_qs, .posterUrl = u"http://img.test/s.jpg"_qs});
    controller->applyPlaylistDocument(catalogue({channel}, {movie}, {series}), false);
    GlobalSearchViewModel &model = makeViewModel();
    model.open();
    model.setQuery(u"mat"_qs);

    using R = SearchResultsModel;
    // The inner parameter shadows the lambda's own name; inside the body, role is the number of
    // the model role.
    const auto role = [&](int row, int role) { return model.results()->data(model.results()->index(row), role); };
    const QStringList keys = rows();
    // The checks below address rows 0, 1 and 2 as live, movie and series. All three names start
    // with "mat", so they share a tier and come in that order.
    ASSERT_EQ(keys, (QStringList{u"live_c7"_qs, u"movie_m1"_qs, u"series_s1"_qs}));
    struct Case {
        int role;
        QVariant live, movie, series;
    };
    // Each line lists one role for the three rows. "CH 7" comes from the channel number, and
    // "1996" from the movie's name, since no year field is set. The blank logo and the movie's
    // poster address give no artwork, while the series poster becomes an image source for size 64.
    const Case cases[] = {
        {R::ItemIdRole, u"c7"_qs, u"m1"_qs, u"s1"_qs},
        {R::TitleRole, u"Mat Sport"_qs, movie->displayTitle(), u"Matlock"_qs},
        {R::BadgeRole, u"LIVE"_qs, u"MOVIE"_qs, u"SERIES"_qs},
        {R::BadgeColorRole, QColor(0x22D3EE), QColor(0x38BDF8), QColor(0xA78BFA)},
        {R::SubtitleRole, u"Sports"_qs, u"Family"_qs, u"Crime"_qs},
        {R::PillRole, u"CH 7"_qs, u"1996"_qs, u""_qs}, // no year, no rating: no pill
        {R::ArtworkUrlRole, u""_qs, u""_qs, artworkImageSource(u"http://img.test/s.jpg"_qs, 64)},
        {R::MonogramRole, u"MS"_qs, movie->monogram(), series->monogram()},
        {R::HasPlayButtonRole, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(role(0, c.role), c.live);
        EXPECT_EQ(role(1, c.role), c.movie);
        EXPECT_EQ(role(2, c.role), c.series);
    }
}

TEST_F(GlobalSearchViewModelTest, ClosingStopsTheWaitTheRequestAndTheListener) {
    // 5001 channels, one above the limit, so that typing starts a wait that close() can stop.
    controller->applyPlaylistDocument(catalogue(numberedChannels(5001, u"News"_qs)), false);
    HeldWorker held;
    GlobalSearchViewModel &model = makeViewModel(held.worker());
    model.open();
    held.releaseAll();
    model.setQuery(u"new"_qs);
    ASSERT_TRUE(debouncing());
    // Closing while the timer is pending must stop it and reset the text, or the search would
    // start behind a closed dialog.
    model.close();
    EXPECT_FALSE(debouncing());
    EXPECT_EQ(model.queryText(), u"");

    // Nothing reaches a closed dialog: neither a running answer nor a new document.
    model.open();
    // The worker is held, so no answer is in yet and rows left from before would show up here.
    EXPECT_EQ(model.rowCount(), 0); // nothing of the earlier opening
    held.releaseAll();
    EXPECT_EQ(model.rowCount(), 20);
    model.setQuery(u"n"_qs);
    // Turns the wait into a queued scan, so that close() now has to deal with a running request
    // instead of a timer.
    ASSERT_TRUE(rig.timers->fire(GlobalSearchViewModel::debounceTimerName()));
    model.close();
    // Taken after closing: the held scan is already counted, so a higher number later would mean
    // that the closed dialog had started a search.
    const std::size_t jobs = held.jobCount();
    held.releaseAll();
    EXPECT_EQ(model.rowCount(), 20); // still the browse lists
    controller->applyPlaylistDocument(smallDocument(), false);
    settle();
    // Had the model still been listening, settle() would have delivered the new document and
    // queued jobs for it.
    EXPECT_EQ(held.jobCount(), jobs);
}

TEST_F(GlobalSearchViewModelTest, SyncServerStartsTheCatalogueCompletionAndStaysOpen) {
    controller->applyPlaylistDocument(smallDocument(), false);
    GlobalSearchViewModel &model = makeViewModel();
    model.open();
    // The work started here may go on after the call returns, so the test checks that the dialog
    // is open at once but waits for the journal entry.
    model.syncServer();
    EXPECT_TRUE(model.isOpen());
    // A document without Xtream credentials has no sections to complete: the source is refreshed instead.
    EXPECT_TRUE(testing::spinUntil([&] { return rig.journal().join(u'\n').contains(u"refreshCurrentSource"); }));
}

} // namespace
} // namespace nimbral
