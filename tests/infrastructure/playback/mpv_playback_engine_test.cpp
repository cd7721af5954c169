#include "infrastructure/playback/mpv_core.h"
#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_playback_engine.h"

#include "infrastructure/playback/mpv_engine_fixture.h"
#include "infrastructure/playback/mpv_video_output.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/inotify.h>
#include <unistd.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::drainDetachedTasks;
using testing::hasLogLine;
using testing::kPlaybackLimit;
using testing::liveRequest;
using testing::LoopbackHttpServer;
using testing::makeChannel;
using testing::ManualTimerSource;
using testing::RecordedRequest;
using testing::runTask;
using testing::ScriptedResponse;
using testing::SilentTcpServer;
using testing::SnapshotRecorder;
using testing::spinUntil;

bool isStatus(const PlaybackSnapshot &s, PlaybackStatus status) {
    return s.status() == status;
}

QList<QByteArray> headerValues(const RecordedRequest &request, const QByteArray &name) {
    QList<QByteArray> values;
    for (const auto &[key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) values.append(value);
    return values;
}

class MpvPlaybackEngineTest : public testing::MpvEngineFixture {};

TEST_F(MpvPlaybackEngineTest, ValidStreamGoesFromOpeningToPlayingWithSizeAndTracks) {
    const ChannelPtr channel = makeChannel(server.url(QStringLiteral("/bars.ts")));
    runTask(engine->open(liveRequest(channel)), kPlaybackLimit);
    ASSERT_TRUE(waitForPlaying(channel));
    // The size and the tracks are reported apart, and either may come after playing.
    ASSERT_TRUE(spinUntil(
        [&] {
            return recorder.last().videoWidth().has_value() && !recorder.last().audioTracks().isEmpty() &&
                   recorder.last().audioTracks().first().id() != QStringLiteral("auto");
        },
        kPlaybackLimit));

    std::size_t openingAt = 0;
    while (recorder.all()[openingAt].activeChannel() != channel)
        ++openingAt;
    const PlaybackSnapshot &opening = recorder.all()[openingAt];
    EXPECT_EQ(opening.status(), PlaybackStatus::opening);
    EXPECT_EQ(opening.activeChannel(), channel);
    EXPECT_EQ(opening.sanitizedStreamUrl(), server.url(QStringLiteral("/bars.ts")));
    EXPECT_FALSE(recorder.any([](const PlaybackSnapshot &s) { return s.error().has_value(); }));

    const PlaybackSnapshot &now = recorder.last();
    EXPECT_EQ(now.videoWidth(), 320);
    EXPECT_EQ(now.videoHeight(), 180);
    ASSERT_EQ(now.audioTracks().size(), 1);
    EXPECT_EQ(now.audioTracks().first().codec(), QStringLiteral("aac"));
    EXPECT_EQ(now.audioTracks().first().channels(), 1);
    EXPECT_EQ(now.selectedAudioTrack(), now.audioTracks().first());
    ASSERT_EQ(now.subtitleTracks().size(), 1);
    EXPECT_TRUE(now.subtitleTracks().first().isDisabled());
    EXPECT_EQ(now.selectedSubtitleTrack(), MediaTrackInfo::subtitlesOff());
    EXPECT_TRUE(hasLogLine(logger, QStringLiteral("Video frame decoded: width=320, height=180 for \"Bars\".")));
}

// A machine without a sound device still shows the picture at its own pace: libmpv's failed audio output is
// no stream error. Without its silent fallback libmpv logs the failure as an error of the player itself.
TEST_F(MpvPlaybackEngineTest, StreamPlaysOnWhenNoAudioOutputOpens) {
    struct Case {
        const char *name;
        bool silentFallback;
        QString audioOutputInUse; // "" when libmpv has none
    };
    const Case cases[] = {
        {"silent fallback", true, QStringLiteral("null")},
        {"no audio output at all", false, QString()},
    };
    const QString noSoundLine = QStringLiteral("Could not open/initialize audio device -> no sound.");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MpvPlaybackEngineSettings settings = headless(std::make_shared<ManualTimerSource>());
        settings.audioOutput = QStringLiteral("alsa");
        settings.audioDevice = QStringLiteral("alsa/nimbral-no-such-sound-device");
        QStringList audioErrors; // outlives the engine that reports into it
        MpvPlaybackEngine silent(logger, settings);
        SnapshotRecorder snapshots(silent);
        runTask(silent.initialize());
        auto *player = silent.findChild<MpvCore *>();
        ASSERT_NE(player, nullptr);
        QObject::connect(player, &MpvCore::logMessage,
                         [&](const QString &level, const QString &module, const QString &text) {
                             if (level == QStringLiteral("error") &&
                                 (module.startsWith(QStringLiteral("ao")) || text.contains(noSoundLine)))
                                 audioErrors.append(module + QStringLiteral(": ") + text.trimmed());
                         });
        if (!c.silentFallback) {
            const auto output = std::dynamic_pointer_cast<MpvVideoOutput>(silent.videoController());
            ASSERT_GE(MpvLibrary::api().set_property_string(output->core().get(), "audio-fallback-to-null", "no"), 0);
        }

        const std::size_t requestsBefore = server.requests().size();
        // The ten seconds of the movie: a busy machine may hand over the reports of two or more seconds at once,
        // and the four of the clip could end before the checks below.
        const QString address = serveSubtitledMovie(QStringLiteral("/silent-%1.mkv").arg(c.silentFallback));
        ASSERT_FALSE(address.isEmpty()) << "the generated subtitled movie is missing";
        const ChannelPtr channel = makeChannel(address);
        runTask(silent.open(liveRequest(channel)), kPlaybackLimit);
        const auto position = [&] { return snapshots.last().position(); };
        const auto failed = [&] { return snapshots.last().error().has_value(); };
        ASSERT_TRUE(spinUntil([&] { return failed() || position() >= 500ms; }, kPlaybackLimit));
        ASSERT_FALSE(failed()) << snapshots.last().error()->technicalDetails().value_or(QString()).toStdString();
        const auto startedAt = std::chrono::steady_clock::now();
        const auto startPosition = position();
        ASSERT_TRUE(spinUntil([&] { return failed() || position() >= startPosition + 2s; }, kPlaybackLimit));
        const auto elapsed = std::chrono::steady_clock::now() - startedAt;

        // The output really failed to open, in the way the case names.
        ASSERT_FALSE(audioErrors.isEmpty());
        EXPECT_EQ(audioErrors.join(QLatin1Char('\n')).contains(noSoundLine), !c.silentFallback)
            << audioErrors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(testing::readMpvString(silent, "current-ao").value_or(QString()), c.audioOutputInUse);

        // Two seconds of the movie take about two seconds, not a burst.
        EXPECT_GE(elapsed, 1500ms);
        EXPECT_EQ(snapshots.last().status(), PlaybackStatus::playing);
        EXPECT_EQ(snapshots.last().videoWidth(), 320);
        EXPECT_EQ(snapshots.last().videoHeight(), 180);
        EXPECT_FALSE(snapshots.any([](const PlaybackSnapshot &s) { return s.error().has_value(); }));
        EXPECT_EQ(server.requests().size(), requestsBefore + 1); // opened once, never again
        runTask(silent.stop());
        EXPECT_TRUE(drainDetachedTasks());
    }
}

