/*
 * Plays generated clips from a loopback server through the real engine and checks what a VideoItem
 * paints by reading the window's pixels. The path is the same each time: engine, MpvVideoOutput,
 * the item in a QQuickWindow, then grabWindow and a colour count or a bounding box. Pictures
 * arrive some time after the engine's calls return, so most checks poll with spinUntil, while a
 * single grab is used where the picture must already have changed. The window has to go before the
 * engine, and detached work is drained before the engine is destroyed.
 */
#include "infrastructure/playback/video_item.h"

#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playback/mpv_video_output.h"
#include "infrastructure/playback/playback_test_support.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QRect>
#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <string_view>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::makeChannel;
using testing::runTask;
using testing::ScriptedResponse;
using testing::spinUntil;

// Share of pixels close to each of three SMPTE bar colours; a blank or black window has none.
struct BarColours {
    double yellow = 0;
    double cyan = 0;
    double magenta = 0;
};

// A channel counts as on above 150 and as off below 70; values between are neither, so blended
// edge pixels are left out. A pixel of (200, 200, 40) is yellow, but (200, 200, 100) and white
// match no bar.
BarColours barColours(const QImage &image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int64_t yellow = 0, cyan = 0, magenta = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            const bool r = qRed(p) > 150, g = qGreen(p) > 150, b = qBlue(p) > 150;
            const bool noR = qRed(p) < 70, noG = qGreen(p) < 70, noB = qBlue(p) < 70;
            yellow += r && g && noB;
            cyan += noR && g && b;
            magenta += r && noG && b;
        }
    }
    // An empty grab has no pixels; dividing by at least 1 then gives zero shares. The product is
    // taken in 64 bits.
    const double total = std::max<int64_t>(1, int64_t{rgb.width()} * rgb.height());
    return {yellow / total, cyan / total, magenta / total};
}

// Each colour must fill more than a twentieth of the window: over 2880 of the 57600 pixels at
// 320x180.
bool showsBars(const BarColours &seen) {
    return seen.yellow > 0.05 && seen.cyan > 0.05 && seen.magenta > 0.05;
}

// Stricter than the opposite of showsBars: a single bar-coloured pixel is enough to fail. An empty
// grab passes too, so callers first make sure that the window did show bars.
bool showsNoBar(const BarColours &seen) {
    return seen.yellow + seen.cyan + seen.magenta == 0;
}

