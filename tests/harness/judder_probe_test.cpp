/*
 * Runs the whole judder probe against a controller built from fakes, with timers that fire on the
 * next event-loop turn, so windows of several seconds pass almost at once. ProbeRun prepares the
 * library, hands the probe its tools and records what the probe does with them. As each wait ends,
 * the timer hook can deliver frame timings or change the engine's status before the probe resumes.
 * The tests then read the log lines, the open requests and the recorded calls.
 */
#include "application/player_controller.h"
#include "harness/immediate_timer_source.h"
#include "harness/judder_probe.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::ImmediateTimerSource;
using testing::runTask;

// Two different addresses, so opened() shows which one a fallback item used: the live feed takes
// the first, the movie the second.
const QString kStream = QStringLiteral("http://127.0.0.1:9/live.m3u8");
const QString kPlaylist = QStringLiteral("http://127.0.0.1:9/master.m3u8");

// The probe on a controller of fakes whose time passes at once. Every 4 s wait (the two halves of an 8 s
// window) delivers one batch of two frames; the 6 s windows see none.
class ProbeRun {
public:
    // Without a document the controller is initialized but no playlist is loaded, which leaves the
    // library empty. With one, the result must be queued before the load that consumes it.
    explicit ProbeRun(std::optional<PlaylistDocumentPtr> document = std::nullopt) {
        PlayerController &controller = rig.build();
        runTask(controller.initialize(false));
        if (document) {
            rig.playlistLoader->results.push(*document);
            runTask(controller.loadPlaylistFromUrl(QStringLiteral("http://127.0.0.1:9/source.m3u")));
        }
        // Drops scripted results still queued, so a load during the probe cannot pick up one meant
        // for the setup.
        rig.playlistLoader->results = {};
        // The hook captures this object, so a ProbeRun must stay where it was built while timers
        // can fire.
        timers.beforeFiring = [this](std::chrono::milliseconds interval) {
            // The handler is empty until the probe subscribes. The four numbers are microsecond
            // marks: build runs from the first to the second, raster from the third to the fourth.
            // The first frame gives 4000 - 0 = 4.00 ms and 25000 - 5000 = 20.00 ms, the second
            // 2.50 ms and 7.00 ms.
            if (interval == 4s && onBatch)
                onBatch({FrameTiming{0, 4000, 5000, 25000}, FrameTiming{30000, 32500, 33000, 40000}});
            // Published before the waiting code is called back, so the probe already sees the
            // engine playing when its wait ends.
            if (interval == playingAfter) {
                PlaybackSnapshot::Changes playing;
                playing.status = PlaybackStatus::playing;
                rig.engine.publish(rig.engine.current().copyWith(playing));
            }
        };
    }

    void run() {
        QCoro::Task<> probe = runJudderProbe(JudderProbeTools{
            .controller = rig.controller(),
            .logger = rig.logger,
            .timers = timers,
            .testStreamUrl = kStream,
            .testPlaylistUrl = kPlaylist,
            .engineDiagnostics = [this]() -> QCoro::Task<MpvDiagnostics> {
                // Thrown inside a coroutine, so the error surfaces where the probe awaits the
                // reading, not where it calls the function.
                if (diagnosticsFail) throw std::runtime_error("the engine is gone");
                MpvDiagnostics values;
                values.insertOrAssign(QStringLiteral("frame-drop-count"), QString::number(dropCount));
                // Each reading raises the counter by 3, so a window that reads once before and
                // once after shows a growth of 3.
                dropCount += 3;
                co_return values;
            },
            .setHardwareDecoding = [this](QString value) -> QCoro::Task<> {
                hardwareDecoding.append(value);
                co_return;
            },
            .nativeFullscreen = [this](bool enter) -> QCoro::Task<> {
                fullscreenCalls.append(enter);
                // The call is recorded before it fails, which lets a test check that the probe
                // carries on without native fullscreen. The co_return after the throw is never
                // reached, but it makes the lambda a coroutine; without it the throw would leave
                // the call itself.
                throw std::runtime_error("no fullscreen here");
                co_return;
            },
            .gpuTelemetry = []() -> QCoro::Task<QString> { co_return QStringLiteral("unavailable"); },
            .residentMegabytes = [] { return QStringLiteral("321.0"); },
            .watchFrameTimings = [this](FrameTimingBatchHandler handler) -> std::unique_ptr<QObject> {
                onBatch = std::move(handler);
                auto listener = std::make_unique<QObject>();
                // Ownership passes to the probe. The QPointer only observes, and turns null once
                // the probe destroys the listener.
                frameListener = listener.get();
                return listener;
            },
        });
        // Drives the event loop until the probe ends, and lets an exception from the probe out to
        // the test.
        runTask(std::move(probe), nimbral::testing::kPatientWait);
    }