// libmpv reports a picture size once; when that report comes while the load's last reply is still on its
// way, the stream must keep it.
TEST_F(MpvPlaybackEngineTest, ASizeReportedWhileTheLoadFinishesIsKept) {
    ScriptedResponse held;
    held.headers = {{"Content-Type", "video/mp2t"}};
    held.body = testing::testAudioStreamBytes();
    ASSERT_FALSE(held.body.isEmpty());
    held.headDelay = std::chrono::milliseconds(500);
    server.route(QStringLiteral("/tone.ts"), held);
    const ChannelPtr channel = makeChannel(server.url(QStringLiteral("/tone.ts")));

    QCoro::Task<> opening = engine->open(liveRequest(channel));
    // The file has started (which reports buffering) and its answer is held back.
    ASSERT_TRUE(
        spinUntil([&] { return requestFor("/tone.ts") && recorder.last().status() == PlaybackStatus::buffering; },
                  kPlaybackLimit));
    // The stream itself has no picture, so this is the only size the engine ever sees.
    MpvCore *core = engine->findChild<MpvCore *>();
    ASSERT_NE(core, nullptr);
    emit core->propertyChanged(QStringLiteral("video-params"),
                               QVariantMap{{QStringLiteral("dw"), 640}, {QStringLiteral("dh"), 360}});
    EXPECT_FALSE(recorder.last().videoWidth().has_value());

    runTask(std::move(opening), kPlaybackLimit);
    EXPECT_EQ(recorder.last().videoWidth(), 640);
    EXPECT_EQ(recorder.last().videoHeight(), 360);
    ASSERT_TRUE(waitForPlaying(channel));
}

TEST_F(MpvPlaybackEngineTest, OfTwoQuickOpensOnlyTheSecondLoads) {
    server.route(QStringLiteral("/first.ts"), streamResponse());
    const ChannelPtr first = makeChannel(server.url(QStringLiteral("/first.ts")), {}, QStringLiteral("First"));
    const ChannelPtr second = makeChannel(server.url(QStringLiteral("/bars.ts")), {}, QStringLiteral("Second"));

    QCoro::Task<> firstOpen = engine->open(liveRequest(first));
    runTask(engine->open(liveRequest(second)), kPlaybackLimit);
    runTask(std::move(firstOpen)); // returns quietly after its stop
    ASSERT_TRUE(waitForPlaying(second));

    EXPECT_EQ(requestFor("/first.ts"), nullptr);
    EXPECT_NE(requestFor("/bars.ts"), nullptr);
    EXPECT_FALSE(recorder.any([](const PlaybackSnapshot &s) { return s.status() == PlaybackStatus::error; }));
    // After the second opening, nothing speaks for the first channel again.
    std::size_t secondOpening = 0;
    while (recorder.all()[secondOpening].activeChannel() != second)
        ++secondOpening;
    EXPECT_FALSE(recorder.any([&](const PlaybackSnapshot &s) { return s.activeChannel() == first; }, secondOpening));
}

// libmpv loads on a thread of its own; whatever the engine is asked meanwhile waits for it, except the
// opening snapshot, and the calls share one player, set up once, with the volume asked for before it existed.
TEST_F(MpvPlaybackEngineTest, CallsWhileLibmpvLoadsShareOnePlayerThatTheOpenWaitsFor) {
    QPromise<void> library;
    library.start();
    MpvPlaybackEngineSettings settings = headless(std::make_shared<ManualTimerSource>());
    settings.libraryLoaded = [loaded = library.future()] { return loaded; };
    MpvPlaybackEngine loading(logger, settings);
    SnapshotRecorder snapshots(loading);
    const ChannelPtr channel = makeChannel(server.url(QStringLiteral("/bars.ts")), {}, QStringLiteral("Bars"));

    QCoro::Task<> initialization = loading.initialize();
    QCoro::Task<> opening = loading.open(liveRequest(channel));
    QCoro::Task<> secondInitialization = loading.initialize();
    runTask(loading.setVolume(40));
    EXPECT_EQ(loading.videoController(), nullptr);
    EXPECT_FALSE(initialization.isReady());
    EXPECT_FALSE(opening.isReady());
    // The channel already shows connecting: the open answers before it waits for the player.
    EXPECT_TRUE(snapshots.any([&](const PlaybackSnapshot &s) {
        return s.activeChannel() == channel && s.status() == PlaybackStatus::opening;
    }));

    library.finish();
    runTask(std::move(initialization), kPlaybackLimit);
    runTask(std::move(secondInitialization), kPlaybackLimit);
    runTask(std::move(opening), kPlaybackLimit);
    EXPECT_TRUE(spinUntil(
        [&] {
            return snapshots.any([&](const PlaybackSnapshot &s) {
                return s.activeChannel() == channel && s.status() == PlaybackStatus::playing;
            });
        },
        kPlaybackLimit));
    EXPECT_EQ(testing::countLogLines(logger, QStringLiteral("libmpv playback engine ready")), 1u);
    EXPECT_EQ(testing::readMpvDouble(loading, "volume"), 40.0);
    runTask(loading.stop());
}

