#include "infrastructure/playback/mpv_playback_engine.h"

#include "infrastructure/playback/mpv_engine_fixture.h"
#include "support/throttled_media_server.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::kPlaybackLimit;
using testing::makeChannel;
using testing::readMpvDouble;
using testing::readMpvFlag;
using testing::runTask;
using testing::SnapshotRecorder;
using testing::spinUntil;
using testing::ThrottledMediaServer;

// The fault these guard against showed in about one round of three; fifty leave it no place to hide.
constexpr int kRoundsPerMoment = 50;
constexpr int kThrottledRounds = 3;
// Once the engine has reported the pause: time for any later report that would undo it.
constexpr auto kReportWindow = 20ms;
// About a second of the clip: enough to start, then the player waits for its cache.
constexpr qsizetype kStartBytes = 20000;

QString describe(const PlaybackSnapshot &s) {
    return enumName(s.status()) + (s.isBuffering() ? QStringLiteral(" (buffering)") : QString()) +
           QStringLiteral(", stalls ") + QString::number(s.bufferingEvents());
}

// Empty when the snapshots from `from` on reach paused and every one from then on is paused, not
// buffering, with `stalls` buffering events; otherwise what went wrong.
QString brokenPause(const SnapshotRecorder &recorder, std::size_t from, int64_t stalls) {
    bool paused = false;
    for (std::size_t i = from; i < recorder.size(); ++i) {
        const PlaybackSnapshot &s = recorder.all()[i];
        paused = paused || s.status() == PlaybackStatus::paused;
        if (paused && (s.status() != PlaybackStatus::paused || s.isBuffering() || s.bufferingEvents() != stalls))
            return QStringLiteral("after the pause: ") + describe(s);
    }
    return paused ? QString() : QStringLiteral("never paused; last: ") + describe(recorder.last());
}

class MpvEnginePauseTest : public testing::MpvEngineFixture {
protected:
    // Until libmpv holds the player paused and the engine has said so, then a window for reports that
    // would undo it. The engine hears of the pause through libmpv's event queue, which a loaded machine
    // delays by more than any fixed window.
    bool settlePause() {
        const bool held = spinUntil(
            [&] { return readMpvFlag(*engine, "pause") == true && readMpvFlag(*engine, "core-idle") == true; },
            kPlaybackLimit);
        spinUntil([&] { return recorder.last().status() == PlaybackStatus::paused; }, kPlaybackLimit);
        spinUntil([] { return false; }, kReportWindow);
        return held;
    }

    bool waitForStatus(PlaybackStatus status) {
        return spinUntil([&] { return recorder.last().status() == status; }, kPlaybackLimit);
    }

    bool positionHeld() const {
        const std::optional<double> position = readMpvDouble(*engine, "time-pos");
        return (!position || *position < 0.25) && recorder.last().position() < 250ms;
    }
};

// A pause in the first moments of a movie; each moment is a test of its own, so that the moments' rounds
// can run side by side.
struct PauseMoment {
    enum class Trigger { playing, frame };
    const char *id;
    const char *name;
    Trigger trigger;
    std::optional<std::chrono::milliseconds> delay; // none: inside the snapshot's delivery
    bool key; // the play/pause key: toggles libmpv's pause, whose report moves the status
};

// The test's name in ctest.
void PrintTo(const PauseMoment &moment, std::ostream *out) {
    *out << moment.id;
}

const PauseMoment kPauseMoments[] = {
    {"FirstPlayingSnapshot", "in the first playing snapshot", PauseMoment::Trigger::playing, std::nullopt, false},
    {"FirstFrame", "in the first snapshot with a frame", PauseMoment::Trigger::frame, std::nullopt, false},
    {"After0ms", "0 ms after the first playing snapshot", PauseMoment::Trigger::playing, 0ms, false},
    {"After10ms", "10 ms after the first playing snapshot", PauseMoment::Trigger::playing, 10ms, false},
    {"After50ms", "50 ms after the first playing snapshot", PauseMoment::Trigger::playing, 50ms, false},
    {"After200ms", "200 ms after the first playing snapshot", PauseMoment::Trigger::playing, 200ms, false},
    {"KeyInFirstPlayingSnapshot", "the play/pause key in the first playing snapshot", PauseMoment::Trigger::playing,
     std::nullopt, true},
};

