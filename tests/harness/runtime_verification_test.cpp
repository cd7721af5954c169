/*
 * The automated runtime verification is run here on a controller built from fakes, and its log,
 * screenshots, fullscreen calls and engine requests are checked. RuntimeVerificationRun prepares
 * the controller in its constructor, optionally with a loaded playlist; a test then sets the
 * script fields and calls run(). During the run, a hook on the timers publishes the scripted
 * tracks at the 7 s wait, and callbacks collect what the verification asks for. The tests vary the
 * channel count, the tracks, a failing fullscreen and the built-in samples.
 */
#include "harness/runtime_verification.h"

#include "application/player_controller.h"
#include "harness/immediate_timer_source.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::ImmediateTimerSource;
using testing::runTask;

const QString kRuntimeVerifierTag = QStringLiteral("RuntimeVerifier");

// The runtime verification on a controller of fakes whose time passes at once. The playback that the
// engine reports 7 s into the first channel is what `tracksAfterOpening` says.
class RuntimeVerificationRun {
public:
    // A count of zero skips the import, leaving the controller initialized but without channels.
    explicit RuntimeVerificationRun(int channelCount) {
        PlayerController &controller = rig.build();
        runTask(controller.initialize(false));
        if (channelCount > 0) {
            DocumentBuilder document;
            // Counting starts at 1, so the channel called "Channel 4" is the fourth in the list.
            for (int i = 1; i <= channelCount; ++i)
                document.channel(QStringLiteral("c%1").arg(i), QStringLiteral("News"),
                                 QStringLiteral("Channel %1").arg(i));
            // The result has to be queued before the load, which takes it from the fake loader.
            rig.playlistLoader->results.push(document.build());
            runTask(controller.loadPlaylistFromUrl(QStringLiteral("http://127.0.0.1:9/start.m3u")));
        }
        // Later imports of the fake loaders come back empty.
        rig.playlistLoader->results = {};
        // The hook runs before the timer fires, so the tracks are already published when the code
        // waiting those 7 s resumes. Without scripted tracks nothing is published and the playback
        // state stays as the engine left it.
        timers.beforeFiring = [this](std::chrono::milliseconds interval) {
            if (interval != 7s || !tracksAfterOpening) return;
            rig.engine.publish(rig.engine.current().copyWith(*tracksAfterOpening));
        };
    }

    void run() {
        runTask(runAutomatedRuntimeVerification(RuntimeVerificationTools{
                    .controller = rig.controller(),
                    .logger = rig.logger,
                    .timers = timers,
                    .samplePlaylistFile = QStringLiteral("/samples/authorized_public_streams.m3u"),
                    .testPlaylistUrl = QStringLiteral("http://127.0.0.1:9/master.m3u8"),
                    .screenshot = [this](QString fileName) -> QCoro::Task<> {
                        // The name is taken by value, so the coroutine frame owns its copy for as
                        // long as it runs.
                        screenshots.append(fileName);
                        co_return;
                    },
                    .nativeFullscreen = [this](bool enter) -> QCoro::Task<> {
                        // The call is recorded before the possible throw, so a failed attempt
                        // still appears in the list.
                        fullscreenCalls.append(enter);
                        // Thrown inside a coroutine, the exception is kept in the task and comes
                        // out where the verification awaits it, not at the call.
                        if (fullscreenFails) throw std::runtime_error("no fullscreen here");
                        co_return;
                    },
                }),
                nimbral::testing::kPatientWait);
    }

    // Only entries of exactly this level are returned, so warnings have to be asked for
    // separately.
    QStringList lines(LogLevel level = LogLevel::info) const {
        QStringList found;
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == kRuntimeVerifierTag && entry.level() == level) found.append(entry.message());
        return found;
    }
    // The names come in request order, one for each request, which lets tests check positions as
    // well as presence.
    QStringList openedNames() const {
        QStringList names;
        for (const PlaybackRequest &request : rig.engine.openRequests)
            names.append(request.channel() ? request.channel()->name() : QString());
        return names;
    }

    ControllerRig rig;
    ImmediateTimerSource timers;
    std::optional<PlaybackSnapshot::Changes> tracksAfterOpening;
    // Read at the moment of the fullscreen call, so it has to be set before run().
    bool fullscreenFails = false;
    QStringList screenshots;
    QList<bool> fullscreenCalls;
};

MediaTrackInfo track(const char *id) {
    return MediaTrackInfo(QString::fromUtf8(id), QStringLiteral("Track ") + QString::fromUtf8(id));
}