TEST_F(MpvPlaybackEngineTest, OnlyNonLiveRequestsResumeAtTheirPosition) {
    struct Case {
        const char *name;
        bool isLive;
        std::chrono::microseconds openingPosition;
        bool resumes;
    };
    // The live row comes first: the resume log line of the other row would otherwise be there already.
    const Case cases[] = {
        {"a live stream never resumes", true, 0us, false},
        {"a movie resumes where it stopped", false, 2s, true},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/resume%1.ts").arg(++row);
        // Without byte ranges libmpv could seek only in what it has read, which under load may not
        // yet reach the resume point.
        server.route(path, seekableStream());
        const ChannelPtr channel = makeChannel(server.url(path));
        const std::size_t from = recorder.size();
        runTask(engine->open(PlaybackRequest(channel, c.isLive, 2s)), kPlaybackLimit);
        ASSERT_TRUE(waitForPlaying(channel));

        std::size_t openingAt = from;
        while (recorder.all()[openingAt].activeChannel() != channel)
            ++openingAt;
        EXPECT_EQ(recorder.all()[openingAt].status(), PlaybackStatus::opening);
        EXPECT_EQ(recorder.all()[openingAt].position(), c.openingPosition);
        EXPECT_EQ(recorder.all()[openingAt].isLiveStream(), c.isLive);
        EXPECT_EQ(hasLogLine(logger, QStringLiteral("Seeking resumed stream \"Bars\" to 2s.")), c.resumes);
        if (c.resumes) {
            ASSERT_TRUE(spinUntil([&] { return recorder.last().position() >= 2s; }, kPlaybackLimit));
            // Played from the start, the clip would have shown its second second first.
            EXPECT_FALSE(recorder.any(
                [&](const PlaybackSnapshot &s) {
                    return s.activeChannel() == channel && s.position() >= 1s && s.position() < 2s;
                },
                from));
        }
    }
}

TEST_F(MpvPlaybackEngineTest, AddressWithoutSchemeStopsThePreviousStreamAndIsNotOpened) {
    const ChannelPtr playing = makeChannel(server.url(QStringLiteral("/bars.ts")));
    runTask(engine->open(liveRequest(playing)), kPlaybackLimit);
    ASSERT_TRUE(waitForPlaying(playing));
    const qsizetype requestsBefore = server.requests().size();
    const std::size_t from = recorder.size();

    const ChannelPtr invalid = makeChannel(QStringLiteral("stream.invalid/live.ts"), {}, QStringLiteral("Broken"));
    runTask(engine->open(liveRequest(invalid)));

    ASSERT_EQ(recorder.count([](const PlaybackSnapshot &s) { return isStatus(s, PlaybackStatus::error); }, from), 1u);
    const PlaybackSnapshot &rejected = recorder.last();
    ASSERT_EQ(rejected.status(), PlaybackStatus::error);
    EXPECT_EQ(rejected.activeChannel(), invalid);
    ASSERT_TRUE(rejected.error());
    EXPECT_EQ(rejected.error()->title(), QStringLiteral("Invalid Stream URL"));
    EXPECT_EQ(rejected.error()->message(), QStringLiteral("URL must include a scheme (http:// or https://)."));
    EXPECT_EQ(rejected.error()->technicalDetails(), QStringLiteral("Rejected URL: stream.invalid/live.ts"));
    EXPECT_FALSE(rejected.error()->isRetryable());
    EXPECT_TRUE(rejected.audioTracks().isEmpty());
    EXPECT_FALSE(rejected.videoWidth().has_value());
    EXPECT_EQ(server.requests().size(), requestsBefore);
    // The stream that played was stopped; libmpv goes idle just after it reports the end of the file.
    EXPECT_TRUE(spinUntil([&] { return testing::readMpvFlag(*engine, "idle-active") == true; }, kPlaybackLimit));
    EXPECT_TRUE(
        hasLogLine(logger, QStringLiteral("Rejected invalid stream URL for \"Broken\": stream.invalid/live.ts")));
}

TEST_F(MpvPlaybackEngineTest, ServerSeesTheAddressBeforeTheBarAndTheChannelHeaders) {
    struct Case {
        const char *name;
        QString suffix;
        HttpHeaders headers;
        QList<QByteArray> userAgents;
        QList<QPair<QByteArray, QByteArray>> present; // header name, value
        QList<QByteArray> absent;
    };
    const Case cases[] = {
        {"header suffix after the bar is cut",
         QStringLiteral("|User-Agent=Other&Referer=http://x/"),
         {},
         {"VLC/3.0.20 LibVLC/3.0.20"},
         {},
         {"Referer"}},
        {"channel user agent replaces the default",
         {},
         {{QStringLiteral("User-Agent"), QStringLiteral("Custom/1.0")}},
         {"Custom/1.0"},
         {},
         {}},
        {"a key in another case goes beside the default",
         {},
         {{QStringLiteral("user-agent"), QStringLiteral("lower/1")}},
         {"VLC/3.0.20 LibVLC/3.0.20", "lower/1"},
         {},
         {}},
        {"a value with a comma stays one header",
         {},
         {{QStringLiteral("X-Token"), QStringLiteral("a,b")}},
         {"VLC/3.0.20 LibVLC/3.0.20"},
         {{"X-Token", "a,b"}},
         {}},
        {"CR or LF drops the header instead of injecting one",
         {},
         {{QStringLiteral("X-Evil"), QStringLiteral("1\r\nX-Injected: 1")},
          {QStringLiteral("X-Bad\nName"), QStringLiteral("v")},
          {QStringLiteral("User-Agent"), QStringLiteral("Evil/1\r\nX-Injected: 2")},
          {QStringLiteral("X-Ok"), QStringLiteral("yes")}},
         {"VLC/3.0.20 LibVLC/3.0.20"},
         {{"X-Ok", "yes"}},
         {"X-Injected", "X-Evil", "X-Bad"}},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/h" + QByteArray::number(++row) + ".ts";
        server.route(QString::fromLatin1(path), streamResponse());
        const ChannelPtr channel = makeChannel(server.url(QString::fromLatin1(path)) + c.suffix, c.headers);
        runTask(engine->open(liveRequest(channel)), kPlaybackLimit);
        ASSERT_TRUE(waitForRequest(path));

        const RecordedRequest &request = *requestFor(path);
        EXPECT_EQ(headerValues(request, "User-Agent"), c.userAgents);
        for (const auto &[name, value] : c.present)
            EXPECT_EQ(headerValues(request, name), QList<QByteArray>{value});
        for (const QByteArray &name : c.absent)
            EXPECT_TRUE(headerValues(request, name).isEmpty()) << name.constData();
        EXPECT_EQ(recorder.last().sanitizedStreamUrl(), server.url(QString::fromLatin1(path)));
    }
}

