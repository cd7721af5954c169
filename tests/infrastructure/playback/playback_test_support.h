#pragma once

#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "domain/models/channel.h"
#include "domain/playback/playback_snapshot.h"
#include "domain/playback/playback_snapshot_stream.h"
#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playback/mpv_video_output.h"
#include "infrastructure/playback/playback_timer.h"
#include "support/beside_program.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mpv/client.h>
#include <optional>
#include <vector>

namespace nimbral::testing {

// Every snapshot the engine publishes, in order.
class SnapshotRecorder {
public:
    explicit SnapshotRecorder(PlaybackEngine &engine)
        : m_subscription(
              engine.snapshots().subscribe([this](const PlaybackSnapshot &s) { m_snapshots.push_back(s); })) {}

    const std::vector<PlaybackSnapshot> &all() const { return m_snapshots; }
    std::size_t size() const { return m_snapshots.size(); }
    const PlaybackSnapshot &last() const { return m_snapshots.back(); }
    bool any(const std::function<bool(const PlaybackSnapshot &)> &match, std::size_t from = 0) const {
        for (std::size_t i = from; i < m_snapshots.size(); ++i)
            if (match(m_snapshots[i])) return true;
        return false;
    }
    std::size_t count(const std::function<bool(const PlaybackSnapshot &)> &match, std::size_t from = 0) const {
        std::size_t n = 0;
        for (std::size_t i = from; i < m_snapshots.size(); ++i)
            n += match(m_snapshots[i]) ? 1 : 0;
        return n;
    }

private:
    std::vector<PlaybackSnapshot> m_snapshots;
    PlaybackSnapshotStream::Subscription m_subscription;
};

inline ChannelPtr makeChannel(const QString &streamUrl, HttpHeaders headers = {},
                              const QString &name = QStringLiteral("Bars")) {
    Channel::Fields fields;
    fields.id = QStringLiteral("ch_") + name;
    fields.name = name;
    fields.streamUrl = streamUrl;
    fields.group = QStringLiteral("Tests");
    fields.httpHeaders = std::move(headers);
    return std::make_shared<const Channel>(std::move(fields));
}

inline PlaybackRequest liveRequest(ChannelPtr channel) {
    return PlaybackRequest(std::move(channel), true);
}

inline QByteArray testMediaBytes([[maybe_unused]] const char *name) {
#ifdef NIMBRAL_TEST_MEDIA_DIR
    QFile file(testing::besideProgram(NIMBRAL_TEST_MEDIA_DIR) + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
#else
    return {};
#endif
}

// The clip generated at build time: 320×180 colour bars (H.264) with a 440 Hz tone (AAC), 4 s, MPEG-TS.
inline QByteArray testStreamBytes() {
    return testMediaBytes("bars_h264_aac.ts");
}

// The tone alone, 2 s, MPEG-TS.
inline QByteArray testAudioStreamBytes() {
    return testMediaBytes("tone_aac.ts");
}

// A movie in Matroska, 10 s: the colour bars, audio 1 English and 2 French, subtitles 1 German and 2 English,
// the English one flagged default.
inline QByteArray testSubtitledMovieBytes() {
    return testMediaBytes("bars_default_subtitle.mkv");
}

// 10 s of a black 640x360 picture under four subtitle tracks at the bottom, each a white mark: 1 ASS with its own
// style (a boxed line, and a green sign placed by \pos near the bottom), 2 PGS and 3 DVD (a 200x40 box at
// y 290), 4 plain SubRip text.
inline QByteArray testSubtitleKindsBytes() {
    return testMediaBytes("subtitle_kinds.mkv");
}

// The same picture and box as DVB subtitles in MPEG-TS, sent anew every second.
inline QByteArray testDvbSubtitleBytes() {
    return testMediaBytes("subtitle_dvb.ts");
}

// 10 s of a small picture under one text track flagged default: a cue of 1,000,000 characters from the start and
// the cue "Cue" from 0.5 s. `kind` is "text" (SubRip), "bytes" (SubRip bytes that are not UTF-8) or "ass".
inline QByteArray testLongCueMovieBytes(const QString &kind) {
    return testMediaBytes(qPrintable(QStringLiteral("long_cue_%1.mkv").arg(kind)));
}

inline bool hasLogLine(const SafeLogger &logger, const QString &start) {
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.message().startsWith(start)) return true;
    return false;
}

inline std::size_t countLogLines(const SafeLogger &logger, const QString &start) {
    std::size_t n = 0;
    for (const SafeLogEntry &entry : logger.entries())
        n += entry.message().startsWith(start) ? 1 : 0;
    return n;
}

// A property read straight from libmpv, to check what the engine wrote.
inline std::optional<double> readMpvDouble(const MpvPlaybackEngine &engine, const char *name) {
    const auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine.videoController());
    if (!output) return std::nullopt;
    double value = 0;
    if (MpvLibrary::api().get_property(output->core().get(), name, MPV_FORMAT_DOUBLE, &value) < 0) return std::nullopt;
    return value;
}

inline std::optional<bool> readMpvFlag(const MpvPlaybackEngine &engine, const char *name) {
    const auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine.videoController());
    if (!output) return std::nullopt;
    int value = 0;
    if (MpvLibrary::api().get_property(output->core().get(), name, MPV_FORMAT_FLAG, &value) < 0) return std::nullopt;
    return value != 0;
}

inline std::optional<QString> readMpvString(const MpvPlaybackEngine &engine, const char *name) {
    const auto output = std::dynamic_pointer_cast<MpvVideoOutput>(engine.videoController());
    if (!output) return std::nullopt;
    char *value = MpvLibrary::api().get_property_string(output->core().get(), name);
    if (!value) return std::nullopt;
    const QString text = QString::fromUtf8(value);
    MpvLibrary::api().free(value);
    return text;
}

// Lets detached engine work finish before the engine goes away.
inline bool drainDetachedTasks() {
    return spinUntil([] { return async::runningDetachedTasks() == 0; }, nimbral::testing::kPatientWait);
}

} // namespace nimbral::testing