class MpvEnginePauseMomentTest : public MpvEnginePauseTest, public ::testing::WithParamInterface<PauseMoment> {};

TEST_P(MpvEnginePauseMomentTest, PauseInTheFirstMomentsOfAMovieHoldsUntilPlay) {
    const PauseMoment &c = GetParam();
    SCOPED_TRACE(c.name);
    const ChannelPtr movie = makeChannel(server.url(QStringLiteral("/bars.ts")), {}, QStringLiteral("Movie"));
    auto pause = [&] { return c.key ? engine->togglePlayPause() : engine->pause(); };
    auto play = [&] { return c.key ? engine->togglePlayPause() : engine->play(); };
    QStringList failures;
    // A broken engine fails many rounds; three are enough to show how.
    for (int round = 1; round <= kRoundsPerMoment && failures.size() < 3; ++round) {
        const QString prefix = QStringLiteral("round %1: ").arg(round);
        QObject roundScope; // a delayed pause still pending dies with the round
        std::optional<QCoro::Task<>> pausing;
        bool opening = false;
        bool reached = false;
        auto watch = engine->snapshots().subscribe([&](const PlaybackSnapshot &s) {
            opening = opening || s.status() == PlaybackStatus::opening;
            const bool moment = c.trigger == PauseMoment::Trigger::playing ? s.status() == PlaybackStatus::playing
                                                                           : s.videoWidth().has_value();
            if (!opening || reached || !moment) return;
            reached = true;
            if (!c.delay) {
                pausing.emplace(pause());
                return;
            }
            QTimer::singleShot(*c.delay, &roundScope, [&] { pausing.emplace(pause()); });
        });
        const std::size_t from = recorder.size();
        runTask(engine->open(PlaybackRequest(movie, false)), kPlaybackLimit);
        if (!spinUntil([&] { return pausing.has_value(); }, kPlaybackLimit)) {
            failures.append(prefix + QStringLiteral("the moment never came; last: ") + describe(recorder.last()));
            continue;
        }
        runTask(std::move(*pausing), kPlaybackLimit);
        if (!settlePause()) failures.append(prefix + QStringLiteral("libmpv never held the pause"));
        if (const QString broken = brokenPause(recorder, from, 0); !broken.isEmpty()) {
            failures.append(prefix + broken);
            continue;
        }

        const std::size_t resumed = recorder.size();
        runTask(play());
        if (!waitForStatus(PlaybackStatus::playing)) {
            failures.append(prefix + QStringLiteral("play never came back; last: ") + describe(recorder.last()));
        } else if (recorder.any([](const PlaybackSnapshot &s) { return s.isBuffering() || s.bufferingEvents() > 0; },
                                resumed)) {
            // The whole clip is in the cache, so nothing may wait for it.
            failures.append(prefix + QStringLiteral("buffering after play"));
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, MpvEnginePauseMomentTest, ::testing::ValuesIn(kPauseMoments));

TEST_F(MpvEnginePauseTest, PauseWhileOpeningHoldsAndPlayShowsTheRealState) {
    struct Case {
        const char *name;
        bool arrivesWhilePaused;
        PlaybackStatus onPlay;
    };
    const Case cases[] = {
        {"the server has sent nothing by the time of play", false, PlaybackStatus::buffering},
        {"the stream arrives while paused", true, PlaybackStatus::playing},
    };
    runTask(engine->initialize()); // so that open publishes opening before its first wait
    for (const Case &c : cases) {
        for (int round = 1; round <= kThrottledRounds; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            ThrottledMediaServer throttled(media);
            const ChannelPtr movie =
                makeChannel(throttled.url(QStringLiteral("/movie.ts")), {}, QStringLiteral("Movie"));
            const std::size_t from = recorder.size();
            QCoro::Task<> opening = engine->open(PlaybackRequest(movie, false));
            ASSERT_EQ(recorder.last().status(), PlaybackStatus::opening);
            runTask(engine->pause());
            EXPECT_FALSE(timers->isActive(QStringLiteral("openingWatchdog")));

            if (c.arrivesWhilePaused) {
                throttled.allowAll();
                runTask(std::move(opening), kPlaybackLimit); // libmpv has loaded the file
            } else {
                ASSERT_TRUE(spinUntil([&] { return throttled.answeredRequests() > 0; }, kPlaybackLimit));
            }
            ASSERT_TRUE(settlePause());
            EXPECT_EQ(brokenPause(recorder, from, 0), QString());
            EXPECT_TRUE(positionHeld());

            runTask(engine->play());
            ASSERT_TRUE(waitForStatus(c.onPlay)) << describe(recorder.last()).toStdString();
            EXPECT_EQ(recorder.last().isBuffering(), c.onPlay == PlaybackStatus::buffering);
            if (!c.arrivesWhilePaused) {
                throttled.allowAll();
                ASSERT_TRUE(waitForStatus(PlaybackStatus::playing));
                runTask(std::move(opening), kPlaybackLimit);
            }
            // Waiting for the first data is no stall.
            EXPECT_EQ(recorder.last().bufferingEvents(), 0);
            runTask(engine->stop());
        }
    }
}

TEST_F(MpvEnginePauseTest, PauseWhileBufferingHoldsAndPlayShowsTheRealState) {
    struct Case {
        const char *name;
        bool refillWhilePaused;
        PlaybackStatus onPlay;
        int64_t stallsAfterPlay;
    };
    const Case cases[] = {
        // Play runs into the same empty cache: a stall again, counted like any other.
        {"the cache is still empty on play", false, PlaybackStatus::buffering, 2},
        {"the cache fills while paused", true, PlaybackStatus::playing, 1},
    };
    for (const Case &c : cases) {
        for (int round = 1; round <= kThrottledRounds; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            ThrottledMediaServer throttled(media, kStartBytes);
            const ChannelPtr movie =
                makeChannel(throttled.url(QStringLiteral("/movie.ts")), {}, QStringLiteral("Movie"));
            runTask(engine->open(PlaybackRequest(movie, false)), kPlaybackLimit);
            // Started, then out of data.
            ASSERT_TRUE(spinUntil(
                [&] {
                    return recorder.last().status() == PlaybackStatus::buffering &&
                           recorder.last().bufferingEvents() == 1;
                },
                kPlaybackLimit))
                << describe(recorder.last()).toStdString();

            const std::size_t from = recorder.size();
            runTask(engine->pause());
            if (c.refillWhilePaused) {
                throttled.allowAll();
                ASSERT_TRUE(
                    spinUntil([&] { return readMpvFlag(*engine, "paused-for-cache") == false; }, kPlaybackLimit));
            }
            ASSERT_TRUE(settlePause());
            EXPECT_EQ(brokenPause(recorder, from, 1), QString());

            const std::size_t resumed = recorder.size();
            runTask(engine->play());
            ASSERT_TRUE(waitForStatus(c.onPlay)) << describe(recorder.last()).toStdString();
            EXPECT_EQ(recorder.last().isBuffering(), c.onPlay == PlaybackStatus::buffering);
            EXPECT_EQ(recorder.last().bufferingEvents(), c.stallsAfterPlay);
            // Straight to the real state: no playing on the way to buffering.
            EXPECT_EQ(recorder.count([&](const PlaybackSnapshot &s) { return s.status() != c.onPlay; }, resumed), 0u);
            if (!c.refillWhilePaused) {
                throttled.allowAll();
                ASSERT_TRUE(waitForStatus(PlaybackStatus::playing));
                EXPECT_EQ(recorder.last().bufferingEvents(), c.stallsAfterPlay);
            }
            runTask(engine->stop());
        }
    }
}

} // namespace
} // namespace nimbral