TEST_F(MpvPlaybackEngineTest, ServerFailuresBecomeRetryableErrorClasses) {
    struct Case {
        const char *name;
        QString path;
        std::optional<ScriptedResponse> response; // none: no route, so 404
        QString title;
    };
    ScriptedResponse page;
    page.headers = {{"Content-Type", "text/html"}};
    page.body = "<html><body>Channel offline</body></html>";
    const Case cases[] = {
        {"404", QStringLiteral("/missing.ts"), std::nullopt, QStringLiteral("Stream Server Rejected or Unavailable")},
        {"web page instead of media", QStringLiteral("/page.ts"), page,
         QStringLiteral("Stream Unavailable or Unrecognized Response")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.response) server.route(c.path, *c.response);
        const std::size_t from = recorder.size();
        runTask(engine->open(liveRequest(makeChannel(server.url(c.path)))), kPlaybackLimit);
        ASSERT_TRUE(spinUntil(
            [&] { return recorder.any([](const PlaybackSnapshot &s) { return s.error().has_value(); }, from); },
            kPlaybackLimit));
        const PlaybackSnapshot &failed = recorder.last();
        EXPECT_EQ(failed.status(), PlaybackStatus::error);
        ASSERT_TRUE(failed.error());
        EXPECT_EQ(failed.error()->title(), c.title);
        EXPECT_TRUE(failed.error()->isRetryable());
        EXPECT_FALSE(timers->isActive(QStringLiteral("openingWatchdog")));
    }
}

TEST_F(MpvPlaybackEngineTest, SilentServerEndsInOneWatchdogErrorNamingTheAddress) {
    SilentTcpServer silent;
    const QString address = silent.url(QStringLiteral("/live.ts"));
    QCoro::Task<> opening = engine->open(liveRequest(makeChannel(address)));
    ASSERT_TRUE(spinUntil([&] { return silent.acceptedConnections() > 0; }, kPlaybackLimit));
    ASSERT_TRUE(timers->isActive(QStringLiteral("openingWatchdog")));
    EXPECT_EQ(timers->interval(QStringLiteral("openingWatchdog")), 18s);

    ASSERT_TRUE(timers->fire(QStringLiteral("openingWatchdog")));
    runTask(std::move(opening), kPlaybackLimit); // the stop after the expiry ends the load

    ASSERT_EQ(recorder.count([](const PlaybackSnapshot &s) { return isStatus(s, PlaybackStatus::error); }), 1u);
    const PlaybackSnapshot &failed = recorder.last();
    ASSERT_TRUE(failed.error());
    EXPECT_EQ(failed.error()->title(), QStringLiteral("Stream Server Rejected or Unavailable"));
    EXPECT_TRUE(failed.error()->isRetryable());
    EXPECT_EQ(failed.error()->technicalDetails(),
              QStringLiteral("Connection timed out after 18s waiting for media stream packets from ") + address);
}

TEST_F(MpvPlaybackEngineTest, PauseWhileOpeningEmitsPausedAndDisarmsTheWatchdog) {
    SilentTcpServer silent;
    QCoro::Task<> opening = engine->open(liveRequest(makeChannel(silent.url(QStringLiteral("/live.ts")))));
    // Opening, with the file started (which reports buffering) and the connection waiting for an answer.
    ASSERT_TRUE(spinUntil(
        [&] { return silent.acceptedConnections() > 0 && recorder.last().status() == PlaybackStatus::buffering; },
        kPlaybackLimit));
    ASSERT_TRUE(timers->isActive(QStringLiteral("openingWatchdog")));

    runTask(engine->pause());
    EXPECT_EQ(recorder.last().status(), PlaybackStatus::paused);
    EXPECT_FALSE(recorder.last().isBuffering());
    EXPECT_FALSE(timers->isActive(QStringLiteral("openingWatchdog")));

    runTask(engine->stop());
    runTask(std::move(opening), kPlaybackLimit);
    EXPECT_FALSE(recorder.any([](const PlaybackSnapshot &s) { return s.error().has_value(); }));
}

