/*
 * Gives each playback test its own engine, log, timers and local web server. Member initialisers
 * build the engine and attach the recorder before SetUp publishes the clip, and a test then opens
 * a channel and waits on recorded snapshots or server requests. TearDown stops the engine before
 * destroying it.
 */
#pragma once

#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playback/playback_test_support.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace nimbral::testing {

inline constexpr std::chrono::milliseconds kPlaybackLimit = kPatientWait;

// One headless engine on real libmpv, with manual timers, a recorder of its snapshots and a loopback
// server that serves the generated clip at "/bars.ts".
class MpvEngineFixture : public ::testing::Test {
protected:
    // The assertion ends SetUp before the route is added, and GoogleTest then skips the test body
    // but still runs TearDown, which is why the engine is already built by its member initialiser.
    void SetUp() override {
        media = testStreamBytes();
        ASSERT_FALSE(media.isEmpty()) << "the generated test clip is missing (NIMBRAL_TEST_MEDIA_DIR)";
        server.route(QStringLiteral("/bars.ts"), streamResponse());
    }

    // The order matters: stop the playback, let detached tasks finish while the engine still
    // exists, and only then destroy it.
    void TearDown() override {
        runTask(engine->stop());
        EXPECT_TRUE(drainDetachedTasks());
        engine.reset();
    }

    ScriptedResponse streamResponse() const {
        ScriptedResponse response;
        response.headers = {{"Content-Type", "video/mp2t"}};
        response.body = media;
        return response;
    }

    // Serves the subtitled Matroska movie at `path` and returns its address; empty when the movie is missing.
    QString serveSubtitledMovie(const QString &path) {
        ScriptedResponse response;
        response.headers = {{"Content-Type", "video/x-matroska"}};
        response.body = testSubtitledMovieBytes();
        // Returns before adding a route, so a caller must check for the empty address.
        if (response.body.isEmpty()) return {};
        server.route(path, response);
        return server.url(path);
    }

    // The clip as a movie server sends it: byte ranges on request, so libmpv can seek anywhere in it, not
    // only in what it has already read.
    LoopbackHttpServer::Handler seekableStream() const { return seekableBody(media, "video/mp2t"); }

    static LoopbackHttpServer::Handler seekableBody(QByteArray body, QByteArray contentType) {
        // The handler owns its copies, since it runs long after this function has returned.
        return [body = std::move(body), contentType = std::move(contentType)](const RecordedRequest &request) {
            const QByteArray range = request.header("Range");
            ScriptedResponse response;
            response.headers = {{"Content-Type", contentType}, {"Accept-Ranges", "bytes"}};
            if (!range.startsWith("bytes=")) {
                response.body = body;
                return response;
            }
            const QList<QByteArray> bounds = range.mid(6).split('-');
            const qsizetype first = bounds.value(0).toLongLong();
            // An open end such as "200-" leaves the second part empty and means up to the last
            // byte.
            const qsizetype last = bounds.value(1).isEmpty() ? body.size() - 1 : bounds.value(1).toLongLong();
            const QByteArray total = "/" + QByteArray::number(body.size());
            if (first >= body.size() || last < first) {
                response.status = 416;
                response.headers.append({"Content-Range", "bytes */" + total.mid(1)});
                return response;
            }
            // A range may ask for more than there is; the end is cut to the last byte so that the
            // header agrees with the bytes sent.
            const qsizetype end = std::min(last, body.size() - 1);
            response.status = 206;
            response.headers.append(
                {"Content-Range", "bytes " + QByteArray::number(first) + "-" + QByteArray::number(end) + total});
            response.body = body.mid(first, end - first + 1);
            return response;
        };
    }

    // The null outputs let libmpv play without a window or a sound device.
    static MpvPlaybackEngineSettings headless(std::shared_ptr<PlaybackTimerSource> timers) {
        MpvPlaybackEngineSettings settings;
        settings.videoOutput = QStringLiteral("null");
        settings.audioOutput = QStringLiteral("null");
        settings.timers = std::move(timers);
        return settings;
    }

    // Searches the recorded snapshots, not just the latest, so a short playing state is not
    // missed.
    bool waitForPlaying(const ChannelPtr &channel) {
        return spinUntil(
            [&] {
                return recorder.any([&](const PlaybackSnapshot &s) {
                    return s.activeChannel() == channel && s.status() == PlaybackStatus::playing;
                });
            },
            kPlaybackLimit);
    }

    bool waitForRequest(const QByteArray &path) {
        return spinUntil([&] { return requestFor(path) != nullptr; }, kPlaybackLimit);
    }

    // Compares the whole target, so a request with a query string does not match the bare path.
    // Null when there is none.
    const RecordedRequest *requestFor(const QByteArray &path) const {
        for (const RecordedRequest &request : server.requests())
            if (request.target == path) return &request;
        return nullptr;
    }

    QByteArray media;
    // Declaration order is construction order: the engine needs the logger and the timers, and the
    // recorder needs the engine.
    SafeLogger logger{std::nullopt, false};
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    LoopbackHttpServer server;
    std::unique_ptr<MpvPlaybackEngine> engine = std::make_unique<MpvPlaybackEngine>(logger, headless(timers));
    SnapshotRecorder recorder{*engine};
};

} // namespace nimbral::testing
