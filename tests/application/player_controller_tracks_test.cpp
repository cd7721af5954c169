#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::liveChannel;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::snapshotOf;

const MediaTrackInfo kAuto("auto", QString("Auto Select"));
const MediaTrackInfo kEnglishAudio("1", std::nullopt, QString("eng"), QString("aac"), 2);
const MediaTrackInfo kFrenchAudio("2", std::nullopt, QString("fre"), QString("aac"), 2);
const MediaTrackInfo kEnglishSubtitle("3", std::nullopt, QString("eng"), QString("subrip"));
const MediaTrackInfo kFrenchSubtitle("4", std::nullopt, QString("fre"), QString("subrip"));

struct Tracks {
    QList<MediaTrackInfo> audio;
    std::optional<MediaTrackInfo> selectedAudio;
    QList<MediaTrackInfo> subtitles;
    std::optional<MediaTrackInfo> selectedSubtitle;
};

// What every open publishes while the previous stream stops: the engine's synthetic entries only.
const Tracks kResetList{{kAuto}, kAuto, {MediaTrackInfo::subtitlesOff()}, MediaTrackInfo::subtitlesOff()};
// The stream's own tracks, English selected by the player.
const Tracks kStreamTracks{{kEnglishAudio, kFrenchAudio},
                           kEnglishAudio,
                           {MediaTrackInfo::subtitlesOff(), kEnglishSubtitle, kFrenchSubtitle},
                           kEnglishSubtitle};

PlaybackPreferences preferences(QString audio, QString subtitle, bool subtitlesOn) {
    PlaybackPreferences::Fields fields;
    fields.preferredAudioLanguage = std::move(audio);
    fields.preferredSubtitleLanguage = std::move(subtitle);
    fields.subtitlesEnabled = subtitlesOn;
    return PlaybackPreferences(std::move(fields));
}

// A controller with the given preferences that has just opened "news".
struct TrackRig {
    explicit TrackRig(const PlaybackPreferences &chosen) : controller(rig.build()) {
        controller.m_playbackPreferences = chosen;
        runTask(controller.selectChannel(news));
    }

    void publish(const Tracks &tracks, PlaybackStatus status = PlaybackStatus::playing) {
        PlaybackSnapshot::Changes changes;
        changes.audioTracks = tracks.audio;
        changes.subtitleTracks = tracks.subtitles;
        if (tracks.selectedAudio) changes.selectedAudioTrack = tracks.selectedAudio;
        changes.clearSelectedAudio = !tracks.selectedAudio;
        if (tracks.selectedSubtitle) changes.selectedSubtitleTrack = tracks.selectedSubtitle;
        changes.clearSelectedSubtitle = !tracks.selectedSubtitle;
        rig.engine.publish(snapshotOf(news, status, changes));
        settle();
    }
    // The engine's next snapshot with nothing but a new position, as while playing.
    void tick() {
        position += std::chrono::seconds(1);
        rig.engine.publish(rig.engine.current().copyWith({.position = position}));
        settle();
    }
    // Lets the queued selections run.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QStringList selections() const {
        return rig.engine.script.callsOf("selectAudioTrack") + rig.engine.script.callsOf("selectSubtitleTrack");
    }

    ControllerRig rig;
    PlayerControllerPeer &controller;
    const ChannelPtr news = liveChannel("news");
    std::chrono::microseconds position{0};
};

TEST(PlayerControllerPreferredTracks, APreferredSubtitleWaitsForRealTracksAndAUserChoiceStays) {
    TrackRig s(preferences("", "fr", true));
    s.publish(kResetList);
    EXPECT_TRUE(s.selections().isEmpty());
    EXPECT_FALSE(s.controller.m_subtitlePreferenceApplied);

    s.publish(kStreamTracks);
    EXPECT_EQ(s.selections(), QStringList({"selectSubtitleTrack(4)"}));
    EXPECT_EQ(s.controller.currentSnapshot().selectedSubtitleTrack(), kFrenchSubtitle);

    runTask(s.controller.selectSubtitleTrack(kEnglishSubtitle));
    s.tick();
    EXPECT_EQ(s.selections(), QStringList({"selectSubtitleTrack(4)", "selectSubtitleTrack(3)"}));
    EXPECT_EQ(s.controller.currentSnapshot().selectedSubtitleTrack(), kEnglishSubtitle);
}