TEST_F(MpvPlaybackEngineTest, VolumeZeroMutesAndUnmuteRestoresTheLastAudibleVolume) {
    runTask(engine->initialize());
    runTask(engine->setVolume(60));
    EXPECT_EQ(recorder.last().volume(), 60.0);
    EXPECT_FALSE(recorder.last().isMuted());
    EXPECT_EQ(testing::readMpvDouble(*engine, "volume"), 60.0);

    runTask(engine->setVolume(0));
    EXPECT_TRUE(recorder.last().isMuted());
    EXPECT_EQ(testing::readMpvDouble(*engine, "volume"), 0.0);

    runTask(engine->setMuted(false));
    EXPECT_EQ(recorder.last().volume(), 60.0);
    EXPECT_FALSE(recorder.last().isMuted());
    EXPECT_EQ(testing::readMpvDouble(*engine, "volume"), 60.0);

    // Muting through the mute switch keeps libmpv's own mute off.
    runTask(engine->toggleMute());
    EXPECT_TRUE(recorder.last().isMuted());
    EXPECT_EQ(recorder.last().volume(), 60.0);
    EXPECT_EQ(testing::readMpvDouble(*engine, "volume"), 0.0);
    EXPECT_EQ(testing::readMpvFlag(*engine, "mute"), false);

    // Muted before the player exists: libmpv starts silent, and the first unmute brings back 85.
    MpvPlaybackEngine fresh(logger, headless(std::make_shared<ManualTimerSource>()));
    SnapshotRecorder freshSnapshots(fresh);
    runTask(fresh.setMuted(true));
    runTask(fresh.initialize());
    EXPECT_EQ(testing::readMpvDouble(fresh, "volume"), 0.0);
    runTask(fresh.setMuted(false));
    EXPECT_EQ(freshSnapshots.last().volume(), 85.0);
    EXPECT_FALSE(freshSnapshots.last().isMuted());
    EXPECT_EQ(testing::readMpvDouble(fresh, "volume"), 85.0);
}

QStringList trackIds(const QList<MediaTrackInfo> &tracks) {
    QStringList ids;
    for (const MediaTrackInfo &track : tracks)
        ids.append(track.id());
    return ids;
}

QString selectedSubtitleId(const PlaybackSnapshot &s) {
    return s.selectedSubtitleTrack() ? s.selectedSubtitleTrack()->id() : QStringLiteral("none");
}

// The snapshot's subtitle selection reads what libmpv shows: libmpv lists a file's tracks first and marks the
// ones it shows once the file is loaded.
bool showsWhatLibmpvShows(const MpvPlaybackEngine &engine, const PlaybackSnapshot &s) {
    return s.subtitleTracks().size() == 3 && selectedSubtitleId(s) == testing::readMpvString(engine, "sid");
}

// libmpv shows a subtitle track flagged default without being asked; the selection shown is that track, and
// every choice made afterwards is the one libmpv shows.
TEST_F(MpvPlaybackEngineTest, TheSubtitleSelectionShownIsTheTrackLibmpvShows) {
    const QString address = serveSubtitledMovie(QStringLiteral("/movie.mkv"));
    ASSERT_FALSE(address.isEmpty()) << "the generated subtitled movie is missing";
    const ChannelPtr movie = makeChannel(address, {}, QStringLiteral("Movie"));
    runTask(engine->open(PlaybackRequest(movie, false)), kPlaybackLimit);
    ASSERT_TRUE(waitForPlaying(movie));
    ASSERT_TRUE(spinUntil([&] { return showsWhatLibmpvShows(*engine, recorder.last()); }, kPlaybackLimit));

    const PlaybackSnapshot listed = recorder.last();
    ASSERT_EQ(trackIds(listed.subtitleTracks()), QStringList({"no", "1", "2"}));
    EXPECT_EQ(listed.subtitleTracks()[2].language(), QStringLiteral("eng"));
    EXPECT_EQ(testing::readMpvString(*engine, "sid"), QStringLiteral("2"));
    EXPECT_EQ(selectedSubtitleId(listed), QStringLiteral("2"));

    struct Choice {
        MediaTrackInfo track;
        const char *sid;
    };
    const Choice choices[] = {{MediaTrackInfo::subtitlesOff(), "no"}, {listed.subtitleTracks()[1], "1"}};
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.sid);
        runTask(engine->selectSubtitleTrack(choice.track), kPlaybackLimit);
        EXPECT_EQ(selectedSubtitleId(recorder.last()), QString::fromLatin1(choice.sid));
        EXPECT_EQ(testing::readMpvString(*engine, "sid"), QString::fromLatin1(choice.sid));
    }
    // libmpv's own report of the change comes with a later turn of its loop: a second of play later the
    // selection still reads the last choice.
    const auto chosenAt = recorder.last().position();
    ASSERT_TRUE(spinUntil([&] { return recorder.last().position() >= chosenAt + 1s; }, kPlaybackLimit));
    EXPECT_EQ(selectedSubtitleId(recorder.last()), QStringLiteral("1"));
}

// libmpv keeps a track chosen by id for every later file. A reopen of the same stream, as a retry does, keeps
// the choice and shows it; another stream starts from libmpv's own choice.
TEST_F(MpvPlaybackEngineTest, ATrackChosenOnOneStreamIsKeptByItsReopenAndNotCarriedToTheNext) {
    const QString first = serveSubtitledMovie(QStringLiteral("/first.mkv"));
    const QString second = serveSubtitledMovie(QStringLiteral("/second.mkv"));
    ASSERT_FALSE(first.isEmpty()) << "the generated subtitled movie is missing";
    const auto loaded = [&](const ChannelPtr &channel) {
        const std::size_t from = recorder.size();
        runTask(engine->open(PlaybackRequest(channel, false)), kPlaybackLimit);
        return spinUntil(
            [&] {
                const PlaybackSnapshot &s = recorder.last();
                return recorder.any([&](const PlaybackSnapshot &p) { return p.status() == PlaybackStatus::playing; },
                                    from) &&
                       s.audioTracks().size() == 2 &&
                       s.selectedAudioTrack()->id() == testing::readMpvString(*engine, "aid") &&
                       showsWhatLibmpvShows(*engine, s);
            },
            kPlaybackLimit);
    };
    struct Shown {
        const char *aid;
        const char *sid;
    };
    const auto expectShown = [&](const Shown &expected) {
        EXPECT_EQ(testing::readMpvString(*engine, "aid"), QString::fromLatin1(expected.aid));
        EXPECT_EQ(recorder.last().selectedAudioTrack()->id(), QString::fromLatin1(expected.aid));
        EXPECT_EQ(testing::readMpvString(*engine, "sid"), QString::fromLatin1(expected.sid));
        EXPECT_EQ(selectedSubtitleId(recorder.last()), QString::fromLatin1(expected.sid));
    };

    const ChannelPtr firstMovie = makeChannel(first, {}, QStringLiteral("First"));
    ASSERT_TRUE(loaded(firstMovie));
    expectShown({"1", "2"});
    runTask(engine->selectAudioTrack(recorder.last().audioTracks()[1]), kPlaybackLimit);
    runTask(engine->selectSubtitleTrack(MediaTrackInfo::subtitlesOff()), kPlaybackLimit);
    expectShown({"2", "no"});

    {
        SCOPED_TRACE("the same stream reopened");
        ASSERT_TRUE(loaded(firstMovie));
        expectShown({"2", "no"});
    }
    {
        SCOPED_TRACE("another stream");
        ASSERT_TRUE(loaded(makeChannel(second, {}, QStringLiteral("Second"))));
        expectShown({"1", "2"});
    }
}