    QStringList lines() const {
        QStringList found;
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == QStringLiteral("JudderDiag")) found.append(entry.message());
        return found;
    }
    QStringList windowLabels() const {
        QStringList labels;
        // Takes the text between the brackets: in "[AB] (8s)" the closing one is at index 3, so 3
        // - 1 = 2 characters are read from index 1.
        for (const QString &line : lines())
            if (line.startsWith(u'[')) labels.append(line.mid(1, line.indexOf(u']') - 1));
        return labels;
    }
    QStringList opened() const {
        QStringList opened;
        for (const PlaybackRequest &request : rig.engine.openRequests)
            opened.append(request.channel()->name() + QStringLiteral(" <") + request.channel()->streamUrl() +
                          QLatin1Char('>'));
        return opened;
    }

    ControllerRig rig;
    ImmediateTimerSource timers;
    // The length of the wait at whose end the engine reports playing. The default of -1 matches no
    // wait, so nothing is published.
    std::chrono::milliseconds playingAfter{-1};
    FrameTimingBatchHandler onBatch;
    QPointer<QObject> frameListener;
    QStringList hardwareDecoding;
    QList<bool> fullscreenCalls;
    bool diagnosticsFail = false;
    int dropCount = 0;
};

TEST(JudderProbeTest, WithoutASourceItFallsBackForLiveTvAndMoviesAndSkipsTheRefreshWindow) {
    ProbeRun run;
    run.run();

    EXPECT_EQ(run.lines().mid(0, 2),
              QStringList({"=== STARTING EMPIRICAL PLAYBACK JUDDER DIAGNOSTIC PROBE ===",
                           "Loaded library: channels=0, movies=0, series=0, continueWatching=0"}));
    EXPECT_EQ(run.windowLabels(),
              QStringList({"1_LIVE_TV_NORMAL_WINDOW_STEADY", "2_LIVE_TV_FULLSCREEN", "3A_LIVE_TV_HWDEC_DISABLED_SW",
                           "3B_LIVE_TV_HWDEC_D3D11VA", "3C_LIVE_TV_HWDEC_AUTOSAFE", "5_MOVIE_VOD_PLAYBACK",
                           "6_SERIES_EPISODE_PLAYBACK"}));
    // Two open requests serve seven windows: the windows between the first and the movie keep the
    // live feed, and with no series in the library the last one opens nothing more.
    EXPECT_EQ(run.opened(), QStringList({"Big Buck Bunny 1080p60 Diagnostic Feed <" + kStream + ">",
                                         "Movie VOD Diagnostic Stream <" + kPlaylist + ">"}));
    EXPECT_EQ(run.hardwareDecoding, QStringList({"no", "d3d11va", "auto-safe"}));
    // Leaving is still requested although entering failed.
    EXPECT_EQ(run.fullscreenCalls, QList<bool>({true, false}));
    EXPECT_FALSE(run.rig.controller().isFullscreen());
    EXPECT_EQ(run.rig.engine.current().status(), PlaybackStatus::idle);
    EXPECT_TRUE(run.frameListener.isNull());

    // Each window counts only its own frames and drops: the batch of an 8 s window is not seen by a 6 s one.
    const QStringList lines = run.lines();
    const auto lineOf = [&lines](const char *label) {
        for (const QString &line : lines)
            if (line.startsWith(QLatin1Char('[') + QString::fromLatin1(label) + QLatin1Char(']'))) return line;
        // An unknown label gives an empty string, so the expectations below fail instead of
        // crashing.
        return QString();
    };
    EXPECT_TRUE(lineOf("1_LIVE_TV_NORMAL_WINDOW_STEADY")
                    .startsWith(u"[1_LIVE_TV_NORMAL_WINDOW_STEADY] (8s) | MPV: codec=null hwdecCfg=null"));
    // The first reading is 0 and the second 3. Counters absent from the fake's readings grow by 0
    // and show null as their total.
    EXPECT_TRUE(lineOf("1_LIVE_TV_NORMAL_WINDOW_STEADY")
                    .contains(u" voDrop=+3(tot:3) decDrop=+0(tot:null) mistimed=+0(tot:null) "))
        << lineOf("1_LIVE_TV_NORMAL_WINDOW_STEADY").toStdString();
    // Two 4 s halves bring two batches, hence four frames. Build averages (4.00 + 2.50) / 2 = 3.25
    // ms and raster (20.00 + 7.00) / 2 = 13.50 ms; the two 20 ms rasters are the ones above 16.6
    // ms.
    EXPECT_TRUE(lineOf("2_LIVE_TV_FULLSCREEN")
                    .contains(u" uiFrames=4 buildAvg=3.25ms buildP95=4.00ms buildMax=4.00ms build>6.1ms=0 "
                              u"build>16.6ms=0 rasterAvg=13.50ms rasterP95=20.00ms rasterMax=20.00ms "
                              u"raster>16.6ms=2 | SYS: RAM=321.0MB unavailable"))
        << lineOf("2_LIVE_TV_FULLSCREEN").toStdString();
    EXPECT_TRUE(lineOf("3A_LIVE_TV_HWDEC_DISABLED_SW").contains(u" uiFrames=0 buildAvg=0.00ms "));
}

