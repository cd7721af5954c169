// The controller on the real engine: libmpv headless, the generated clip served on loopback, the engine's
// and the controller's timers fired by hand.
#include "application/player_controller.h"

#include "infrastructure/playback/mpv_engine_fixture.h"
#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_video_output.h"
#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using testing::ControllerRig;
using testing::kPlaybackLimit;
using testing::kRetryTimer;
using testing::logMessages;
using testing::makeChannel;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::spinUntil;

class PlayerControllerOnEngineTest : public testing::MpvEngineFixture {
protected:
    void SetUp() override {
        MpvEngineFixture::SetUp();
        controllerRig = std::make_unique<ControllerRig>();
        controller = &controllerRig->buildOn(*engine);
    }
    void TearDown() override {
        controllerRig.reset();
        MpvEngineFixture::TearDown();
    }

    bool waitForStatus(PlaybackStatus status) {
        return spinUntil([&] { return controller->currentSnapshot().status() == status; }, kPlaybackLimit);
    }

    std::unique_ptr<ControllerRig> controllerRig;
    PlayerControllerPeer *controller = nullptr;
};

TEST_F(PlayerControllerOnEngineTest, AChannelPlaysAndTheViewsHearOfIt) {
    const ChannelPtr bars = makeChannel(server.url(QStringLiteral("/bars.ts")));
    runTask(controller->selectChannel(bars), kPlaybackLimit);
    ASSERT_TRUE(waitForStatus(PlaybackStatus::playing));

    const PlaybackSnapshot shown = controller->playbackNotifier().value();
    EXPECT_EQ(shown.status(), PlaybackStatus::playing);
    EXPECT_EQ(shown.activeChannel(), bars);
    EXPECT_TRUE(shown.isLiveStream());
    EXPECT_EQ(shown.retryAttempt(), 0);
    EXPECT_EQ(shown.nextRetryIn(), std::nullopt);
    // Selection, opening and playing at least.
    EXPECT_GE(controllerRig->notifications(), 3);
    EXPECT_EQ(controller->lastLiveChannel(), bars);
    EXPECT_FALSE(controllerRig->timers->isActive(kRetryTimer));
}

TEST_F(PlayerControllerOnEngineTest, AMissingStreamIsRetriedAfterTwoSeconds) {
    const ChannelPtr missing = makeChannel(server.url(QStringLiteral("/missing.ts")), {}, QStringLiteral("Missing"));
    runTask(controller->selectChannel(missing), kPlaybackLimit);
    ASSERT_TRUE(spinUntil([&] { return controller->playback().retryAttempt() == 1; }, kPlaybackLimit));

    const PlaybackSnapshot shown = controller->playbackNotifier().value();
    EXPECT_EQ(shown.status(), PlaybackStatus::error);
    ASSERT_TRUE(shown.error());
    EXPECT_EQ(shown.error()->title(), u"Stream Server Rejected or Unavailable");
    EXPECT_EQ(shown.retryAttempt(), 1);
    EXPECT_EQ(shown.maxRetries(), 3);
    EXPECT_EQ(shown.nextRetryIn(), microseconds(2s));
    EXPECT_TRUE(controllerRig->timers->isActive(kRetryTimer));
    EXPECT_EQ(logMessages(controllerRig->logger, "RetryPolicy"),
              QStringList({"Scheduling bounded retry 1/3 for \"Missing\" in 2s."}));

    // The countdown's end asks the server again, and the second refusal waits 4 s.
    controllerRig->timers->fire(kRetryTimer);
    controllerRig->timers->fire(kRetryTimer);
    ASSERT_TRUE(spinUntil([&] { return controller->playback().retryAttempt() == 2; }, kPlaybackLimit));
    EXPECT_EQ(controller->playback().nextRetryIn(), microseconds(4s));
    qsizetype asked = 0;
    for (const auto &request : server.requests())
        asked += request.target == "/missing.ts" ? 1 : 0;
    EXPECT_GE(asked, 2);
}