// The movie's English subtitles are flagged default, and libmpv shows them from the first frame unless the open
// asked for none: then no subtitle shows, in libmpv or in any snapshot, on a reopen of the stream that showed them
// as on another stream.
TEST_F(MpvPlaybackEngineTest, AnOpenThatAsksForNoSubtitleShowsNoneFromTheFirstFrame) {
    const QString first = serveSubtitledMovie(QStringLiteral("/first.mkv"));
    const QString second = serveSubtitledMovie(QStringLiteral("/second.mkv"));
    ASSERT_FALSE(first.isEmpty()) << "the generated subtitled movie is missing";
    const auto showsASubtitle = [](const PlaybackSnapshot &s) {
        return s.selectedSubtitleTrack() && !s.selectedSubtitleTrack()->isDisabled();
    };
    struct Case {
        const char *name;
        QString address;
        bool subtitlesOff;
        const char *sid;
    };
    const Case cases[] = {
        {"the first stream, libmpv's choice", first, false, "2"},
        {"the same stream reopened, asked off", first, true, "no"},
        {"another stream, asked off", second, true, "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelPtr channel = makeChannel(c.address, {}, QString::fromLatin1(c.name));
        const std::size_t from = recorder.size();
        runTask(engine->open(PlaybackRequest(channel, false, std::nullopt, c.subtitlesOff)), kPlaybackLimit);
        ASSERT_TRUE(spinUntil(
            [&] {
                return recorder.any([&](const PlaybackSnapshot &s) { return isStatus(s, PlaybackStatus::playing); },
                                    from) &&
                       recorder.last().activeChannel() == channel && showsWhatLibmpvShows(*engine, recorder.last());
            },
            kPlaybackLimit));
        EXPECT_EQ(testing::readMpvString(*engine, "sid"), QString::fromLatin1(c.sid));
        EXPECT_EQ(recorder.any(showsASubtitle, from), !c.subtitlesOff);
    }
}

// A track turned on mid-play shows its current cue within a second of play: libmpv reads its packets again
// from before the played position, as it can on a server that answers byte ranges. (Without them libmpv has
// no way back, and the cues come only once it reads past its cache.) Each file is wholly read before the
// choice, so a track whose earlier packets were not read again would show nothing at all.
TEST_F(MpvPlaybackEngineTest, ASubtitleTrackTurnedOnMidPlayShowsItsCueWithinASecond) {
    struct Case {
        const char *name;
        QByteArray body;
        QByteArray contentType;
        const char *sid;
    };
    const Case cases[] = {
        {"ASS text in Matroska", testing::testSubtitleKindsBytes(), "video/x-matroska", "1"},
        {"PGS images in Matroska", testing::testSubtitleKindsBytes(), "video/x-matroska", "2"},
        {"DVB images in MPEG-TS", testing::testDvbSubtitleBytes(), "video/mp2t", "1"},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.body.isEmpty()) << "the generated subtitle media is missing";
        const QString path = QStringLiteral("/midplay%1").arg(++row);
        server.route(path, seekableBody(c.body, c.contentType));
        const ChannelPtr movie = makeChannel(server.url(path), {}, QStringLiteral("Movie"));
        runTask(engine->open(PlaybackRequest(movie, false, std::nullopt, true)), kPlaybackLimit);
        ASSERT_TRUE(waitForPlaying(movie));
        ASSERT_TRUE(spinUntil(
            [&] {
                return testing::readMpvDouble(*engine, "demuxer-cache-time").value_or(0) >= 9.5 &&
                       recorder.last().position() >= 1s;
            },
            kPlaybackLimit));
        ASSERT_FALSE(testing::readMpvDouble(*engine, "sub-start").has_value());

        const QList<MediaTrackInfo> tracks = recorder.last().subtitleTracks();
        const auto track = std::find_if(tracks.begin(), tracks.end(),
                                        [&](const MediaTrackInfo &t) { return t.id() == QLatin1String(c.sid); });
        ASSERT_NE(track, tracks.end());
        runTask(engine->selectSubtitleTrack(*track), kPlaybackLimit);
        const auto chosenAt = recorder.last().position();
        const auto showsACue = [&] { return testing::readMpvDouble(*engine, "sub-start").has_value(); };
        ASSERT_TRUE(
            spinUntil([&] { return showsACue() || recorder.last().position() >= chosenAt + 1s; }, kPlaybackLimit));
        EXPECT_TRUE(showsACue());
        runTask(engine->stop());
    }
}