// The rows and columns that hold pixels of one colour; empty when none does.
QRect inkOf(const QImage &image, bool (*matches)(QRgb)) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // A null rectangle united with a pixel's rectangle gives just that pixel, so the box starts at
    // the first match and grows to hold them all. bottom() is the last row inside the box, not the
    // one after it.
    QRect ink;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            if (matches(rgb.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// The limit lies below full white to allow for colour conversion and scaling, yet clear of the
// black picture behind the marks.
bool isWhite(QRgb p) {
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180;
}

// Shares no pixel with isWhite, so the sign and the subtitle line can be measured apart in one
// frame.
bool isGreen(QRgb p) {
    return qRed(p) < 80 && qGreen(p) > 180 && qBlue(p) < 80;
}

// Compares the whole request target, so it tells when an address has been asked for even if the
// server never answers it.
bool wasRequested(const LoopbackHttpServer &server, const QString &path) {
    return std::any_of(server.requests().begin(), server.requests().end(),
                       [&](const testing::RecordedRequest &request) { return request.target == path.toUtf8(); });
}

// Mesa unloads its driver at exit, and the leak report can then no longer name it for the suppressions
// file; keeping the loaded drivers mapped lets their own leaks be recognised.
void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            // The name can be null or empty, as for the main program, and then matches nothing.
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE keeps it
            // mapped from then on. The handle is not needed afterwards. Returning 0 carries the
            // walk on to the next library.
            if (name.ends_with("_dri.so")) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

TEST(VideoItemTest, WindowShowsTheTestPatternThroughTheRenderApi) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const QByteArray media = testing::testStreamBytes();
    ASSERT_FALSE(media.isEmpty()) << "the generated test clip is missing (NIMBRAL_TEST_MEDIA_DIR)";
    // The choice has to be made before the window is created; the render API draws into that
    // window's OpenGL context.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    LoopbackHttpServer server;
    ScriptedResponse stream;
    stream.headers = {{"Content-Type", "video/mp2t"}};
    stream.body = media;
    server.route(QStringLiteral("/bars.ts"), stream);

    SafeLogger logger(std::nullopt, false);
    MpvPlaybackEngineSettings settings;
    // With this output libmpv opens no window of its own and leaves drawing to the host program.
    // The null audio output needs no sound device.
    settings.videoOutput = QStringLiteral("libmpv");
    settings.audioOutput = QStringLiteral("null");
    settings.timers = std::make_shared<testing::ManualTimerSource>();
    MpvPlaybackEngine engine(logger, settings);
    // Declared after the engine, so its subscription ends before the engine is destroyed.
    testing::SnapshotRecorder recorder(engine);
    runTask(engine.setHardwareAccelerationEnabled(false)); // no probing of GPU decoders the display lacks
    runTask(engine.initialize(), nimbral::testing::kPatientWait);
    auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine.videoController());
    ASSERT_TRUE(output);

    {
        QQuickWindow window;
        window.resize(320, 180);
        // The item lives on the stack under the window's content item. Declared after the window,
        // it is destroyed first and detaches itself, so the window does not try to delete it.
        VideoItem item(window.contentItem());
        item.setSize(QSizeF(320, 180));
        item.setOutput(output.get());
        window.show();

        runTask(engine.open(testing::liveRequest(makeChannel(server.url(QStringLiteral("/bars.ts"))))),
                nimbral::testing::kPatientWait);
        ASSERT_TRUE(spinUntil([&] { return recorder.last().status() == PlaybackStatus::playing; },
                              nimbral::testing::kPatientWait));
        // Checked only once the window is up, since the backend in use is known for certain only
        // then.
        ASSERT_EQ(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

        BarColours seen;
        // Playing does not yet mean that a frame is on screen, so the window is grabbed until the
        // bars show. The shares are stored from inside the check, so a failure prints those of the
        // last grab.
        const bool shown = spinUntil([&] { return showsBars(seen = barColours(window.grabWindow())); },
                                     nimbral::testing::kPatientWait);
        EXPECT_TRUE(shown) << "yellow " << seen.yellow << ", cyan " << seen.cyan << ", magenta " << seen.magenta;

        runTask(engine.stop());
        // Called while the window still exists, because afterwards the driver may already be
        // unloaded and could not be found.
        keepGlDriversLoaded();
    } // the window and its renderer go first; the renderer frees the render context before the player
    EXPECT_TRUE(testing::drainDetachedTasks());
}

// A new open ends the old stream's picture at once: from the next address's request on, the window shows none
// of the bars the previous stream left, not its last frame under the status layers, neither while the next
// address is silent nor once the next stream plays without a picture of its own.
TEST(VideoItemTest, ANewOpenClearsThePreviousStreamsPicture) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const QByteArray media = testing::testStreamBytes();
    const QByteArray tone = testing::testAudioStreamBytes();
    ASSERT_FALSE(media.isEmpty() || tone.isEmpty()) << "the generated test clips are missing (NIMBRAL_TEST_MEDIA_DIR)";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    LoopbackHttpServer server;
    ScriptedResponse stream;
    stream.headers = {{"Content-Type", "video/mp2t"}};
    stream.body = media;
    server.route(QStringLiteral("/bars.ts"), stream);
    ScriptedResponse silent;
    // Holds the next open in its waiting state, so the window can be checked while nothing new has
    // arrived.
    silent.neverAnswer = true;
    server.route(QStringLiteral("/silent.ts"), silent);
    ScriptedResponse toneOnly;
    toneOnly.headers = {{"Content-Type", "video/mp2t"}};
    toneOnly.body = tone;
    server.route(QStringLiteral("/tone.ts"), toneOnly);

    SafeLogger logger(std::nullopt, false);
    MpvPlaybackEngineSettings settings;
    settings.videoOutput = QStringLiteral("libmpv");
    settings.audioOutput = QStringLiteral("null");
    settings.timers = std::make_shared<testing::ManualTimerSource>();
    MpvPlaybackEngine engine(logger, settings);
    testing::SnapshotRecorder recorder(engine);
    runTask(engine.setHardwareAccelerationEnabled(false));
    runTask(engine.initialize(), nimbral::testing::kPatientWait);
    auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine.videoController());
    ASSERT_TRUE(output);

    struct Case {
        QString path;
        // Each path is asked for by one case only, so a request recorded for an earlier case
        // cannot end the wait of a later one.
        bool plays; // the next stream loads and plays, a stream with sound and no picture
    };
    const Case cases[] = {{QStringLiteral("/silent.ts"), false}, {QStringLiteral("/tone.ts"), true}};

    {
        QQuickWindow window;
        window.resize(320, 180);
        VideoItem item(window.contentItem());
        item.setSize(QSizeF(320, 180));
        item.setOutput(output.get());
        window.show();

        for (const Case &c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            runTask(engine.open(testing::liveRequest(makeChannel(server.url(QStringLiteral("/bars.ts"))))),
                    nimbral::testing::kPatientWait);
            BarColours seen;
            // The bars must really be on screen first; otherwise a blank window later would prove
            // nothing.
            ASSERT_TRUE(spinUntil([&] { return showsBars(seen = barColours(window.grabWindow())); },
                                  nimbral::testing::kPatientWait));

            // A name of its own tells the next channel's snapshots from those of the bars, which
            // use the default name.
            const QString next = QStringLiteral("Next ") + c.path;
            // Marks where the new open's snapshots begin, so that a playing snapshot from before
            // cannot satisfy the search below.
            const std::size_t openedAt = recorder.size();
            // Held rather than run to its end, because with the silent address it may still be
            // waiting while the window is checked. A QCoro task starts at once, without being
            // awaited.
            QCoro::Task<> opening = engine.open(testing::liveRequest(makeChannel(server.url(c.path), {}, next)));
            // The old file has ended once the next address is asked for.
            ASSERT_TRUE(spinUntil([&] { return wasRequested(server, c.path); }, nimbral::testing::kPatientWait));
            ASSERT_EQ(recorder.last().activeChannel()->name(), next);
            // One grab without polling: the bars have to be gone by the time the next address is
            // requested, not some time later.
            seen = barColours(window.grabWindow());
            EXPECT_TRUE(showsNoBar(seen))
                << "opening: yellow " << seen.yellow << ", cyan " << seen.cyan << ", magenta " << seen.magenta;

            if (c.plays) {
                ASSERT_TRUE(spinUntil(
                    [&] {
                        return recorder.any(
                            [&](const PlaybackSnapshot &s) {
                                return s.status() == PlaybackStatus::playing && s.activeChannel() &&
                                       s.activeChannel()->name() == next;
                            },
                            openedAt);
                    },
                    nimbral::testing::kPatientWait));
                // Again a single grab. A stream with sound only brings no frame to cover an old
                // one, so a picture left behind would show here.
                seen = barColours(window.grabWindow());
                EXPECT_TRUE(showsNoBar(seen))
                    << "playing: yellow " << seen.yellow << ", cyan " << seen.cyan << ", magenta " << seen.magenta;
            }

            // Stopping comes before waiting for the held open, which the silent server would not
            // let finish by itself. Both are done before the next case opens the bars again.
            runTask(engine.stop());
            runTask(std::move(opening));
        }
        keepGlDriversLoaded();
    }
    EXPECT_TRUE(testing::drainDetachedTasks());
}

