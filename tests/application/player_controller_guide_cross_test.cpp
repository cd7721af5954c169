/*
 * Tests what happens to the programme guide when other controller actions run into it: playing a
 * channel and removing the active source. A rig builds a provider guide over three channels, and
 * scripted fakes for the stream service, the engine and the vault record calls and hold back
 * answers, so a test can choose the order in which things finish. The assertions then compare
 * recorded calls with the controller's guide state and with the stored schedules.
 */
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "support/controller/guide_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <chrono>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::guideChannel;
using testing::GuideSource;
using testing::programsFrom;

const QString kSourceId = QStringLiteral("src_a");

// A provider guide over "a", "b" and "c" of the saved source "src_a", the only one, kept on the device.
struct CrossRig : testing::GuideRig {
    CrossRig()
        : testing::GuideRig(GuideSource::provider, kSourceId,
                            {guideChannel("a", std::nullopt, QStringLiteral("101")),
                             guideChannel("b", std::nullopt, QStringLiteral("102")),
                             guideChannel("c", std::nullopt, QStringLiteral("103"))}) {
        controller.m_savedSourceRecords = {testing::savedSource(kSourceId, true)};
    }
    QStringList fetches() const { return rig.xtream->script.callsOf("fetchChannelEpg"); }
};

TEST(PlayerControllerGuideCross, PlayingALiveChannelLoadsItAsTheGuideChannel) {
    CrossRig guide;
    // Ten seconds old counts as fresh, so loading "a" sends no request and the list of fetches
    // below holds "b" alone.
    guide.cacheSchedule("a", 10s);
    guide.load("a");
    // Starting ten minutes ago puts the first of the three programmes on air now, which is why
    // "b-1" is the one selected.
    guide.rig.xtream->channelGuides.push(programsFrom(guide.now() - 10min, 3, "b-"));

    testing::runTask(guide.controller.selectChannel(guide.channel("b")));
    EXPECT_EQ(guide.rig.engine.script.callsOf("open"), QStringList{"open(b)"});
    EXPECT_EQ(guide.controller.guideChannel(), guide.channel("b"));
    EXPECT_EQ(guide.fetches(), QStringList{"fetchChannelEpg(b)"});
    EXPECT_EQ(guide.controller.guideChannelSchedule(), guide.stored("b"));
    EXPECT_EQ(guide.controller.selectedProgram()->id(), u"b-1");

    // Chosen again while it plays, after the guide moved on: the guide comes back to it, the stream stays,
    // and its fresh schedule needs no request.
    guide.rig.engine.publish(guide.controller.currentSnapshot().copyWith({.status = PlaybackStatus::playing}));
    guide.controller.m_guideChannel = guide.channel("a");
    testing::runTask(guide.controller.selectChannel(guide.channel("b")));
    EXPECT_EQ(guide.rig.engine.script.callsOf("open").size(), 1);
    EXPECT_EQ(guide.controller.guideChannel(), guide.channel("b"));
    EXPECT_EQ(guide.controller.guideChannelSchedule(), guide.stored("b"));
    EXPECT_EQ(guide.fetches().size(), 1);
}

TEST(PlayerControllerGuideCross, RemovingTheActiveSourceDropsARunningAnswerAndEmptiesTheQueue) {
    // The answers arrive after the removal, or while it deletes the source's files.
    for (const bool duringDeletion : {false, true}) {
        SCOPED_TRACE(duringDeletion);
        CrossRig guide;
        guide.rig.xtream->script.hold("fetchChannelEpg");
        guide.startLoad("a");
        guide.controller.updateTvGuideVisibleChannels({guide.channel("b"), guide.channel("c")});
        // One request is the guide channel's own load of "a"; the other two are the rows "b" and
        // "c".
        ASSERT_EQ(guide.fetches().size(), 3);
        // The copied pointer keeps the token alive after the controller drops its table entry, so
        // its cancellation can still be checked.
        const std::shared_ptr<OperationToken> row = *guide.controller.m_visibleEpgInFlight.find("b");
        guide.rig.xtream->channelGuides.push(programsFrom(guide.now() - 10min, 3));
        if (duringDeletion) {
            // Holding the deletion leaves the removal suspended, so it is started detached;
            // waiting for it here would block the release of the answers that must arrive
            // meanwhile.
            guide.rig.vault->script.hold("deleteSourceArtifacts");
            async::runDetached(guide.controller.removeSource(kSourceId), {});
            guide.rig.xtream->script.release("fetchChannelEpg");
        } else {
            testing::runTask(guide.controller.removeSource(kSourceId));
            guide.rig.xtream->script.release("fetchChannelEpg");
        }
        guide.drain();

        EXPECT_TRUE(row->isCanceled());
        EXPECT_TRUE(guide.controller.m_visibleEpgInFlight.empty());
        EXPECT_TRUE(guide.controller.m_visibleEpgQueue.empty());
        EXPECT_TRUE(guide.controller.epgCacheBySource().empty());
        EXPECT_EQ(guide.controller.guideChannelSchedule(), nullptr);
        EXPECT_EQ(guide.controller.guideChannel(), nullptr);
        EXPECT_FALSE(guide.controller.isLoadingEpg());
        // A late answer must not write a cache for the source that was just removed.
        EXPECT_EQ(guide.rig.vault->script.count("saveEpgCache"), 0);
    }
}

} // namespace
} // namespace nimbral