// Tracks change on a movie, by the user's picks and by libmpv itself, and at once another stream is opened, one
// with a single audio track and no subtitles. libmpv answers the picks, and reports the changed list it read
// before the stop took effect, only after the stop that leaves the movie: none of it may speak for the next
// stream, whose preferences would otherwise settle on the movie's tracks.
TEST_F(MpvPlaybackEngineTest, TracksOfAFileLeftNeverReachTheNextStreamsSnapshots) {
    const QString address = serveSubtitledMovie(QStringLiteral("/movie.mkv"));
    ASSERT_FALSE(address.isEmpty()) << "the generated subtitled movie is missing";
    const ChannelPtr movie = makeChannel(address, {}, QStringLiteral("Movie"));
    runTask(engine->open(PlaybackRequest(movie, false)), kPlaybackLimit);
    ASSERT_TRUE(waitForPlaying(movie));
    ASSERT_TRUE(spinUntil(
        [&] { return recorder.last().audioTracks().size() == 2 && showsWhatLibmpvShows(*engine, recorder.last()); },
        kPlaybackLimit));
    const PlaybackSnapshot listed = recorder.last();

    // A change the engine learns of only from libmpv's report, which comes after the stop below went out.
    const auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine->videoController());
    ASSERT_TRUE(output);
    ASSERT_GE(MpvLibrary::api().set_property_string(output->core().get(), "sid", "1"), 0);
    QCoro::Task<> audioPick = engine->selectAudioTrack(listed.audioTracks()[1]);
    QCoro::Task<> subtitlePick = engine->selectSubtitleTrack(listed.subtitleTracks()[2]);
    const ChannelPtr bars = makeChannel(server.url(QStringLiteral("/bars.ts")), {}, QStringLiteral("Bars"));
    const std::size_t from = recorder.size();
    QCoro::Task<> switching = engine->open(liveRequest(bars));
    runTask(std::move(audioPick), kPlaybackLimit);
    runTask(std::move(subtitlePick), kPlaybackLimit);
    runTask(std::move(switching), kPlaybackLimit);
    ASSERT_TRUE(waitForPlaying(bars));
    ASSERT_TRUE(spinUntil(
        [&] {
            const QList<MediaTrackInfo> audio = recorder.last().audioTracks();
            return audio.size() == 1 && audio.first().id() != QStringLiteral("auto");
        },
        kPlaybackLimit));

    const auto speaksForTheMovie = [](const PlaybackSnapshot &s) {
        return s.audioTracks().size() > 1 || s.subtitleTracks().size() > 1 ||
               (s.selectedSubtitleTrack() && !s.selectedSubtitleTrack()->isDisabled());
    };
    EXPECT_EQ(recorder.all()[from].status(), PlaybackStatus::opening);
    EXPECT_FALSE(recorder.any(speaksForTheMovie, from));
    EXPECT_EQ(recorder.last().audioTracks().first().language(), std::nullopt);
}

TEST_F(MpvPlaybackEngineTest, SubtitleSizeIsClampedAndScaledForLibmpv) {
    struct Case {
        double size;
        double written;
    };
    const Case cases[] = {{10, 22}, {24, 38}, {48, 77}, {60, 77}};
    runTask(engine->initialize());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        runTask(engine->setSubtitleFontSize(c.size));
        EXPECT_EQ(testing::readMpvDouble(*engine, "sub-font-size"), c.written);
    }
}

// libmpv's "sub-pos" moves every kind of subtitle, in whole percents of the height; "sub-margin-y" stays the
// stage's own.
TEST_F(MpvPlaybackEngineTest, SubtitleLiftRaisesLibmpvsSubtitlePositionByItsShareOfThePicture) {
    runTask(engine->setSubtitleLift(0.25)); // before the player exists
    runTask(engine->initialize());
    EXPECT_EQ(testing::readMpvString(*engine, "sub-pos"), QStringLiteral("75"));

    struct Case {
        double lift;
        const char *written;
    };
    const Case cases[] = {
        {0.1, "90"},   {0.101, "89"}, // rounded up: never short of the bar
        {0, "100"},    {0.4, "60"},
        {2, "60"}, // the largest lift
        {-0.5, "100"}, {std::numeric_limits<double>::quiet_NaN(), "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lift);
        runTask(engine->setSubtitleLift(c.lift));
        EXPECT_EQ(testing::readMpvString(*engine, "sub-pos"), QString::fromLatin1(c.written));
        EXPECT_EQ(testing::readMpvString(*engine, "sub-margin-y"), QStringLiteral("24"));
    }
}

// A cue of 1,000,000 characters never reaches libass, which would lay it out again at every repaint; the short
// cue beside it still shows. The same for plain text, for bytes that are not UTF-8, and for ASS.
TEST_F(MpvPlaybackEngineTest, ASubtitleCueTooLongToDrawIsDroppedAndTheRestStillShow) {
    for (const char *kind : {"text", "bytes", "ass"}) {
        SCOPED_TRACE(kind);
        ScriptedResponse response;
        response.headers = {{"Content-Type", "video/x-matroska"}};
        response.body = testing::testLongCueMovieBytes(QString::fromLatin1(kind));
        ASSERT_FALSE(response.body.isEmpty()) << "the generated long-cue movie is missing";
        const QString path = QStringLiteral("/long-") + QString::fromLatin1(kind) + QStringLiteral(".mkv");
        server.route(path, response);
        const ChannelPtr movie = makeChannel(server.url(path), {}, QString::fromLatin1(kind));
        runTask(engine->open(PlaybackRequest(movie, false)), kPlaybackLimit);
        ASSERT_TRUE(waitForPlaying(movie));

        // Both cues show from 0.5 s on, until 10 s.
        QString shown;
        ASSERT_TRUE(spinUntil(
            [&] {
                shown = testing::readMpvString(*engine, "sub-text").value_or(QString());
                return shown.contains(QStringLiteral("Cue")) || recorder.last().position() >= 2s;
            },
            kPlaybackLimit));
        EXPECT_TRUE(shown == QStringLiteral("Cue"))
            << shown.size() << " characters shown: " << shown.left(20).toStdString();
        runTask(engine->stop());
    }
}

TEST_F(MpvPlaybackEngineTest, StageLookOfLetterboxAndSubtitles) {
    runTask(engine->initialize());
    const std::pair<const char *, const char *> expected[] = {
        {"background", "#FF05070A"},     {"sub-font", "Inter"},     {"sub-color", "#FFFFFFFF"},
        {"sub-back-color", "#AA000000"}, {"sub-align-x", "center"}, {"sub-margin-x", "16"},
        {"sub-margin-y", "24"},          {"sub-pos", "100"},
    };
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testing::readMpvString(*engine, name), QString::fromLatin1(value));
    }
}