TEST(RuntimeVerificationTest, WalksEveryStepWithFourChannelsOnScreen) {
    // With five channels, settling on the fourth after the rapid switch can be told apart from
    // settling on the last one.
    RuntimeVerificationRun run(5);
    // The off entry is in the subtitle list but is not counted as a track, so the step 2 line
    // reports subtitleTracks=1 for these two entries.
    run.tracksAfterOpening = PlaybackSnapshot::Changes{
        .status = PlaybackStatus::playing,
        .audioTracks = QList<MediaTrackInfo>{track("a1"), track("a2")},
        .subtitleTracks = QList<MediaTrackInfo>{MediaTrackInfo::subtitlesOff(), track("s1")},
    };
    run.run();

    const QStringList lines = run.lines();
    // Guards the front() and back() calls below, which are undefined on an empty list.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.front(), "=== Starting Automated Windows Desktop Runtime Verification ===");
    EXPECT_EQ(lines.back(), "=== Completed Automated Windows Desktop Runtime Verification ===");
    EXPECT_TRUE(lines.contains("Step 1: Opening multi-track HLS channel \"Channel 1\""));
    EXPECT_TRUE(lines.contains("Step 2: Active playback state: status=playing, resolution=pending, audioTracks=2, "
                               "subtitleTracks=1"));
    EXPECT_TRUE(lines.contains("Entered native Windows fullscreen."));
    EXPECT_TRUE(lines.contains("Exited native Windows fullscreen."));
    EXPECT_EQ(run.fullscreenCalls, (QList<bool>{true, false}));
    // The second audio track and the first real subtitle track, each once.
    EXPECT_EQ(run.rig.engine.script.callsOf("selectAudioTrack").size(), 1);
    EXPECT_TRUE(run.rig.engine.script.callsOf("selectAudioTrack").front().contains("a2"));
    EXPECT_EQ(run.rig.engine.script.callsOf("selectSubtitleTrack").size(), 1);
    EXPECT_TRUE(run.rig.engine.script.callsOf("selectSubtitleTrack").front().contains("s1"));
    EXPECT_FALSE(run.rig.controller().isFullscreen());
    EXPECT_FALSE(run.rig.controller().isTheaterMode());

    // The order is that of the captures, not of the numbers in the names: 07 is taken before 05
    // and 06.
    EXPECT_EQ(run.screenshots,
              (QStringList{"01_hls_playback_multitrack.png", "02_audio_subtitle_tracks_active.png",
                           "03_theater_mode.png", "04_rapid_switch_live_stream.png", "07_xtream_live_tv_loaded.png",
                           "05_error_and_bounded_retry.png", "06_10000_channel_benchmark.png"}));
    // Rapid switching settles on the fourth channel; the failing sample plays after the malformed address,
    // and the run ends on the first built-in sample.
    const QStringList opened = run.openedNames();
    EXPECT_TRUE(lines.contains("After rapid switch, active channel is \"Channel 4\" with status=opening, "
                               "resolution=N/A."));
    EXPECT_TRUE(opened.contains("[Fault Test] HTTP 404 Unavailable Stream"));
    EXPECT_EQ(opened.back(), "Apple BipBop Advanced (Multi-Audio & Subtitles)");
    EXPECT_EQ(run.rig.controller().liveSearchQuery(), "");

    // The secrets of the remote import stay out of the log.
    for (const SafeLogEntry &entry : run.rig.logger.entries()) {
        // Entries of any tag and level are searched here, not just the verifier's own lines,
        // because other parts of the controller share this logger.
        EXPECT_FALSE(entry.message().contains("hidden_keystone_586")) << entry.message().toStdString();
        EXPECT_FALSE(entry.message().contains("hidden_tkn_414")) << entry.message().toStdString();
    }
}