// Each kind of subtitle that sits at the bottom rises clear of a bar over the bottom quarter of the picture while
// lifted, and comes back to its place when the lift ends: styled ASS, image subtitles (PGS, DVD, DVB) and plain
// text. A sign the ASS track places itself stays where it is. The picture is paused, so the moves show on a
// picture that is not being redrawn anyway.
TEST(VideoItemTest, EveryKindOfSubtitleStandsAboveTheBarWhileLiftedAndGoesBackAfter) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const QByteArray kinds = testing::testSubtitleKindsBytes();
    const QByteArray dvb = testing::testDvbSubtitleBytes();
    ASSERT_FALSE(kinds.isEmpty() || dvb.isEmpty())
        << "the generated subtitle clips are missing (NIMBRAL_TEST_MEDIA_DIR)";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    LoopbackHttpServer server;
    ScriptedResponse movie;
    movie.headers = {{"Content-Type", "video/x-matroska"}};
    movie.body = kinds;
    server.route(QStringLiteral("/kinds.mkv"), movie);
    ScriptedResponse live;
    live.headers = {{"Content-Type", "video/mp2t"}};
    live.body = dvb;
    server.route(QStringLiteral("/dvb.ts"), live);

    SafeLogger logger(std::nullopt, false);
    MpvPlaybackEngineSettings settings;
    settings.videoOutput = QStringLiteral("libmpv");
    settings.audioOutput = QStringLiteral("null");
    settings.timers = std::make_shared<testing::ManualTimerSource>();
    MpvPlaybackEngine engine(logger, settings);
    testing::SnapshotRecorder recorder(engine);
    runTask(engine.setHardwareAccelerationEnabled(false));
    runTask(engine.initialize(), nimbral::testing::kPatientWait);
    auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine.videoController());
    ASSERT_TRUE(output);

    struct Case {
        const char *kind;
        const char *path;
        const char *track;
        bool hasSign;
    };
    const Case cases[] = {
        {"ASS", "/kinds.mkv", "1", true}, {"PGS", "/kinds.mkv", "2", false},  {"DVD", "/kinds.mkv", "3", false},
        {"DVB", "/dvb.ts", "1", false},   {"text", "/kinds.mkv", "4", false},
    };
    // A quarter of the 360 rows is 90, so the bar begins at row 270. The window has the size of
    // the clip, which makes one window row one picture row. The image subtitles' box, 40 rows from
    // row 290, ends at row 329 and has to rise by at least 60 rows to clear the bar.
    constexpr double kLift = 0.25;
    constexpr int kWidth = 640, kHeight = 360;
    const int barTop = int(kHeight * (1 - kLift));

    {
        QQuickWindow window;
        window.resize(kWidth, kHeight);
        VideoItem item(window.contentItem());
        item.setSize(QSizeF(kWidth, kHeight));
        item.setOutput(output.get());
        window.show();

        for (const Case &c : cases) {
            SCOPED_TRACE(c.kind);
            // Kept in a variable because the same request is opened twice, and the second open
            // must be for the same address to keep the subtitle choice.
            const PlaybackRequest request = testing::liveRequest(makeChannel(server.url(QString::fromLatin1(c.path))));
            runTask(engine.open(request), nimbral::testing::kPatientWait);
            const MediaTrackInfo track(QString::fromLatin1(c.track));
            // The choice waits until the engine lists the track, which happens only after the file
            // has been read.
            ASSERT_TRUE(spinUntil([&] { return recorder.last().subtitleTracks().contains(track); },
                                  nimbral::testing::kPatientWait));
            runTask(engine.selectSubtitleTrack(track), nimbral::testing::kPatientWait);
            // These small files are read whole long before the choice; a reopen of the same address keeps it and
            // shows the track from its first packet.
            runTask(engine.open(request), nimbral::testing::kPatientWait);
            // Any white in the window means that the subtitle is drawn, as the picture behind it
            // is black.
            QRect shown;
            ASSERT_TRUE(spinUntil([&] { return !(shown = inkOf(window.grabWindow(), isWhite)).isEmpty(); },
                                  nimbral::testing::kPatientWait));
            runTask(engine.pause());
            QRect sign;
            // Measured again after the pause, with both boxes taken from one frame, so that they
            // are the reference for everything below. The last comparison asks for a green sign
            // when the case has one and for none when it does not.
            ASSERT_TRUE(spinUntil(
                [&] {
                    const QImage frame = window.grabWindow();
                    shown = inkOf(frame, isWhite);
                    sign = inkOf(frame, isGreen);
                    return !shown.isEmpty() && sign.isEmpty() != c.hasSign;
                },
                nimbral::testing::kPatientWait));
            ASSERT_GT(shown.bottom(), barTop) << "the subtitle starts clear of the bar, so the test shows nothing";

            runTask(engine.setSubtitleLift(kLift));
            QRect lifted, liftedSign;
            // The subtitle must still be there as well as above the bar. A vanished one gives an
            // empty box whose bottom() is -1, which would pass the row check alone.
            const bool cleared = spinUntil(
                [&] {
                    const QImage frame = window.grabWindow();
                    lifted = inkOf(frame, isWhite);
                    liftedSign = inkOf(frame, isGreen);
                    return !lifted.isEmpty() && lifted.bottom() < barTop;
                },
                nimbral::testing::kPatientWait);
            EXPECT_TRUE(cleared) << "lowest subtitle row " << lifted.bottom() << ", the bar from row " << barTop;
            EXPECT_GE(lifted.top(), 0);
            // Both boxes must match exactly, and an empty box equals an empty one, so the line
            // also holds for the kinds without a sign.
            EXPECT_EQ(liftedSign, sign) << "a positioned sign moved";

            // Ends the lift, which also leaves the engine unlifted for the next case's first
            // measurement.
            runTask(engine.setSubtitleLift(0));
            QRect back;
            // The whole box has to match the one measured before the lift, so a shift by a single
            // row or column counts as not back.
            EXPECT_TRUE(spinUntil([&] { return (back = inkOf(window.grabWindow(), isWhite)) == shown; },
                                  nimbral::testing::kPatientWait))
                << "rows " << back.top() << "-" << back.bottom() << " instead of " << shown.top() << "-"
                << shown.bottom();
            runTask(engine.stop());
        }
        keepGlDriversLoaded();
    }
    // Runs after the window has gone but while the engine is still alive, as the remaining
    // detached work may still need it.
    EXPECT_TRUE(testing::drainDetachedTasks());
}

} // namespace
} // namespace nimbral