TEST(JudderProbeTest, PlaysThePreferredItemsOfTheSourceAndMeasuresItsBackgroundRefresh) {
    DocumentBuilder document;
    // "Third choice" comes first in the document, so opening "Second choice" shows that the pick
    // goes by preference and not by position.
    document.channel(QStringLiteral("xtream_live_7866"), QStringLiteral("News"), QStringLiteral("Third choice"))
        .channel(QStringLiteral("xtream_live_33806"), QStringLiteral("News"), QStringLiteral("Second choice"))
        .movie(QStringLiteral("xtream_vod_1506988"), QStringLiteral("Films"), QStringLiteral("Second movie"));
    ProbeRun run(document.build());
    run.playingAfter = 6s;
    run.run();

    EXPECT_EQ(run.lines().at(1), QStringLiteral("Loaded library: channels=2, movies=1, series=0, continueWatching=0"));
    EXPECT_TRUE(run.windowLabels().contains(QStringLiteral("4_LIVE_TV_DURING_BACKGROUND_REFRESH")));
    // Stops the test here if a request is missing, since the lines below index the list.
    ASSERT_EQ(run.rig.engine.openRequests.size(), 2u);
    EXPECT_EQ(run.rig.engine.openRequests[0].channel()->name(), QStringLiteral("Second choice"));
    EXPECT_EQ(run.rig.engine.openRequests[1].channel()->name(), QStringLiteral("Second movie"));
}

TEST(JudderProbeTest, AFailingStepReachesTheCallerWithBothListenersRemoved) {
    ProbeRun run;
    run.diagnosticsFail = true;
    EXPECT_THROW(run.run(), std::runtime_error);
    EXPECT_TRUE(run.frameListener.isNull());
    // A change listener left behind would now reach the destroyed probe, which the sanitizer reports.
    run.rig.controller().setFullscreen(true);
    EXPECT_FALSE(run.lines().contains(QStringLiteral("=== COMPLETED EMPIRICAL PLAYBACK JUDDER DIAGNOSTIC PROBE ===")));
}

} // namespace
} // namespace nimbral