TEST(RuntimeVerificationTest, TrackStepsRunOnlyForTracksToChooseFrom) {
    struct Case {
        const char *name;
        QList<MediaTrackInfo> audio;
        QList<MediaTrackInfo> subtitles;
        int audioSelections;
        int subtitleSelections;
    };
    // One audio track leaves nothing to switch to, and an off entry alone offers no subtitles, so
    // neither leads to a selection. The last row has a second audio track and expects a single
    // audio selection.
    const Case cases[] = {
        {"one audio track, only the off entry", {track("a1")}, {MediaTrackInfo::subtitlesOff()}, 0, 0},
        {"no tracks at all", {}, {}, 0, 0},
        {"two audio tracks, no subtitles", {track("a1"), track("a2")}, {MediaTrackInfo::subtitlesOff()}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run for each case keeps the selection counts and recorded waits from adding up.
        RuntimeVerificationRun run(1);
        run.tracksAfterOpening = PlaybackSnapshot::Changes{.audioTracks = c.audio, .subtitleTracks = c.subtitles};
        run.run();
        EXPECT_EQ(run.rig.engine.script.count("selectAudioTrack"), c.audioSelections);
        EXPECT_EQ(run.rig.engine.script.count("selectSubtitleTrack"), c.subtitleSelections);
        // A selection is followed by its own 2 s wait. The two cases without selections give 3
        // such waits, and the case with two audio tracks gives 3+1+0 = 4.
        const qsizetype twoSecondWaits = std::count(run.timers.intervals.begin(), run.timers.intervals.end(), 2s);
        // Besides the track waits: the start, the fullscreen pause and the synthetic load.
        EXPECT_EQ(twoSecondWaits, 3 + c.audioSelections + c.subtitleSelections);
    }
}

TEST(RuntimeVerificationTest, WithoutChannelsItGoesFromTheStartLineToTheImports) {
    RuntimeVerificationRun run(0);
    run.run();
    const QStringList lines = run.lines();
    ASSERT_GE(lines.size(), 2);
    // Index 1 is the line right after the start line, so the channel steps must be skipped without
    // logging at info level.
    EXPECT_TRUE(lines.at(1).startsWith("Step 5: Testing local M3U file import"));
    // The four screenshots numbered 01 to 04 belong to the channel steps and must be missing here.
    EXPECT_EQ(run.screenshots, (QStringList{"07_xtream_live_tv_loaded.png", "05_error_and_bounded_retry.png",
                                            "06_10000_channel_benchmark.png"}));
    EXPECT_TRUE(run.fullscreenCalls.isEmpty());
    // The fake loaders have no results queued, yet both imports are still tried once and the run
    // goes on to its last line.
    EXPECT_EQ(run.rig.playlistLoader->script.count("loadFromFile"), 1);
    EXPECT_EQ(run.rig.xtream->script.count("connectAndLoadLibrary"), 1);
    EXPECT_EQ(lines.back(), "=== Completed Automated Windows Desktop Runtime Verification ===");
}

TEST(RuntimeVerificationTest, AFailingFullscreenIsNotedAndSkipsTheRestOfItsBlock) {
    RuntimeVerificationRun run(2);
    run.fullscreenFails = true;
    run.run();
    EXPECT_EQ(run.lines(LogLevel::warning), QStringList{"Fullscreen transition note: no fullscreen here"});
    // There is no matching false: once entering has failed, leaving is not attempted.
    EXPECT_EQ(run.fullscreenCalls, QList<bool>{true});
    EXPECT_FALSE(run.lines().contains("Entered native Windows fullscreen."));
    // With two channels the rapid switch settles on the second; nothing played yet gives no resolution.
    EXPECT_TRUE(run.lines().contains("Step 2: Active playback state: status=opening, resolution=pending, "
                                     "audioTracks=0, subtitleTracks=0"));
    EXPECT_TRUE(run.lines().contains("After rapid switch, active channel is \"Channel 2\" with status=opening, "
                                     "resolution=N/A."));
    // The failure is contained in its block, so the run still reaches its closing line.
    EXPECT_EQ(run.lines().back(), "=== Completed Automated Windows Desktop Runtime Verification ===");
}

TEST(RuntimeVerificationTest, WithoutTheFaultSampleTheLastChannelPlays) {
    RuntimeVerificationRun run(0);
    // The queued document replaces the built-in samples with two channels, neither of them the
    // fault sample. Starting without channels keeps earlier opens out of the list, which makes the
    // exact count of three possible.
    run.rig.parser->parsed.push(DocumentBuilder()
                                    .sourceType(PlaylistSourceType::builtInSample)
                                    .channel("x1", "Samples", "Sample One")
                                    .channel("x2", "Samples", "Sample Two")
                                    .build());
    run.run();
    const QStringList opened = run.openedNames();
    // The malformed address, then the last sample instead of the missing fault sample, then the first.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(1), "Sample Two");
    EXPECT_EQ(opened.at(2), "Sample One");
}

} // namespace
} // namespace nimbral