TEST(PlayerControllerPreferredTracks, SubtitlesOffSelectsTheOffEntryOnceAndTurningThemOnReapplies) {
    TrackRig s(preferences("", "fr", false));
    s.publish({{kAuto}, kAuto, {}, std::nullopt});
    EXPECT_FALSE(s.controller.m_subtitlePreferenceApplied); // nothing to turn off yet

    s.publish(kStreamTracks);
    s.tick();
    EXPECT_EQ(s.selections(), QStringList({"selectSubtitleTrack(no)"}));
    EXPECT_EQ(s.controller.currentSnapshot().selectedSubtitleTrack(), MediaTrackInfo::subtitlesOff());

    runTask(s.controller.updatePlaybackPreferences(preferences("", "fr", true)));
    TrackRig::settle();
    EXPECT_EQ(s.selections(), QStringList({"selectSubtitleTrack(no)", "selectSubtitleTrack(4)"}));
}

// The reset list of an open reads Off while libmpv has not chosen yet; once the stream's tracks arrive, the
// player is told to show none, even where the list still reads Off.
TEST(PlayerControllerPreferredTracks, SubtitlesOffWaitsForTheStreamsOwnTracksAndTurnsThemOffInThePlayer) {
    TrackRig s(preferences("", "", false));
    s.publish(kResetList);
    EXPECT_FALSE(s.controller.m_subtitlePreferenceApplied);
    EXPECT_TRUE(s.selections().isEmpty());

    Tracks readingOff = kStreamTracks;
    readingOff.selectedSubtitle = MediaTrackInfo::subtitlesOff();
    s.publish(readingOff);
    s.tick();
    EXPECT_TRUE(s.controller.m_subtitlePreferenceApplied);
    EXPECT_EQ(s.selections(), QStringList({"selectSubtitleTrack(no)"}));
}

TEST(PlayerControllerPreferredTracks, SubtitlesOffFallsBackToTheFixedOffEntry) {
    // A list without an off entry of its own still gets subtitles turned off.
    TrackRig s(preferences("", "", false));
    s.publish({{kEnglishAudio}, kEnglishAudio, {kEnglishSubtitle}, kEnglishSubtitle});
    EXPECT_EQ(s.selections(), QStringList({"selectSubtitleTrack(no)"}));
}

TEST(PlayerControllerPreferredTracks, ThePreferredAudioIsMatchedOnTheStreamsOwnTracks) {
    TrackRig s(preferences("fr", "", true));
    s.publish(kResetList);
    EXPECT_FALSE(s.controller.m_audioPreferenceApplied);

    s.publish(kStreamTracks);
    s.tick();
    EXPECT_EQ(s.selections(), QStringList({"selectAudioTrack(2)"}));
    EXPECT_EQ(s.controller.currentSnapshot().selectedAudioTrack(), kFrenchAudio);
    EXPECT_TRUE(s.controller.m_subtitlePreferenceApplied);
}

TEST(PlayerControllerPreferredTracks, TheStreamDefaultAudioSettlesWithoutASelectionAndANewLanguageAppliesAtOnce) {
    TrackRig s(preferences("", "", true));
    s.publish(kResetList);
    EXPECT_FALSE(s.controller.m_audioPreferenceApplied);
    s.publish(kStreamTracks);
    EXPECT_TRUE(s.controller.m_audioPreferenceApplied);
    EXPECT_TRUE(s.selections().isEmpty());

    runTask(s.controller.updatePlaybackPreferences(preferences("fr", "", true)));
    TrackRig::settle();
    EXPECT_EQ(s.selections(), QStringList({"selectAudioTrack(2)"}));

    // A language nothing matches selects nothing.
    runTask(s.controller.updatePlaybackPreferences(preferences("de", "", true)));
    TrackRig::settle();
    EXPECT_EQ(s.selections(), QStringList({"selectAudioTrack(2)"}));
}