TEST_F(PlayerControllerOnEngineTest, AnAddressWithoutSchemeIsRejectedAndOnlyRetriedByHand) {
    const QString typed = server.url(QStringLiteral("/bars.ts")).mid(QStringLiteral("http://").size());
    runTask(controller->openDirectStreamUrl(typed, QString("Typed")), kPlaybackLimit);
    ASSERT_TRUE(waitForStatus(PlaybackStatus::error));

    const PlaybackSnapshot shown = controller->playback();
    ASSERT_TRUE(shown.error());
    EXPECT_EQ(shown.error()->title(), u"Invalid Stream URL");
    EXPECT_FALSE(shown.error()->isRetryable());
    EXPECT_EQ(shown.retryAttempt(), 0);
    EXPECT_EQ(shown.nextRetryIn(), std::nullopt);
    EXPECT_FALSE(controllerRig->timers->isActive(kRetryTimer));
    EXPECT_EQ(logMessages(controllerRig->logger, "RetryPolicy"),
              QStringList({"Reached retry limit (0/3) or non-recoverable error for \"Typed\". Stopping automatic "
                           "retries."}));
    const std::size_t rejectionsBefore = testing::countLogLines(logger, QStringLiteral("Rejected invalid stream URL"));
    EXPECT_EQ(rejectionsBefore, 1u);

    runTask(controller->retryCurrentChannel(), kPlaybackLimit);
    EXPECT_EQ(testing::countLogLines(logger, QStringLiteral("Rejected invalid stream URL")), 2u);
    EXPECT_EQ(logMessages(controllerRig->logger, "RetryPolicy").last(), u"Manual retry triggered for \"Typed\".");
    EXPECT_EQ(controller->currentSnapshot().status(), PlaybackStatus::error);
    EXPECT_FALSE(controllerRig->timers->isActive(kRetryTimer));
    EXPECT_TRUE(server.requests().isEmpty());
}

// The movie's English subtitles are flagged default, so libmpv shows them before anyone asks. Each stream is a
// new selection, so each settles the preferences afresh, on the same player.
TEST_F(PlayerControllerOnEngineTest, SubtitlePreferencesMeetTheTrackLibmpvShowsOfItsOwnAccord) {
    struct Case {
        const char *name;
        bool subtitlesOn;
        QString preferredLanguage;
        const char *sid; // libmpv's choice at the end, which the selector shows
    };
    const Case cases[] = {
        {"subtitles off", false, QString(), "no"},
        {"subtitles on, the stream's default", true, QString(), "2"},
        {"subtitles on, German preferred", true, QStringLiteral("de"), "1"},
        {"subtitles off again", false, QString(), "no"},
    };
    int stream = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/movie-%1.mkv").arg(++stream);
        const QString address = serveSubtitledMovie(path);
        ASSERT_FALSE(address.isEmpty()) << "the generated subtitled movie is missing";
        PlaybackPreferences::Fields fields;
        fields.subtitlesEnabled = c.subtitlesOn;
        fields.preferredSubtitleLanguage = c.preferredLanguage;
        controller->m_playbackPreferences = PlaybackPreferences(std::move(fields));

        runTask(controller->selectChannel(makeChannel(address, {}, QStringLiteral("Movie %1").arg(stream))),
                kPlaybackLimit);
        ASSERT_TRUE(spinUntil([&] { return controller->m_subtitlePreferenceApplied; }, kPlaybackLimit));
        // A selection the preferences asked for runs after the snapshot that settled them.
        QCoreApplication::processEvents();
        ASSERT_TRUE(testing::drainDetachedTasks());

        // libmpv marks the track it shows once the file is loaded, after it first listed the tracks, and may
        // show its own default until the selection sent after that listing arrives.
        const QString sid = QString::fromLatin1(c.sid);
        spinUntil(
            [&] {
                const std::optional<MediaTrackInfo> selected = controller->playback().selectedSubtitleTrack();
                return selected && selected->id() == sid && testing::readMpvString(*engine, "sid") == sid;
            },
            kPlaybackLimit);
        EXPECT_EQ(testing::readMpvString(*engine, "sid"), sid);
        const PlaybackSnapshot shown = controller->playback();
        ASSERT_EQ(shown.subtitleTracks().size(), 3);
        ASSERT_TRUE(shown.selectedSubtitleTrack());
        EXPECT_EQ(shown.selectedSubtitleTrack()->id(), sid);
        EXPECT_EQ(shown.selectedSubtitleTrack()->isDisabled(), !c.subtitlesOn);
    }
}