TEST_F(MpvPlaybackEngineTest, TelemetrySampleOfAReplacedStreamWritesNothing) {
    engine->setDiagnosticsSamplingEnabled(true);
    const ChannelPtr channel = makeChannel(server.url(QStringLiteral("/bars.ts")));
    runTask(engine->open(liveRequest(channel)), kPlaybackLimit);
    ASSERT_TRUE(spinUntil([&] { return recorder.last().videoCodec().has_value(); }, kPlaybackLimit));
    EXPECT_TRUE(recorder.last().videoCodec()->contains(QStringLiteral("h264"), Qt::CaseInsensitive));
    EXPECT_EQ(recorder.last().pixelFormat(), QStringLiteral("yuv420p"));
    EXPECT_EQ(recorder.last().hwdecMode(), QStringLiteral("software"));
    EXPECT_TRUE(hasLogLine(logger, QStringLiteral("Telemetry for \"Bars\": codec=")));
    EXPECT_TRUE(timers->isActive(QStringLiteral("telemetryTimer")));
    const std::size_t samplesLogged = testing::countLogLines(logger, QStringLiteral("Telemetry for"));

    // Switching on again while playing starts a forced sample; the stream stops before its reads return.
    engine->setDiagnosticsSamplingEnabled(false);
    EXPECT_FALSE(timers->isActive(QStringLiteral("telemetryTimer")));
    ASSERT_EQ(recorder.last().status(), PlaybackStatus::playing);
    engine->setDiagnosticsSamplingEnabled(true);
    runTask(engine->stop());
    const std::size_t afterStop = recorder.size();
    // libmpv answers requests in order, so the sample's reads are done once these have returned.
    runTask(engine->queryMpvDiagnostics());

    EXPECT_EQ(testing::countLogLines(logger, QStringLiteral("Telemetry for")), samplesLogged);
    EXPECT_FALSE(recorder.any([](const PlaybackSnapshot &s) { return s.videoCodec().has_value(); }, afterStop));
}

TEST_F(MpvPlaybackEngineTest, DiagnosticsQueryListsTheEighteenPropertiesInOrder) {
    EXPECT_TRUE(runTask(engine->queryMpvDiagnostics()).empty()); // no player yet
    runTask(engine->initialize());
    const OrderedMap<QString, QString> values = runTask(engine->queryMpvDiagnostics());
    QStringList names;
    for (const auto &[name, value] : values)
        names.append(name);
    EXPECT_EQ(names.size(), 18);
    EXPECT_EQ(names.first(), QStringLiteral("video-codec"));
    EXPECT_EQ(names.last(), QStringLiteral("cache-buffering-state"));
    EXPECT_EQ(*values.find(QStringLiteral("video-sync")), QStringLiteral("audio")); // set at start-up
    EXPECT_EQ(*values.find(QStringLiteral("video-codec")), QString());              // nothing loaded
}

// A HLS playlist from the network must not make the player read local files.
TEST_F(MpvPlaybackEngineTest, PlaylistSegmentWithFileAddressIsNeverRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString segmentPath = dir.filePath(QStringLiteral("segment.ts"));
    {
        QFile segment(segmentPath);
        ASSERT_TRUE(segment.open(QIODevice::WriteOnly));
        segment.write(media);
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(segmentPath).constData(), IN_OPEN | IN_ACCESS), 0);
    auto openings = [watch] {
        char buffer[4096];
        ssize_t total = 0;
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            total += n;
        return total;
    };

    ScriptedResponse playlist;
    playlist.headers = {{"Content-Type", "application/vnd.apple.mpegurl"}};
    playlist.body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4.0,\n"
                    "file://" +
                    QFile::encodeName(segmentPath) + "\n#EXT-X-ENDLIST\n";
    server.route(QStringLiteral("/list.m3u8"), playlist);
    runTask(engine->open(liveRequest(makeChannel(server.url(QStringLiteral("/list.m3u8"))))), kPlaybackLimit);
    ASSERT_TRUE(spinUntil([&] { return recorder.last().status() == PlaybackStatus::error; }, kPlaybackLimit));
    EXPECT_NE(requestFor("/list.m3u8"), nullptr);
    EXPECT_EQ(openings(), 0);

    // The watch itself works: reading the file ourselves is seen.
    QFile probe(segmentPath);
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    EXPECT_GT(openings(), 0);
    close(watch);
}

TEST_F(MpvPlaybackEngineTest, LoadWaitsForTheRenderContextOfAnAttachedView) {
    enum class Release { renderContextReady, stop, watchdog };
    struct Case {
        const char *name;
        Release release;
        bool loads;
        PlaybackStatus status;
    };
    // The ready row comes last: from then on a render context exists and loads no longer wait.
    const Case cases[] = {
        {"a stop wins", Release::stop, false, PlaybackStatus::idle},
        {"the watchdog ends the wait", Release::watchdog, false, PlaybackStatus::error},
        {"the render context arrives", Release::renderContextReady, true, PlaybackStatus::opening},
    };
    runTask(engine->initialize());
    auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine->videoController());
    ASSERT_TRUE(output);
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/view" + QByteArray::number(++row) + ".ts";
        server.route(QString::fromLatin1(path), streamResponse());
        output->attachView();
        QCoro::Task<> opening = engine->open(liveRequest(makeChannel(server.url(QString::fromLatin1(path)))));
        // Give a premature load every chance to reach the server.
        spinUntil([&] { return requestFor(path) != nullptr; }, 300ms);
        ASSERT_EQ(requestFor(path), nullptr);

        switch (c.release) {
        case Release::renderContextReady: output->renderLink()->renderContextCreated(); break;
        case Release::stop: runTask(engine->stop()); break;
        case Release::watchdog: ASSERT_TRUE(timers->fire(QStringLiteral("openingWatchdog"))); break;
        }
        runTask(std::move(opening), kPlaybackLimit);
        if (c.loads) {
            EXPECT_TRUE(waitForRequest(path));
        } else {
            spinUntil([&] { return requestFor(path) != nullptr; }, 300ms);
            EXPECT_EQ(requestFor(path), nullptr);
            EXPECT_EQ(recorder.last().status(), c.status);
        }
        output->detachView();
        runTask(engine->stop());
    }
}

} // namespace
} // namespace nimbral