TEST(PlayerControllerPreferredTracks, ErrorAndIdleSnapshotsNeverSettleOrSelect) {
    for (const PlaybackStatus status : {PlaybackStatus::error, PlaybackStatus::idle}) {
        SCOPED_TRACE(enumName(status).toStdString());
        TrackRig s(preferences("fr", "fr", true));
        s.publish(kStreamTracks, status);
        EXPECT_FALSE(s.controller.m_audioPreferenceApplied);
        EXPECT_FALSE(s.controller.m_subtitlePreferenceApplied);
        EXPECT_TRUE(s.selections().isEmpty());

        runTask(s.controller.updatePlaybackPreferences(preferences("de", "de", false)));
        TrackRig::settle();
        EXPECT_TRUE(s.selections().isEmpty());
    }
}

TEST(PlayerControllerPreferredTracks, EachSelectionSettlesAfreshButARetryKeepsWhatWasSettled) {
    TrackRig s(preferences("fr", "", true));
    s.publish(kStreamTracks);
    ASSERT_EQ(s.selections(), QStringList({"selectAudioTrack(2)"}));

    // The reopen of a retry keeps the token: the player's default English is left alone this time.
    s.rig.engine.publish(snapshotOf(s.news, PlaybackStatus::error,
                                    {.error = PlaybackError("Stream Connection Timed Out", "", std::nullopt, true)}));
    runTask(s.controller.retryCurrentChannel());
    s.publish(kStreamTracks);
    EXPECT_EQ(s.selections(), QStringList({"selectAudioTrack(2)"}));

    // A new selection starts over.
    runTask(s.controller.selectChannel(liveChannel("sport")));
    EXPECT_FALSE(s.controller.m_audioPreferenceApplied);
    EXPECT_EQ(s.controller.m_trackPreferencesToken, s.controller.m_playbackTracker.lastIssuedId());
}

// Subtitles turned off must not show even for the frames before the off selection lands: the open itself asks
// for them off, and so does a retry while the stream has not settled them. Once settled, a retry keeps what the
// player shows, which may be the user's own pick.
TEST(PlayerControllerPreferredTracks, TheOpenAsksForSubtitlesOffUntilTheStreamHasSettledThem) {
    const auto retry = [](TrackRig &s) {
        s.rig.engine.publish(snapshotOf(s.news, PlaybackStatus::error,
                                        {.error = PlaybackError("Stream Connection Timed Out", "", std::nullopt, true)}));
        runTask(s.controller.retryCurrentChannel());
        return s.rig.engine.openRequests.back().subtitlesOff();
    };
    TrackRig on(preferences("", "", true));
    EXPECT_FALSE(on.rig.engine.openRequests.back().subtitlesOff());
    EXPECT_FALSE(retry(on));

    TrackRig off(preferences("", "", false));
    EXPECT_TRUE(off.rig.engine.openRequests.back().subtitlesOff());
    off.publish(kResetList);
    EXPECT_TRUE(retry(off)) << "nothing settled yet";
    off.publish(kStreamTracks);
    ASSERT_TRUE(off.controller.m_subtitlePreferenceApplied);
    EXPECT_FALSE(retry(off));
    runTask(off.controller.selectChannel(liveChannel("sport")));
    EXPECT_TRUE(off.rig.engine.openRequests.back().subtitlesOff());
}

// The selection runs after the snapshot's delivery; by then the user may have chosen another channel,
// whose tracks can carry the same ids.
TEST(PlayerControllerPreferredTracks, ASelectionQueuedForAStreamThatWasLeftIsDropped) {
    TrackRig s(preferences("fr", "", true));
    s.rig.engine.publish(snapshotOf(s.news, PlaybackStatus::playing,
                                    {.audioTracks = kStreamTracks.audio, .selectedAudioTrack = kEnglishAudio}));
    runTask(s.controller.selectChannel(liveChannel("sport")));
    TrackRig::settle();
    EXPECT_TRUE(s.selections().isEmpty());
}

} // namespace
} // namespace nimbral