// With subtitles off and French preferred, libmpv changes the audio of one movie of its own accord, the user picks
// its German subtitles and at once switches to another. libmpv reports its change and answers the pick after the
// switch began; the new movie's preferences must still settle on its own tracks, and its English subtitles,
// flagged default, must never show.
TEST_F(PlayerControllerOnEngineTest, ASwitchRightAfterATrackChangeSettlesThePreferencesOnTheNewStreamsOwnTracks) {
    PlaybackPreferences::Fields fields;
    fields.subtitlesEnabled = false;
    fields.preferredAudioLanguage = QStringLiteral("fr");
    controller->m_playbackPreferences = PlaybackPreferences(std::move(fields));
    // The French audio plays and no subtitle shows, in libmpv and in the snapshot.
    const auto settledOn = [&](const ChannelPtr &channel) {
        const PlaybackSnapshot shown = controller->playback();
        return shown.activeChannel() == channel && shown.status() == PlaybackStatus::playing &&
               controller->m_audioPreferenceApplied && controller->m_subtitlePreferenceApplied &&
               shown.audioTracks().size() == 2 && shown.selectedAudioTrack() &&
               shown.selectedAudioTrack()->id() == QStringLiteral("2") && testing::readMpvString(*engine, "aid") == QStringLiteral("2") &&
               shown.subtitleTracks().size() == 3 && shown.selectedSubtitleTrack() &&
               shown.selectedSubtitleTrack()->isDisabled() && testing::readMpvString(*engine, "sid") == QStringLiteral("no");
    };
    const QString leftAddress = serveSubtitledMovie(QStringLiteral("/left.mkv"));
    ASSERT_FALSE(leftAddress.isEmpty()) << "the generated subtitled movie is missing";
    const ChannelPtr left = makeChannel(leftAddress, {}, QStringLiteral("Left"));
    runTask(controller->selectChannel(left), kPlaybackLimit);
    ASSERT_TRUE(spinUntil([&] { return settledOn(left); }, kPlaybackLimit));

    const MediaTrackInfo german = controller->playback().subtitleTracks()[1];
    ASSERT_EQ(german.language(), QStringLiteral("ger"));
    const auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine->videoController());
    ASSERT_TRUE(output);
    ASSERT_GE(MpvLibrary::api().set_property_string(output->core().get(), "aid", "1"), 0);
    QCoro::Task<> picking = controller->selectSubtitleTrack(german);
    const ChannelPtr next = makeChannel(serveSubtitledMovie(QStringLiteral("/next.mkv")), {}, QStringLiteral("Next"));
    const std::size_t from = recorder.size();
    runTask(controller->selectChannel(next), kPlaybackLimit);
    runTask(std::move(picking), kPlaybackLimit);

    EXPECT_TRUE(spinUntil([&] { return settledOn(next); }, kPlaybackLimit))
        << "aid " << testing::readMpvString(*engine, "aid").value_or("none").toStdString() << ", sid "
        << testing::readMpvString(*engine, "sid").value_or("none").toStdString();
    const auto showsASubtitle = [](const PlaybackSnapshot &s) {
        return s.selectedSubtitleTrack() && !s.selectedSubtitleTrack()->isDisabled();
    };
    EXPECT_FALSE(recorder.any(showsASubtitle, from));
}

} // namespace
} // namespace nimbral
