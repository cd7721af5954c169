/*
 * Tests the requests that fill the guide's visible rows. A report of visible channels goes to
 * updateTvGuideVisibleChannels, which keeps at most three requests in flight, queues later rows in
 * order and cancels those that scrolled away. The rig holds the provider's answers until a test
 * releases them, so both the table of running requests and the queue can be inspected midway;
 * tokens copied from the table show what was cancelled. The remaining tests cover failures, guide
 * sources, the final save and what a change of section, source or document does to answers still
 * on their way.
 */
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "support/controller/guide_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::guideChannel;
using testing::guideCredentials;
using testing::GuideSource;
using testing::PlayerControllerPeer;
using testing::programsFrom;
using testing::savedSource;
using testing::spinUntil;
using testing::xmltvFeed;

// Zero padding to two digits, 7 becoming "r07", makes text order equal to number order.
QString rowId(int number) {
    return QStringLiteral("r%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Rows "r01" to "r40", each with a provider stream id; "r01" also has the tvg id "a.b".
ChannelList fortyRows() {
    ChannelList rows;
    for (int number = 1; number <= 40; ++number)
        rows.push_back(guideChannel(rowId(number), number == 1 ? std::optional<QString>("a.b") : std::nullopt,
                                    QString::number(1000 + number)));
    return rows;
}

QStringList rowIds(int first, int last) {
    QStringList ids;
    for (int number = first; number <= last; ++number)
        ids.append(rowId(number));
    return ids;
}

// Builds the calls as the script records them, so a comparison checks which rows were asked for
// and in what order.
QStringList fetches(int first, int last) {
    QStringList calls;
    for (const QString &id : rowIds(first, last))
        calls.append("fetchChannelEpg(" + id + ")");
    return calls;
}

// A guide over forty rows; provider answers wait until released.
struct QueueRig : testing::GuideRig {
    explicit QueueRig(GuideSource source = GuideSource::provider, const QString &sourceKey = kDefaultKey)
        : testing::GuideRig(source, sourceKey, fortyRows()) {
        // Held before the first report; otherwise requests could finish at once, and neither the
        // table nor the queue would be seen filled.
        rig.xtream->script.hold("fetchChannelEpg");
    }

    ChannelList rows(int first, int last) const {
        ChannelList list;
        for (const QString &id : rowIds(first, last))
            list.push_back(channel(id));
        return list;
    }
    void report(int first, int last) { controller.updateTvGuideVisibleChannels(rows(first, last)); }
    QStringList queued() const {
        QStringList ids;
        for (const ChannelPtr &queuedRow : controller.m_visibleEpgQueue)
            ids.append(queuedRow->id());
        return ids;
    }
    QStringList inFlight() const {
        QStringList ids;
        for (const auto &[id, token] : controller.m_visibleEpgInFlight)
            ids.append(id);
        return ids;
    }
    // Returns a copy that outlives the table entry, or null when the row has no request running.
    std::shared_ptr<OperationToken> tokenOf(const QString &id) const {
        const std::shared_ptr<OperationToken> *token = controller.m_visibleEpgInFlight.find(id);
        return token ? *token : nullptr;
    }
    // One release lifts the hold for good: requests that the queue starts afterwards are answered
    // too, and draining runs them to their end.
    void answer() {
        rig.xtream->script.release("fetchChannelEpg");
        drain();
    }
    void play(const QString &id) {
        rig.engine.publish(
            PlaybackSnapshot().copyWith({.status = PlaybackStatus::playing, .activeChannel = channel(id)}));
    }
};

// ---------------------------------------------------------------- reports

TEST(PlayerControllerGuideQueue, AScreenOfRowsStartsThreeRequestsAndQueuesTheRestTopFirst) {
    QueueRig queue;
    // Of the 25 rows the first 20 are taken: three start at once, 17 wait, and the last five are
    // left out.
    queue.report(1, 25);
    EXPECT_EQ(queue.rig.xtream->script.calls(), fetches(1, 3));
    EXPECT_EQ(queue.inFlight(), rowIds(1, 3));
    EXPECT_EQ(queue.queued(), rowIds(4, 20));
    EXPECT_TRUE(queue.controller.isChannelEpgLoading(rowId(2)));
    // A row still waiting in the queue does not count as loading.
    EXPECT_FALSE(queue.controller.isChannelEpgLoading(rowId(4)));

    // The same rows again add nothing.
    queue.report(1, 25);
    EXPECT_EQ(queue.rig.xtream->script.calls(), fetches(1, 3));
    EXPECT_EQ(queue.queued(), rowIds(4, 20));
}

TEST(PlayerControllerGuideQueue, RowsThatLeaveTheScreenAreDroppedUnlessTheGuideOrThePlayerShowsThem) {
    struct Case {
        const char *name;
        int first; // 0: an empty report
        int last;
        QStringList expectedInFlight;
        QStringList expectedQueued;
    };
    // Three slots are in use by rows 1 to 3. Row 1 loses its slot when it leaves, rows 2 and 3
    // keep theirs, so one new request starts: row 21 or row 11. The report replaces the queue, and
    // twenty rows less the one started leave 19 waiting.
    const Case cases[] = {
        {"scrolled down", 21, 40, {rowId(2), rowId(3), rowId(21)}, rowIds(22, 40)},
        {"half a screen down", 11, 30, {rowId(2), rowId(3), rowId(11)}, rowIds(12, 30)},
        {"an empty report", 0, 0, {rowId(2), rowId(3)}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig queue;
        // Row 2 is the guide channel and row 3 the one playing; either reason is enough to keep a
        // request off screen.
        queue.controller.m_guideChannel = queue.channel(rowId(2));
        queue.play(rowId(3));
        queue.report(1, 20);
        const std::shared_ptr<OperationToken> top = queue.tokenOf(rowId(1));
        const std::shared_ptr<OperationToken> guide = queue.tokenOf(rowId(2));
        const std::shared_ptr<OperationToken> playing = queue.tokenOf(rowId(3));
        ASSERT_TRUE(top && guide && playing);

        if (c.first == 0)
            queue.controller.updateTvGuideVisibleChannels({});
        else
            queue.report(c.first, c.last);

        EXPECT_TRUE(top->isCanceled());
        EXPECT_FALSE(guide->isCanceled());
        EXPECT_FALSE(playing->isCanceled());
        EXPECT_EQ(queue.inFlight(), c.expectedInFlight);
        EXPECT_EQ(queue.queued(), c.expectedQueued);
    }
}

TEST(PlayerControllerGuideQueue, FailedRowsRestAndFreshRowsAreSkipped) {
    struct Case {
        const char *name;
        std::function<void(QueueRig &)> arrange;
        bool expectRequest;
        bool expectLoading;
    };
    // The pairs sit on both sides of two limits: a failed row rests for 60 seconds, and a schedule
    // is fresh for 1800. At exactly the limit, 60 or 1800, the row is asked for again.
    const Case cases[] = {
        {"failed 59 s ago",
         [](QueueRig &q) { q.controller.m_visibleEpgFailureAt.insertOrAssign(rowId(1), (q.now() - 59s).toLocal()); },
         false, false},
        {"failed 60 s ago",
         [](QueueRig &q) { q.controller.m_visibleEpgFailureAt.insertOrAssign(rowId(1), (q.now() - 60s).toLocal()); },
         true, true},
        {"fetched 1799 s ago", [](QueueRig &q) { q.cacheSchedule(rowId(1), 1799s); }, false, false},
        {"fetched 1800 s ago", [](QueueRig &q) { q.cacheSchedule(rowId(1), 1800s); }, true, true},
        {"the guide channel during its own load",
         [](QueueRig &q) {
             // The guide channel's own load already asks the provider for this row, so a row
             // request would be a second one for the same schedule; the row still reports that it
             // is loading.
             q.startLoad(rowId(1));
             q.rig.xtream->script.clearCalls();
         },
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig queue;
        c.arrange(queue);
        queue.report(1, 2);
        EXPECT_EQ(queue.rig.xtream->script.calls(), c.expectRequest ? fetches(1, 2) : fetches(2, 2));
        EXPECT_EQ(queue.controller.isChannelEpgLoading(rowId(1)), c.expectLoading);
    }
}

TEST(PlayerControllerGuideQueue, AFailedRowIsRecordedQuietlyAndACancelledOneNot) {
    QueueRig queue;
    queue.rig.xtream->script.failNext("fetchChannelEpg",
                                      std::make_exception_ptr(XtreamException("EPG Request Failed", "No answer.")));
    queue.report(1, 2);
    const int before = queue.rig.notifications();
    // Both rows are in flight at this point. Row 1 ends in its scripted error even so, and an
    // error is recorded; row 2 ends as cancelled, and that starts no rest.
    queue.controller.cancelAllVisibleEpgRequests(); // r02 is cancelled, r01 then fails
    queue.answer();

    const Instant *failedAt = queue.controller.m_visibleEpgFailureAt.find(rowId(1));
    ASSERT_NE(failedAt, nullptr);
    EXPECT_EQ(*failedAt, queue.now().toLocal());
    EXPECT_FALSE(queue.controller.m_visibleEpgFailureAt.contains(rowId(2)));
    EXPECT_EQ(queue.controller.epgErrorMessage(), std::nullopt);
    EXPECT_EQ(queue.rig.notifications(), before);
}

TEST(PlayerControllerGuideQueue, AnAnswerFillsTheCacheAndTheGuideChannelsEmptySelection) {
    QueueRig queue;
    queue.controller.m_guideChannel = queue.channel(rowId(1));
    // The guide channel's own load state is not the rows' business.
    queue.controller.m_epgErrorMessage = "earlier failure";
    queue.controller.m_isShowingStaleEpg = true;
    // Starting 40 minutes ago with 30 minutes each, "p1" is over and "p2" runs from 10 minutes ago
    // to 20 minutes ahead, so "p2" fills the empty selection.
    queue.rig.xtream->channelGuides.push(programsFrom(queue.now() - 40min, 3));
    queue.report(1, 2);
    const int before = queue.rig.notifications();
    queue.answer();

    ASSERT_NE(queue.stored(rowId(1)), nullptr);
    ASSERT_NE(queue.stored(rowId(2)), nullptr);
    EXPECT_EQ(queue.stored(rowId(2))->requestOutcomeSummary(), QStringLiteral("Loaded 3 programs via Xtream EPG API"));
    EXPECT_EQ(queue.controller.guideChannelSchedule(), queue.stored(rowId(1)));
    ASSERT_TRUE(queue.controller.selectedProgram());
    EXPECT_EQ(queue.controller.selectedProgram()->id(), u"p2");
    EXPECT_EQ(queue.controller.epgErrorMessage(), QStringLiteral("earlier failure"));
    EXPECT_TRUE(queue.controller.isShowingStaleEpg());
    EXPECT_EQ(queue.rig.notifications(), before + 2);
    EXPECT_TRUE(queue.rig.timers->isActive("epgProgressTicker"));
}

// ---------------------------------------------------------------- guide sources

TEST(PlayerControllerGuideQueue, AnXmltvSourceLoadsTheFeedOnceInsteadOfQueueing) {
    struct Case {
        const char *name;
        std::optional<std::chrono::seconds> feedAge;
        std::optional<int> guideRow;
        bool loadRunning;
        QStringList expectedLoads;
    };
    // A feed is fresh for less than 7200 seconds: 7199 needs no load, 7200 does. The load goes
    // through the guide channel when there is one, row 9, and otherwise through the first row
    // reported, row 5.
    const Case cases[] = {
        {"no feed: through the top row", std::nullopt, std::nullopt, false, {"loadEpgForChannel(r05, false)"}},
        {"no feed: through the guide channel", std::nullopt, 9, false, {"loadEpgForChannel(r09, false)"}},
        {"an old feed", 7200s, 9, false, {"loadEpgForChannel(r09, false)"}},
        {"a fresh feed", 7199s, 9, false, {}},
        {"a load runs already", std::nullopt, 9, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With both kinds of source present the feed is used and the rows send no provider
        // requests.
        QueueRig queue(GuideSource::both);
        if (c.feedAge) queue.cacheFeed(*c.feedAge);
        if (c.guideRow) queue.controller.m_guideChannel = queue.channel(rowId(*c.guideRow));
        queue.controller.m_isLoadingEpg = c.loadRunning;
        queue.controller.seams.hold("loadEpgForChannel");
        queue.report(5, 30);
        EXPECT_EQ(queue.controller.seams.callsOf("loadEpgForChannel"), c.expectedLoads);
        EXPECT_TRUE(queue.rig.xtream->script.calls().isEmpty());
        EXPECT_TRUE(queue.queued().isEmpty());
    }
}

TEST(PlayerControllerGuideQueue, WithoutADocumentOrAGuideSourceNothingHappens) {
    QueueRig withoutDocument;
    withoutDocument.report(1, 3);
    const std::shared_ptr<OperationToken> running = withoutDocument.tokenOf(rowId(1));
    withoutDocument.controller.m_playlist = nullptr;
    // With a document an empty report would cancel these three rows. Without one it leaves the
    // table as it is.
    withoutDocument.controller.updateTvGuideVisibleChannels({});
    EXPECT_FALSE(running->isCanceled());
    EXPECT_EQ(withoutDocument.inFlight(), rowIds(1, 3));

    QueueRig withoutSource(GuideSource::none);
    withoutSource.report(1, 20);
    EXPECT_TRUE(withoutSource.rig.xtream->script.calls().isEmpty());
    EXPECT_TRUE(withoutSource.queued().isEmpty());
}

TEST(PlayerControllerGuideQueue, CredentialsOnlyInTheSavedSecretServeTheGuideChannelNotTheRows) {
    QueueRig queue(GuideSource::provider, "src_a");
    queue.controller.m_savedSourceRecords = {savedSource("src_a", true)};
    queue.rig.xtream->script.release("fetchChannelEpg");
    // Leaves the resolved credentials as the sole way to the provider. The guide channel's load
    // uses them, the rows do not.
    queue.controller.m_activeXtreamCredentials.reset();
    queue.controller.resolvedServerCredentials = guideCredentials();
    queue.load(rowId(1));
    EXPECT_EQ(queue.rig.xtream->script.calls(), fetches(1, 1));
    ASSERT_NE(queue.stored(rowId(1)), nullptr);

    queue.drain();
    EXPECT_EQ(queue.rig.vault->script.count("saveEpgCache"), 1);

    // The rows end one after another without a request; the drained queue saves once.
    queue.report(1, 8);
    // Row 1 is fresh from the load above and skipped; rows 2 to 8 pass through the three slots
    // without credentials, and the second save comes when the last is through.
    queue.drain();
    EXPECT_EQ(queue.rig.xtream->script.calls(), fetches(1, 1));
    EXPECT_EQ(queue.rig.vault->script.count("saveEpgCache"), 2);
    // Ending without credentials is no failure. A recorded one would make row 2 rest and block the
    // request expected at the end.
    EXPECT_TRUE(queue.controller.m_visibleEpgFailureAt.empty());
    EXPECT_TRUE(queue.inFlight().isEmpty());
    EXPECT_TRUE(queue.queued().isEmpty());

    // An import's pending account serves the rows.
    ImportSourceDescriptor pending;
    pending.kind = ImportSourceKind::xtream;
    pending.credentials = guideCredentials();
    queue.controller.m_pendingSourceDescriptor = pending;
    queue.report(1, 2);
    queue.drain();
    EXPECT_EQ(queue.rig.xtream->script.calls(), fetches(1, 2));
}

// ---------------------------------------------------------------- finishing

TEST(PlayerControllerGuideQueue, TheLastRequestOfAScreenSavesTheCacheOnceWhileTheGuideShows) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> leave; // before the answers come
        int expectedFetches;
        int expectedNotifications;
        int expectedSaves;
    };
    // Five rows mean three requests running and two queued. While the guide shows, the two follow,
    // five answers notify and one save comes at the end. After leaving, the two are not started
    // and nothing is saved; the three answers still notify in live TV, but not behind the home
    // dashboard or dedicated playback.
    const Case cases[] = {
        {"the guide stays", [](PlayerControllerPeer &) {}, 5, 5, 1},
        {"left for live TV without cancelling",
         [](PlayerControllerPeer &c) { c.m_selectedSection = ContentSection::liveTv; }, 3, 3, 0},
        {"the home dashboard", [](PlayerControllerPeer &c) { c.m_isHomeOpen = true; }, 3, 0, 0},
        {"dedicated playback", [](PlayerControllerPeer &c) { c.m_isDedicatedPlaybackOpen = true; }, 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig queue(GuideSource::provider, "src_a");
        queue.controller.m_savedSourceRecords = {savedSource("src_a", true)};
        queue.report(1, 5);
        // Changes fields directly, so none of the cancelling that goes with a real change of
        // section takes place.
        c.leave(queue.controller);
        const int before = queue.rig.notifications();
        queue.answer();
        EXPECT_EQ(queue.rig.xtream->script.count("fetchChannelEpg"), c.expectedFetches);
        EXPECT_EQ(queue.rig.notifications(), before + c.expectedNotifications);
        EXPECT_EQ(queue.rig.vault->script.count("saveEpgCache"), c.expectedSaves);
        if (c.expectedSaves == 1) {
            const SourceEpgCacheSnapshot saved = testing::runTask(queue.rig.vault->storage().loadEpgCache("src_a"));
            // All five schedules in one save show that it came after the last answer, not after
            // the first three.
            EXPECT_EQ(saved.channelSchedulesByChannelId()->size(), 5u);
        }
    }
}

TEST(PlayerControllerGuideQueue, ACancelledRequestLeavesTheEntryOfItsSuccessor) {
    QueueRig queue;
    queue.report(1, 1);
    const std::shared_ptr<OperationToken> first = queue.tokenOf(rowId(1));
    queue.controller.cancelAllVisibleEpgRequests();
    queue.report(1, 1);
    const std::shared_ptr<OperationToken> second = queue.tokenOf(rowId(1));
    ASSERT_TRUE(first && second && first != second);
    EXPECT_TRUE(first->isCanceled());

    // Both answers come in turn: the cancelled one first, then the new one, which notifies.
    std::optional<std::shared_ptr<OperationToken>> entryWhenTheNewOneAnswered;
    // Reads the table at the moment the new answer notifies. The outer optional tells "never
    // notified" from "notified with no entry", which would mean the cancelled request had removed
    // its successor's entry by id.
    const QMetaObject::Connection watch = QObject::connect(
        &queue.controller, &PlayerController::changed, [&] { entryWhenTheNewOneAnswered = queue.tokenOf(rowId(1)); });
    queue.answer();
    QObject::disconnect(watch);
    EXPECT_EQ(entryWhenTheNewOneAnswered, second);
    EXPECT_TRUE(queue.inFlight().isEmpty());
    EXPECT_NE(queue.stored(rowId(1)), nullptr);
}

// Cancelling aborts replies, and an abort may finish its request before the cancelling call returns.
TEST(PlayerControllerGuideQueue, RequestsThatFinishInsideTheirCancellationLeaveATidyTable) {
    struct Case {
        const char *name;
        std::function<void(QueueRig &)> cancel;
        QStringList expectedInFlight;
        int expectedFetches;
    };
    // Cancelling everything starts nothing, leaving the first three requests. Scrolling to rows 21
    // and 22 adds two, which are answered at once because the hold is lifted, so the table is
    // empty in both cases.
    const Case cases[] = {
        {"everything cancelled", [](QueueRig &q) { q.controller.cancelAllVisibleEpgRequests(); }, {}, 3},
        {"scrolled away", [](QueueRig &q) { q.report(21, 22); }, {}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig queue;
        queue.report(1, 20);
        // Lifting the hold from inside the cancellation lets the held requests finish while the
        // controller is still cancelling them, so the table can change under whatever loop walks
        // it.
        for (const auto &[id, token] : queue.controller.m_visibleEpgInFlight)
            token->onCancel([&queue] { queue.rig.xtream->script.release("fetchChannelEpg"); });
        c.cancel(queue);
        EXPECT_EQ(queue.rig.xtream->script.count("fetchChannelEpg"), c.expectedFetches);
        EXPECT_EQ(queue.inFlight(), c.expectedInFlight);
        EXPECT_TRUE(queue.queued().isEmpty());
        queue.drain();
        // Requests ended by cancellation must not make their rows rest.
        EXPECT_TRUE(queue.controller.m_visibleEpgFailureAt.empty());
    }
}

TEST(PlayerControllerGuideQueue, AnAnswerAfterTheSourceChangedStoresNothing) {
    QueueRig queue;
    queue.report(1, 3);
    // The requests were started for the earlier source id; their answers no longer match the
    // active one and are dropped, though the table is still cleared.
    queue.controller.m_activeSourceId = "src_next";
    queue.answer();
    EXPECT_TRUE(queue.controller.epgCacheBySource().empty());
    EXPECT_TRUE(queue.inFlight().isEmpty());
}

// ---------------------------------------------------------------- with the other concerns

TEST(PlayerControllerGuideQueue, LeavingTheGuideStopsItsRowsAndLoadsExceptThePlayingChannels) {
    for (const bool guideIsPlaying : {false, true}) {
        SCOPED_TRACE(guideIsPlaying);
        QueueRig queue;
        if (guideIsPlaying) queue.play(rowId(9));
        // Row 9 is loaded as the guide channel, outside the row table. That is why the table
        // empties in both runs while this load goes on if the channel is playing.
        queue.startLoad(rowId(9));
        queue.report(1, 20);
        const std::shared_ptr<OperationToken> row = queue.tokenOf(rowId(1));

        queue.controller.selectSection(ContentSection::movies);
        EXPECT_TRUE(row->isCanceled());
        EXPECT_TRUE(queue.inFlight().isEmpty());
        EXPECT_TRUE(queue.queued().isEmpty());
        EXPECT_EQ(queue.controller.isLoadingEpg(), guideIsPlaying);

        queue.answer();
        EXPECT_EQ(queue.stored(rowId(1)), nullptr);
        EXPECT_EQ(queue.stored(rowId(9)) != nullptr, guideIsPlaying);
        EXPECT_EQ(queue.controller.guideChannelSchedule() != nullptr, guideIsPlaying);
    }
}

TEST(PlayerControllerGuideQueue, ANewDocumentDropsRunningAnswersAndTheQueue) {
    QueueRig queue;
    queue.startLoad(rowId(9));
    queue.report(1, 20);
    const std::shared_ptr<OperationToken> row = queue.tokenOf(rowId(1));

    // Keeps back the load that the new document may start, so the checks right after see only what
    // was dropped.
    queue.controller.seams.hold("loadEpgForChannel");
    queue.controller.applyPlaylistDocument(testing::guideDocument({.channels = {guideChannel("n1")}}), false);
    EXPECT_TRUE(row->isCanceled());
    EXPECT_TRUE(queue.inFlight().isEmpty());
    EXPECT_TRUE(queue.queued().isEmpty());

    queue.controller.seams.release("loadEpgForChannel");
    queue.answer();
    EXPECT_EQ(queue.stored(rowId(9)), nullptr);
    EXPECT_EQ(queue.stored(rowId(1)), nullptr);
    // Either outcome is accepted, no schedule or the new channel's; what must not appear is that
    // of row 9 from the old document.
    EXPECT_TRUE(!queue.controller.guideChannelSchedule() ||
                queue.controller.guideChannelSchedule()->channelId() == u"n1");
}

} // namespace
} // namespace nimbral
