/*
 * Feeds lists of mpv property texts to MpvTelemetry::fromPropertyTexts and checks the typed
 * values, the log line and the comparison with a PlaybackSnapshot that come out. Both tests build
 * their input through one helper, which varies four texts and fixes the rest, so no running player
 * is needed.
 */
#include "infrastructure/playback/mpv_telemetry.h"

#include "core/text/display_bound.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Values in the order of MpvTelemetry::kPropertyNames.
QStringList reads(const char *codec, const char *hwdecCurrent, const char *containerFps, const char *voDrops = "0") {
    // Position carries the meaning here: a text moved or inserted out of step with kPropertyNames
    // would land in another field. The fixed entries give the same results in every case.
    return {QString::fromLatin1(codec),
            QStringLiteral("auto-safe"),
            QString::fromLatin1(hwdecCurrent),
            QStringLiteral("yuv420p"),
            QString::fromLatin1(containerFps),
            QStringLiteral("23.976"),
            QStringLiteral(""),
            QString::fromLatin1(voDrops),
            QStringLiteral("x"),
            QStringLiteral("2"),
            QStringLiteral("")};
}

TEST(MpvTelemetryTest, PropertyTextsBecomeSnapshotValues) {
    // libmpv names a codec it does not know as the file does.
    const QByteArray unknownCodec(1024 * 1024, 'c');
    struct Case {
        const char *name;
        QStringList texts;
        std::optional<QString> codec;
        QString hwdecMode;
        std::optional<double> sourceFps;
        int64_t droppedFrames;
    };
    // Codec text loses a "((null))" part, so "h264 ((null))" gives "h264" and "((null))" alone
    // gives no codec. Both "no" and an empty decoder text become "software", and " vaapi " is
    // trimmed. An unreadable drop count such as "junk" yields 0.
    const Case cases[] = {
        {"software decoding reads \"no\"", reads("h264 ((null))", "no", "25.000000"), "h264", "software", 25.0, 0},
        {"nothing current reads as software", reads("((null))", "", "25"), std::nullopt, "software", 25.0, 0},
        {"a hardware decoder is named", reads("hevc", "d3d11va", "29.97", "7"), "hevc", "d3d11va", 29.97, 7},
        {"audio-only stream has no frame rate", reads("", " vaapi ", "", "junk"), std::nullopt, "vaapi", std::nullopt,
         0},
        {"a file's own codec name is cut", reads(unknownCodec.constData(), "no", "25"),
         text::boundForDisplay(QString::fromLatin1(unknownCodec), text::kShownNameLimit), "software", 25.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MpvTelemetry t = MpvTelemetry::fromPropertyTexts(c.texts);
        EXPECT_EQ(t.videoCodec, c.codec);
        EXPECT_EQ(t.hwdecMode, c.hwdecMode);
        EXPECT_EQ(t.sourceFps, c.sourceFps);
        EXPECT_EQ(t.droppedFrames, c.droppedFrames);
        EXPECT_EQ(t.decodedFps, 23.976);
        // An empty text gives no value here, unlike the unparsable counter below, which falls back
        // to 0.
        EXPECT_EQ(t.displayFps, std::nullopt);
        EXPECT_EQ(t.decoderDroppedFrames, 0); // "x" is not a number
        EXPECT_EQ(t.voDelayedFrames, 2);
        EXPECT_EQ(t.mistimedFrames, std::nullopt);
    }
}

TEST(MpvTelemetryTest, LogLineShowsMissingValuesAsNotAvailable) {
    Channel::Fields fields;
    fields.name = QStringLiteral("News");
    PlaybackSnapshot::Changes changes;
    changes.activeChannel = std::make_shared<const Channel>(fields);
    changes.videoWidth = 1280;
    changes.videoHeight = 720;
    // 4900 ms is logged as "4s": the part second is dropped, not rounded up.
    changes.buffer = std::chrono::milliseconds(4900);
    const PlaybackSnapshot snapshot = PlaybackSnapshot().copyWith(changes);

    const MpvTelemetry t = MpvTelemetry::fromPropertyTexts(reads("", "", ""));
    EXPECT_EQ(t.logLine(snapshot), QStringLiteral("Telemetry for \"News\": codec=N/A, hwdec=software (cfg=auto-safe), "
                                                  "pixfmt=yuv420p, srcFps=N/A, vfFps=23.98, resolution=720p HD "
                                                  "(1280\u00D7720), voDrop=0, decDrop=0, voDelayed=2, buffered=4s."));
    // The snapshot holds none of the telemetry yet, so they differ; once asChanges() is copied in,
    // the same telemetry must match.
    EXPECT_FALSE(t.matches(snapshot));
    EXPECT_TRUE(t.matches(snapshot.copyWith(t.asChanges())));
}

} // namespace
} // namespace nimbral
