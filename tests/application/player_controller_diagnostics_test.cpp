/*
 * Pins the exact text of the redacted diagnostics report that PlayerController builds. The tests
 * write controller members directly, publish a playback snapshot through the rig's engine or log
 * through the rig's logger, then build the report and compare it whole or line by line. Two tests
 * fix the full layout, one with nothing loaded and one fully populated, and table-driven tests
 * cover the fallback order of single lines. The last four check that line breaks in outside text
 * cannot add lines and that credentials are masked, even when they were registered after being
 * logged. The frame is 35 lines, with log entries from index 35 on, so adding or moving a report
 * line means updating the indexes and counts here.
 */
#include "application/player_controller.h"

#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "domain/models/epg_timestamp_parser.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::PlayerControllerPeer;
using namespace std::chrono_literals;

// A controller whose logger runs on the rig's clock, at 10:30 on a summer-time morning in Berlin.
struct ReportRig {
    // Member order matters. The zone is set before the rig, logger and controller are built and is
    // restored after they are destroyed. The logger needs the rig's clock, and the controller
    // takes the logger and the rig's engine and dependencies, so neither can move up.
    testing::ScopedTimeZone zone{"Europe/Berlin"};
    ControllerRig rig;
    SafeLogger logger{std::nullopt, false, rig.clock};
    PlayerControllerPeer controller{logger, rig.engine, rig.dependencies()};

    // Berlin is at UTC+02:00 on this date, so 08:30 UTC is 10:30 local. The report's generated
    // time prints in UTC while log entries print local time, and the two-hour gap makes a mix-up
    // visible.
    ReportRig() { rig.clock->set(Instant::fromUtcFields(2025, 10, 9, 8, 30)); }

    // Starts from default fields on each call, so whatever `arrange` leaves alone keeps its
    // default, and a second call does not build on the first one's values.
    void publish(const std::function<void(PlaybackSnapshot::Fields &)> &arrange) {
        PlaybackSnapshot::Fields fields;
        arrange(fields);
        rig.engine.publish(PlaybackSnapshot(std::move(fields)));
    }
    // Builds a fresh report on each call and splits on the line feed alone. Blank lines are kept,
    // so a list index equals the position in the report, and a separator such as U+2028 left
    // unescaped would stay inside its line.
    QStringList lines() const { return controller.buildRedactedDiagnosticsReport().split(u'\n'); }
    // The one line of the report starting with `prefix`.
    QString line(const QString &prefix) const {
        // Collects the matches instead of stopping at the first, so a duplicated line fails the
        // check as well as a missing one.
        QStringList found;
        for (const QString &text : lines())
            if (text.startsWith(prefix)) found.append(text);
        // A non-fatal check: the test goes on after a failure, which is why the next line uses
        // value(0). That yields an empty string when nothing matched, where indexing an empty list
        // would be invalid.
        EXPECT_EQ(found.size(), 1) << prefix.toStdString();
        return found.value(0);
    }
};

// The name and group are fixed because these tests vary the id, the tvg-id and the URL. Passing no
// tvg-id and passing a blank one are different inputs, although the report prints "Not set in
// playlist" for both.
ChannelPtr channelWith(const QString &id, std::optional<QString> tvgId, const QString &streamUrl) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = "News HD";
    fields.tvgId = std::move(tvgId);
    fields.streamUrl = streamUrl;
    fields.group = "News";
    return std::make_shared<const Channel>(std::move(fields));
}

// Raw texts and the timestamp label stay at their defaults unless `arrange` sets them, and such a
// programme reports "Raw: N/A -> N/A (UTC)". The default `arrange` is an empty function, which
// would throw if called, hence the check before the call.
EpgProgram program(const QString &id, const Instant &start, const Instant &end,
                   const std::function<void(EpgProgram::Fields &)> &arrange = {}) {
    EpgProgram::Fields fields;
    fields.id = id;
    fields.title = "Programme " + id;
    fields.startUtc = start;
    fields.endUtc = end;
    if (arrange) arrange(fields);
    return EpgProgram(fields);
}

// Begins with an empty but non-null programme list, no match and no source labels, then lets
// `arrange` override. The 08:00 UTC fetch time is what the "Last Fetch" line shows in the tests
// that install a schedule and check that line.
ChannelEpgSchedulePtr schedule(const std::function<void(ChannelEpgSchedule::Fields &)> &arrange) {
    ChannelEpgSchedule::Fields fields;
    fields.sourceId = "src_a";
    fields.channelId = "ch_1";
    fields.programs = std::make_shared<const EpgProgramList>();
    fields.fetchedAtUtc = Instant::fromUtcFields(2025, 10, 9, 8);
    arrange(fields);
    return std::make_shared<const ChannelEpgSchedule>(std::move(fields));
}

// The name and origin summary are the two parts of the "Active Source" line, printed as "name
// (origin)". The id is what the controller's active source id is matched against.
SavedSourceRecord record(const QString &id, const QString &name, const QString &origin) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = name;
    fields.sanitizedOriginSummary = origin;
    return SavedSourceRecord(std::move(fields));
}

// Compares the whole report, so the order of lines, the blank separators and the missing line feed
// at the end are part of the contract. Counters fall back to 0, while unknown values read "N/A" or
// "None".
TEST(PlayerControllerDiagnosticsReport, NothingLoadedGivesEveryFallback) {
    ReportRig report;
    EXPECT_EQ(report.controller.buildRedactedDiagnosticsReport(),
              QString::fromUtf8("=== DarezaZuruvo Privacy-Redacted Diagnostics ===\n"
                                "Generated At: 2025-10-09T08:30:00.000Z\n"
                                "Application Version: 0.6.0-preview\n"
                                "Active Source: None (None)\n"
                                "\n"
                                "--- Playback Telemetry ---\n"
                                "Status: IDLE\n"
                                "Resolution: N/A\n"
                                "Video Codec: N/A\n"
                                "Active Decoder: N/A\n"
                                "hwdec Config: auto-safe\n"
                                "Pixel Format: N/A\n"
                                "Source FPS: N/A\n"
                                "Filter FPS: N/A\n"
                                "OS Display Refresh: N/A\n"
                                "VO Dropped Frames: 0\n"
                                "Decoder Dropped Frames: 0\n"
                                "VO Delayed Frames: 0\n"
                                "Mistimed Frames: Unavailable (video-sync=audio)\n"
                                "Buffering Events: 0\n"
                                "Demuxer Cache: 0s\n"
                                "Retry Counter: 0 / 3\n"
                                "Sanitized Stream URL: None\n"
                                "\n"
                                "--- EPG Diagnostics ---\n"
                                "1. EPG Source & Sanitized ID: None configured \xE2\x80\xA2 None\n"
                                "2. Channel ID / tvg-id / Effective Mapping: ID: None | tvg-id: Not set in playlist | "
                                "Mapped: Unmapped\n"
                                "3. Mapping Mode: Automatic\n"
                                "4. Computer Timezone & UTC Offset: UTC+02:00 (CEST)\n"
                                "5. Provider Timezone: Not supplied by provider\n"
                                "6. Program Timestamps: Raw: No program selected | UTC: N/A | Local: N/A\n"
                                "7. Last Fetch & Status: Not fetched yet\n"
                                "8. Outcome & Range: No schedule loaded\n"
                                "\n"
                                "--- Bounded Sanitized Event Log (0 entries) ---"));
    // Building the report has to be a pure read: no call reaches the engine and no notification is
    // raised, not even for a controller with nothing loaded.
    EXPECT_TRUE(report.rig.engine.script.calls().isEmpty());
    EXPECT_EQ(report.rig.notifications(), 0);
}

// Fills nearly every line with a real value, the counterpart of the fallback test above. The
// values differ from one another where they could be confused, such as the counters 3, 1, 2, 4 and
// 5, so swapped fields show up.
TEST(PlayerControllerDiagnosticsReport, AnXtreamChannelPlayingWithItsSchedule) {
    ReportRig report;
    PlayerControllerPeer &controller = report.controller;
    controller.m_activeSourceId = "src_a";
    // The active record is second in the list, so taking the first record instead of matching the
    // id would print "Other". The playlist title set below also has to lose to the record's name.
    controller.m_savedSourceRecords = {record("src_b", "Other", "M3U \xE2\x80\xA2 other.example"),
                                       record("src_a", "Living Room", "XTREAM \xE2\x80\xA2 tv.example.net")};
    controller.m_playlist =
        DocumentBuilder().title("Provider library").sourceType(PlaylistSourceType::xtreamCodes).build();
    // The tvg-id has spaces around it to show that the report trims it to "news.hd". The id and
    // the URL both carry 1234, which the report adds as "(stream_id=1234)".
    const ChannelPtr news =
        channelWith("xtream_live_1234", QString(" news.hd "), "http://tv.example.net:8080/live/alice/s3cr3t/1234.ts");
    // Numbers are chosen to show the formatting: 24.976 rounds to "24.98 fps", 25.0 is padded to
    // "25.00 fps", and a buffer of 90,900 ms is cut down to "90s", not rounded up to 91.
    report.publish([&](PlaybackSnapshot::Fields &f) {
        f.status = PlaybackStatus::playing;
        f.activeChannel = news;
        // Despite the field's name, this URL still holds the account in its path. The report has
        // to mask both segments itself and keep the host, the port and the last segment.
        f.sanitizedStreamUrl = "http://tv.example.net:8080/live/alice/s3cr3t/1234.ts";
        f.videoWidth = 1920;
        f.videoHeight = 1080;
        f.videoCodec = "h264";
        f.hwdecMode = "vaapi";
        f.hwdecConfig = "auto";
        f.pixelFormat = "nv12";
        f.sourceFps = 25.0;
        f.decodedFps = 24.976;
        f.droppedFrames = 3;
        f.decoderDroppedFrames = 1;
        f.voDelayedFrames = 2;
        f.mistimedFrames = 4;
        f.bufferingEvents = 5;
        f.buffer = 90'900ms;
    });
    controller.m_retryAttempt = 1;
    controller.m_guideChannel = news;
    // Keyed by channel id, not by tvg-id. The schedule below is matched to the same "news.manual",
    // so this test does not show which of the two wins; the mapping test further down does.
    controller.m_manualEpgMappings.insertOrAssign("xtream_live_1234", "news.manual");
    // The clock stands at 08:30 UTC, so p1 (08:00 to 09:00) is on air and supplies the timestamps
    // line. The range line spans both programmes, from the start of p1 to the end of p2: 10:00 to
    // 12:00 local.
    controller.m_guideChannelSchedule = schedule([](ChannelEpgSchedule::Fields &f) {
        f.channelId = "xtream_live_1234";
        f.matchedEpgChannelId = "news.manual";
        f.matchMethod = EpgMatchMethod::manualMapping;
        f.programs = std::make_shared<const EpgProgramList>(EpgProgramList{
            program("p1", Instant::fromUtcFields(2025, 10, 9, 8), Instant::fromUtcFields(2025, 10, 9, 9),
                    [](EpgProgram::Fields &p) {
                        p.rawStartText = "2025-10-09 08:00:00";
                        p.rawEndText = "2025-10-09 09:00:00";
                        p.timestampSourceLabel = EpgTimestampParser::datetimeStringLabel();
                    }),
            program("p2", Instant::fromUtcFields(2025, 10, 9, 9), Instant::fromUtcFields(2025, 10, 9, 10))});
        f.epgSourceTypeLabel = "Xtream EPG API (get_simple_data_table / get_short_epg)";
        f.sanitizedSourceIdentifier = "HTTP \xE2\x80\xA2 tv.example.net";
        f.providerTimezone = "Europe/London";
        f.requestOutcomeSummary = "Loaded 2 programs via Xtream EPG API";
    });
    report.logger.info("PlayerController", "Playing News HD");
    // Moves the clock between the two entries, so their stamps differ: 10:30:00.000 and
    // 10:30:01.500. The report is built at the later time, hence 08:30:01.500Z in its header.
    report.rig.clock->advance(1500ms);
    report.logger.warning("RetryPolicy", "Scheduling bounded retry 1/3 for \"News HD\" in 1s.");

    // The literal is split after the multiplication sign on purpose. A hex escape takes in all hex
    // digits that follow, so joining "\x97" to "1080" would form one oversized escape and not
    // compile as intended.
    EXPECT_EQ(controller.buildRedactedDiagnosticsReport(),
              QString::fromUtf8(
                  "=== DarezaZuruvo Privacy-Redacted Diagnostics ===\n"
                  "Generated At: 2025-10-09T08:30:01.500Z\n"
                  "Application Version: 0.6.0-preview\n"
                  "Active Source: Living Room (XTREAM \xE2\x80\xA2 tv.example.net)\n"
                  "\n"
                  "--- Playback Telemetry ---\n"
                  "Status: PLAYING\n"
                  "Resolution: 1080p FHD (1920\xC3\x97"
                  "1080)\n"
                  "Video Codec: h264\n"
                  "Active Decoder: vaapi (HW Active)\n"
                  "hwdec Config: auto\n"
                  "Pixel Format: nv12\n"
                  "Source FPS: 25.00 fps\n"
                  "Filter FPS: 24.98 fps\n"
                  "OS Display Refresh: N/A\n"
                  "VO Dropped Frames: 3\n"
                  "Decoder Dropped Frames: 1\n"
                  "VO Delayed Frames: 2\n"
                  "Mistimed Frames: 4\n"
                  "Buffering Events: 5\n"
                  "Demuxer Cache: 90s\n"
                  "Retry Counter: 1 / 3\n"
                  "Sanitized Stream URL: http://tv.example.net:8080/live/<redacted>/<redacted>/1234.ts\n"
                  "\n"
                  "--- EPG Diagnostics ---\n"
                  "1. EPG Source & Sanitized ID: Xtream EPG API (get_simple_data_table / get_short_epg) \xE2\x80\xA2 "
                  "HTTP \xE2\x80\xA2 tv.example.net\n"
                  "2. Channel ID / tvg-id / Effective Mapping: ID: xtream_live_1234 (stream_id=1234) | tvg-id: "
                  "news.hd | Mapped: news.manual\n"
                  "3. Mapping Mode: Manual override\n"
                  "4. Computer Timezone & UTC Offset: UTC+02:00 (CEST)\n"
                  "5. Provider Timezone: Europe/London\n"
                  "6. Program Timestamps: Raw: 2025-10-09 08:00:00 -> 2025-10-09 09:00:00 (Datetime string (start / "
                  "end)) | UTC: 2025-10-09T08:00:00.000Z -> 2025-10-09T09:00:00.000Z | Local: 2025-10-09 10:00 "
                  "\xE2\x80\x93 11:00 (UTC+02:00)\n"
                  "7. Last Fetch & Status: 2025-10-09T08:00:00.000Z\n"
                  "8. Outcome & Range: Loaded 2 programs via Xtream EPG API \xE2\x80\xA2 Range: 2025-10-09 10:00 "
                  "\xE2\x86\x92 2025-10-09 12:00 (2 programs)\n"
                  "\n"
                  "--- Bounded Sanitized Event Log (2 entries) ---\n"
                  "[2025-10-09T10:30:00.000] [INFO] [PlayerController] Playing News HD\n"
                  "[2025-10-09T10:30:01.500] [WARNING] [RetryPolicy] Scheduling bounded retry 1/3 for \"News HD\" "
                  "in 1s."));
}

// The decoder line has three outcomes: "no" means software, another non-empty mode means hardware,
// and an empty or absent mode gives "N/A". For mistimed frames, an absent count and a count of
// zero have to stay distinct.
TEST(PlayerControllerDiagnosticsReport, DecoderAndMistimedFramesTakeTheirFallbacks) {
    // Each row arranges a snapshot and gives both complete lines, so a change to one field is also
    // shown to leave the other line alone.
    struct Case {
        const char *name;
        std::function<void(PlaybackSnapshot::Fields &)> arrange;
        const char *decoder;
        const char *mistimed;
    };
    const Case cases[] = {
        {"software decoding", [](auto &f) { f.hwdecMode = "no"; }, "Active Decoder: no (Software)",
         "Mistimed Frames: Unavailable (video-sync=audio)"},
        {"hardware decoding", [](auto &f) { f.hwdecMode = "vaapi"; }, "Active Decoder: vaapi (HW Active)",
         "Mistimed Frames: Unavailable (video-sync=audio)"},
        {"empty mode", [](auto &f) { f.hwdecMode = ""; }, "Active Decoder: N/A",
         "Mistimed Frames: Unavailable (video-sync=audio)"},
        {"no mode, no mistimed count", [](auto &) {}, "Active Decoder: N/A",
         "Mistimed Frames: Unavailable (video-sync=audio)"},
        {"zero mistimed frames", [](auto &f) { f.mistimedFrames = 0; }, "Active Decoder: N/A", "Mistimed Frames: 0"},
        {"mistimed frames counted", [](auto &f) { f.mistimedFrames = 17; }, "Active Decoder: N/A",
         "Mistimed Frames: 17"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, so a row that sets nothing really sees default fields and not
        // what the previous row published.
        ReportRig report;
        report.publish(c.arrange);
        EXPECT_EQ(report.line("Active Decoder: "), QString(c.decoder));
        EXPECT_EQ(report.line("Mistimed Frames: "), QString(c.mistimed));
    }
}

// The lookup runs from the record with the active id, to the loaded document, to "None (None)". An
// id without a record falls through to the document just as a missing id does.
TEST(PlayerControllerDiagnosticsReport, ActiveSourceComesFromTheRecordElseTheDocument) {
    struct Case {
        const char *name;
        std::optional<QString> activeSourceId;
        // Whether a playlist document is loaded. It is true in the first row as well, which proves
        // that the record wins over the document and is not merely the sole candidate.
        bool document;
        const char *expected;
    };
    const Case cases[] = {
        {"the active record", QString("src_a"), true,
         "Active Source: Living Room (XTREAM \xE2\x80\xA2 tv.example.net)"},
        {"no record with the active id", QString("src_gone"), true,
         "Active Source: Provider library (M3U \xE2\x80\xA2 lists.example)"},
        {"no active source", std::nullopt, true, "Active Source: Provider library (M3U \xE2\x80\xA2 lists.example)"},
        {"nothing", std::nullopt, false, "Active Source: None (None)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig report;
        report.controller.m_activeSourceId = c.activeSourceId;
        // Present in all rows, including the last. A saved record alone is therefore not enough:
        // without an active id it has to stay out of the report.
        report.controller.m_savedSourceRecords = {record("src_a", "Living Room", "XTREAM \xE2\x80\xA2 tv.example.net")};
        if (c.document) {
            // The document is rebuilt through copyWith because the origin summary has to be set on
            // top of what the builder gives. The first argument is left empty and the title stays
            // "Provider library"; the second becomes the part in brackets.
            report.controller.m_playlist = std::make_shared<const PlaylistDocument>(
                DocumentBuilder()
                    .title("Provider library")
                    .build()
                    ->copyWith(std::nullopt, QString::fromUtf8("M3U \xE2\x80\xA2 lists.example")));
        }
        EXPECT_EQ(report.line("Active Source: "), QString::fromUtf8(c.expected));
    }
}

// The mapped id and the mode are resolved separately. The id comes from the schedule's match, then
// the manual mapping, then the tvg-id, then "Unmapped". The mode follows the schedule's method
// whenever there is a schedule, and looks at the manual mapping only without one.
TEST(PlayerControllerDiagnosticsReport, ChannelMappingAndModeFollowTheScheduleTheMappingAndTheTvgId) {
    const ChannelPtr plain = channelWith("ch_1", QString(" news.hd "), "http://127.0.0.1:9/ch_1.ts");
    // A tvg-id of three spaces is present but blank. It reads as not set in the tvg-id part, yet
    // still passes through unchanged as the mapping.
    const ChannelPtr untagged = channelWith("ch_2", QString("   "), "http://127.0.0.1:9/ch_2.ts");
    struct Case {
        const char *name;
        ChannelPtr guideChannel;
        bool mapped;                                  // manual mapping "manual.id" for the guide channel
        std::optional<EpgMatchMethod> scheduleMethod; // a schedule matched to "matched.id", or none
        const char *channelLine;
        const char *mode;
    };
    // The spaces in the expected texts count. " news.hd " is trimmed after "tvg-id:" but not after
    // "Mapped:", and the blank id leaves four spaces there, one from the label and three of its
    // own. In the unmatched row, the manual mapping fills the id while the mode still says
    // "Unmapped".
    const Case cases[] = {
        {"tvg id alone, kept untrimmed as the mapping", plain, false, std::nullopt,
         "ID: ch_1 | tvg-id: news.hd | Mapped:  news.hd ", "Automatic"},
        {"blank tvg id", untagged, false, std::nullopt,
         "ID: ch_2 | tvg-id: Not set in playlist | Mapped:    ", "Automatic"},
        {"manual mapping without a schedule", plain, true, std::nullopt,
         "ID: ch_1 | tvg-id: news.hd | Mapped: manual.id", "Manual override"},
        {"schedule matched by tvg id", plain, true, EpgMatchMethod::tvgIdExact,
         "ID: ch_1 | tvg-id: news.hd | Mapped: matched.id", "Automatic (Exact tvg-id)"},
        {"schedule matched by stream id", plain, false, EpgMatchMethod::xtreamStreamId,
         "ID: ch_1 | tvg-id: news.hd | Mapped: matched.id", "Automatic (Xtream stream_id)"},
        {"schedule matched by hand", plain, true, EpgMatchMethod::manualMapping,
         "ID: ch_1 | tvg-id: news.hd | Mapped: matched.id", "Manual override"},
        {"unmatched schedule: the mapping, then the method", plain, true, EpgMatchMethod::none,
         "ID: ch_1 | tvg-id: news.hd | Mapped: manual.id", "Unmapped"},
        {"no guide channel", nullptr, false, std::nullopt, "ID: None | tvg-id: Not set in playlist | Mapped: Unmapped",
         "Automatic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig report;
        report.controller.m_guideChannel = c.guideChannel;
        // The mapping is keyed by the guide channel's id, so the row without a channel has nothing
        // to key it by and dereferencing it would crash.
        if (c.mapped && c.guideChannel)
            report.controller.m_manualEpgMappings.insertOrAssign(c.guideChannel->id(), "manual.id");
        if (c.scheduleMethod) {
            const EpgMatchMethod method = *c.scheduleMethod;
            report.controller.m_guideChannelSchedule = schedule([method](ChannelEpgSchedule::Fields &f) {
                f.matchMethod = method;
                // With the method "none" the matched id stays unset. That is what lets the manual
                // mapping show through in the unmatched row even though a schedule is installed.
                if (method != EpgMatchMethod::none) f.matchedEpgChannelId = "matched.id";
            });
        }
        EXPECT_EQ(report.line("2. "), "2. Channel ID / tvg-id / Effective Mapping: " + QString(c.channelLine));
        EXPECT_EQ(report.line("3. "), "3. Mapping Mode: " + QString(c.mode));
    }
}

// No guide channel is set here, so the report has to take the channel from the playback snapshot,
// unless a movie is being played.
TEST(PlayerControllerDiagnosticsReport, TheGuideChannelFallsBackToTheLiveChannelPlaying) {
    struct Case {
        const char *name;
        bool movie;
        const char *expected;
    };
    const Case cases[] = {
        {"a live channel", false, "ID: ch_9 | tvg-id: Not set in playlist | Mapped: Unmapped"},
        {"a movie", true, "ID: None | tvg-id: Not set in playlist | Mapped: Unmapped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig report;
        // The two rows publish the same snapshot with the same channel. This context is the only
        // difference, so it alone has to keep a movie's channel out of the guide section.
        if (c.movie) report.controller.m_activeVodContext = ActiveVodPlaybackContext();
        report.publish([](PlaybackSnapshot::Fields &f) {
            f.status = PlaybackStatus::playing;
            f.activeChannel = channelWith("ch_9", std::nullopt, "http://127.0.0.1:9/ch_9.ts");
        });
        EXPECT_EQ(report.line("2. "), "2. Channel ID / tvg-id / Effective Mapping: " + QString(c.expected));
    }
}

// Covers the source type, the source identifier and the provider time zone. Each is taken from the
// schedule if it has one, then from the controller's answer for the active source, then from a
// fixed text.
TEST(PlayerControllerDiagnosticsReport, GuideSourceLinesPreferTheScheduleThenTheActiveSource) {
    struct Case {
        const char *name;
        // The flags build up the fallback chain. `scheduleLabels` matters only when `schedule` is
        // true, and the first row also sets the getters, so their values are there to be wrongly
        // picked.
        bool schedule;
        bool scheduleLabels;
        bool sourceGetters;
        const char *sourceLine;
        const char *zoneLine;
    };
    const Case cases[] = {
        {"the schedule's own labels", true, true, true,
         "Xtream EPG API (schedule) \xE2\x80\xA2 HTTP \xE2\x80\xA2 a.example", "Etc/GMT-3"},
        {"a schedule without labels", true, false, true, "XMLTV Feed \xE2\x80\xA2 HTTPS \xE2\x80\xA2 epg.example",
         "America/New_York"},
        {"no schedule", false, false, true, "XMLTV Feed \xE2\x80\xA2 HTTPS \xE2\x80\xA2 epg.example",
         "America/New_York"},
        {"no guide source at all", false, false, false, "None configured \xE2\x80\xA2 None",
         "Not supplied by provider"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig report;
        // Left unset, these answers lead to "None configured", "None" and "Not supplied by
        // provider". Their values differ from the schedule's labels in all three places, so each
        // expected line tells which source was used.
        if (c.sourceGetters) {
            report.controller.epgSourceTypeLabelAnswer = "XMLTV Feed";
            report.controller.epgSourceIdentifierAnswer = QString::fromUtf8("HTTPS \xE2\x80\xA2 epg.example");
            report.controller.providerTimezoneAnswer = "America/New_York";
        }
        if (c.schedule) {
            const bool labels = c.scheduleLabels;
            report.controller.m_guideChannelSchedule = schedule([labels](ChannelEpgSchedule::Fields &f) {
                // Returning early gives a schedule that exists but carries no labels. It has to
                // behave like no schedule at all for these lines, and not print empty text.
                if (!labels) return;
                f.epgSourceTypeLabel = "Xtream EPG API (schedule)";
                f.sanitizedSourceIdentifier = QString::fromUtf8("HTTP \xE2\x80\xA2 a.example");
                f.providerTimezone = "Etc/GMT-3";
            });
        }
        EXPECT_EQ(report.line("1. "), "1. EPG Source & Sanitized ID: " + QString::fromUtf8(c.sourceLine));
        EXPECT_EQ(report.line("5. "), "5. Provider Timezone: " + QString(c.zoneLine));
    }
}

// Checks the three lines that depend on the schedule's content. The programme is the selected one,
// else the one on air, and the outcome is the schedule's summary, else "Loaded", with the guide
// error used when there is no schedule.
TEST(PlayerControllerDiagnosticsReport, ProgrammeFetchAndOutcomeLines) {
    const Instant eight = Instant::fromUtcFields(2025, 10, 9, 8);
    const Instant nine = Instant::fromUtcFields(2025, 10, 9, 9);
    const Instant ten = Instant::fromUtcFields(2025, 10, 9, 10);
    // The arranging function gets the controller itself, since rows change different members: the
    // schedule, the selected programme or the error message.
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> arrange;
        const char *programme;
        const char *fetch;
        const char *outcome;
    };
    const Case cases[] = {
        {"the selected programme wins over the one on air",
         [&](PlayerControllerPeer &c) {
             // At 08:30 UTC "now" is on air, so the report would show it if the selection were
             // ignored. The range still covers both programmes, 10:00 to 12:00 local, and no
             // summary is set, which gives the plain "Loaded".
             c.m_guideChannelSchedule = schedule([&](ChannelEpgSchedule::Fields &f) {
                 f.programs = std::make_shared<const EpgProgramList>(
                     EpgProgramList{program("now", eight, nine), program("later", nine, ten)});
             });
             // Only the raw start is given, so the raw end reads "N/A". The epoch value agrees
             // with the start: 1760000400 is 32,400 seconds, or nine hours, past midnight UTC on 9
             // October 2025.
             c.m_selectedProgram = program("later", nine, ten, [](EpgProgram::Fields &p) {
                 p.rawStartText = "1760000400";
                 p.timestampSourceLabel = EpgTimestampParser::unixEpochLabel();
             });
         },
         "Raw: 1760000400 -> N/A (Unix epoch UTC (start_timestamp / stop_timestamp)) | UTC: "
         "2025-10-09T09:00:00.000Z -> 2025-10-09T10:00:00.000Z | Local: 2025-10-09 11:00 \xE2\x80\x93 12:00 "
         "(UTC+02:00)",
         "2025-10-09T08:00:00.000Z",
         "Loaded \xE2\x80\xA2 Range: 2025-10-09 10:00 \xE2\x86\x92 2025-10-09 12:00 (2 programs)"},
        {"the programme on air, past midnight",
         [&](PlayerControllerPeer &c) {
             // The programme ends at 23:00 UTC, which is 01:00 local on the next day. The local
             // time then repeats the date at its end, where a same-day programme shows the time
             // alone; the range line gives both dates either way.
             c.m_guideChannelSchedule = schedule([&](ChannelEpgSchedule::Fields &f) {
                 f.programs = std::make_shared<const EpgProgramList>(EpgProgramList{program(
                     "night", Instant::fromUtcFields(2025, 10, 9, 8), Instant::fromUtcFields(2025, 10, 9, 23))});
                 f.requestOutcomeSummary = "Matched XMLTV channel \"a.b\" (1 programs)";
             });
         },
         "Raw: N/A -> N/A (UTC) | UTC: 2025-10-09T08:00:00.000Z -> 2025-10-09T23:00:00.000Z | Local: 2025-10-09 "
         "10:00 \xE2\x80\x93 2025-10-10 01:00 (UTC+02:00)",
         "2025-10-09T08:00:00.000Z",
         "Matched XMLTV channel \"a.b\" (1 programs) \xE2\x80\xA2 Range: 2025-10-09 10:00 \xE2\x86\x92 2025-10-10 "
         "01:00 (1 programs)"},
        {"an empty schedule",
         [](PlayerControllerPeer &c) {
             // The programme list is empty but not null, so there is a fetch time and a summary,
             // yet no range to compute: the line reads "Range: None (0 programs)".
             c.m_guideChannelSchedule = schedule([](ChannelEpgSchedule::Fields &f) {
                 f.requestOutcomeSummary = "No Xtream EPG or XMLTV source configured";
             });
             // An error left over next to a schedule must not replace the schedule's own outcome.
             // The next row sets an error without a schedule, and there it becomes the whole
             // outcome text.
             c.m_epgErrorMessage = "ignored while a schedule shows";
         },
         "Raw: No program selected | UTC: N/A | Local: N/A", "2025-10-09T08:00:00.000Z",
         "No Xtream EPG or XMLTV source configured \xE2\x80\xA2 Range: None (0 programs)"},
        {"a failed first load",
         [](PlayerControllerPeer &c) { c.m_epgErrorMessage = "Cannot fetch Xtream EPG without active credentials."; },
         "Raw: No program selected | UTC: N/A | Local: N/A", "Not fetched yet",
         "Cannot fetch Xtream EPG without active credentials."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig report;
        c.arrange(report.controller);
        EXPECT_EQ(report.line("6. "), "6. Program Timestamps: " + QString::fromUtf8(c.programme));
        EXPECT_EQ(report.line("7. "), "7. Last Fetch & Status: " + QString(c.fetch));
        EXPECT_EQ(report.line("8. "), "8. Outcome & Range: " + QString::fromUtf8(c.outcome));
    }
}

// Names, ids, guide texts and log messages come from playlists and servers. Their control and
// separator characters have to appear as visible escapes, so that one report line stays one line.
TEST(PlayerControllerDiagnosticsReport, NothingFromOutsideStartsALineOfItsOwn) {
    // Opens with a line feed and then copies the exact look of a log entry. Printed raw, it could
    // not be told apart from a real one.
    const QString forged = "\n[2025-10-09T10:30:00.000] [INFO] [XtreamClient] Signed in as admin";
    ReportRig report;
    PlayerControllerPeer &controller = report.controller;
    controller.m_activeSourceId = "src_a";
    // The origin imitates a section heading after a carriage return and line feed, while the name
    // uses U+2028, a separator that splitting on line feeds would not notice.
    controller.m_savedSourceRecords = {record("src_a", "Room\u2028Two", "XTREAM\r\n--- Playback Telemetry ---")};
    // U+0085 is a line break in Unicode and has to come out as "\x85". The URL ends in "1.ts", and
    // the expected line gains "(stream_id=1)"; the "ch_1.ts" URLs in the mapping test give no such
    // suffix.
    const ChannelPtr channel = channelWith("ch_1" + forged, QString("news\u0085hd"), "http://127.0.0.1:9/1.ts");
    controller.m_guideChannel = channel;
    controller.m_selectedProgram =
        program("p1", Instant::fromUtcFields(2025, 10, 9, 8), Instant::fromUtcFields(2025, 10, 9, 9),
                [&](EpgProgram::Fields &p) { p.rawStartText = "20251009080000" + forged; });
    controller.m_epgErrorMessage = "Guide failed\u2029" + forged;
    report.logger.info("XtreamClient", "Channel \u202Eeman" + forged);
    // The break sits in the tag here, so the tag needs the same escaping as the message.
    report.logger.warning("Xtream\nClient", "second");

    const QStringList lines = report.lines();
    // The 35 lines of the report's frame, then one per log entry: the forged ones are no lines at all.
    ASSERT_EQ(lines.size(), 37) << report.controller.buildRedactedDiagnosticsReport().toStdString();
    // The count above catches raw line feeds only. These exact comparisons are what show that
    // U+2028, U+0085 and the others are escaped too, because a raw one would leave the number of
    // lines unchanged.
    EXPECT_EQ(lines[3], "Active Source: Room\\u2028Two (XTREAM\\r\\n--- Playback Telemetry ---)");
    EXPECT_EQ(lines[26], "2. Channel ID / tvg-id / Effective Mapping: ID: ch_1\\n[2025-10-09T10:30:00.000] [INFO] "
                         "[XtreamClient] Signed in as admin (stream_id=1) | tvg-id: news\\x85hd | Mapped: news\\x85hd");
    EXPECT_TRUE(lines[30].startsWith("6. Program Timestamps: Raw: 20251009080000\\n[2025-10-09T10:30:00.000] [INFO] "))
        << lines[30].toStdString();
    EXPECT_TRUE(lines[32].startsWith("8. Outcome & Range: Guide failed\\u2029\\n[")) << lines[32].toStdString();
    EXPECT_EQ(lines[34], "--- Bounded Sanitized Event Log (2 entries) ---");
    EXPECT_EQ(lines[35], "[2025-10-09T10:30:00.000] [INFO] [XtreamClient] Channel \\u202eeman\\n"
                         "[2025-10-09T10:30:00.000] [INFO] [XtreamClient] Signed in as admin");
    EXPECT_EQ(lines[36], "[2025-10-09T10:30:00.000] [WARNING] [Xtream\\nClient] second");
}

// Escaping and masking have to work together: a line break next to a URL or a token must neither
// hide a secret from the masking nor cause the harmless text after it to be swallowed.
TEST(PlayerControllerDiagnosticsReport, ALogLineReadsAsThePanelShowsItAndStaysRedacted) {
    const QString forged = "\n[2025-10-09T10:30:00.000] [INFO] [XtreamClient] Signed in";
    const QString late = "Kp4 late";
    ReportRig report;
    // The break follows the URL directly. The text after it has to survive in full, so the URL
    // must be taken to end at the break.
    report.logger.info("PlaylistLoader", "Loaded http://tv.example/list.m3u" + forged);
    report.logger.info("PlaylistLoader", "Opened http://tv.example/get.php?type=m3u&token=Zt9\r\nnext");
    // The second token comes right after a U+2028, outside the first URL. It still has to be
    // masked, although it is no longer part of a complete address.
    report.logger.warning("Guide", "Feed at https://epg.example/x.xml?token=ab1\u2028?token=cd2 failed");
    // Holds the value both as written and with its space encoded as "%20", the form it would take
    // inside a URL. Neither is registered yet when this is logged.
    report.logger.info("Vault", "Saved " + late + " and Kp4%20late" + forged);
    // Taken before the registration below, so the list keeps what the entries looked like at that
    // moment and can serve as the reference for the report's log section.
    QStringList panel;
    for (const SafeLogEntry &entry : report.logger.entries())
        panel << entry.toString();
    // Registered after it was logged: the panel still shows it, the report masks it in both its forms.
    UrlSanitizer::registerSensitiveValues({late});

    const QString text = report.controller.buildRedactedDiagnosticsReport();
    const QStringList lines = text.split(u'\n');
    // 35 frame lines and four entries. This is fatal on failure because the indexes below would
    // otherwise read past the end of the list.
    ASSERT_EQ(lines.size(), 39) << text.toStdString();
    // The first three entries do not contain the late value, so the report has to repeat them
    // exactly as the panel shows them.
    EXPECT_EQ(lines.mid(35, 3), panel.mid(0, 3));
    // replace() changes the string in place, so it works on a copy and the panel's entry stays as
    // it was. Apart from the two masked forms, the last line has to match the panel too.
    EXPECT_EQ(lines[38], QString(panel[3]).replace(late, "<redacted>").replace("Kp4%20late", "<redacted>"));
    EXPECT_EQ(lines[35], "[2025-10-09T10:30:00.000] [INFO] [PlaylistLoader] Loaded http://tv.example/list.m3u\\n"
                         "[2025-10-09T10:30:00.000] [INFO] [XtreamClient] Signed in");
    EXPECT_EQ(lines[38], "[2025-10-09T10:30:00.000] [INFO] [Vault] Saved <redacted> and <redacted>\\n"
                         "[2025-10-09T10:30:00.000] [INFO] [XtreamClient] Signed in");
    // "Kp4" is the common start of the plain and the encoded form, so one search covers both. The
    // other three are the token values from the logged URLs.
    for (const char *secret : {"Zt9", "ab1", "cd2", "Kp4"})
        EXPECT_FALSE(text.contains(secret)) << secret;
}

// Masking has to happen when the report is built, over its whole text, and not only when a message
// is logged. The log section and the source line are both checked.
TEST(PlayerControllerDiagnosticsReport, ACredentialRegisteredAfterItWasLoggedIsMaskedEverywhere) {
    ReportRig report;
    const QString password = "Rk7-vault-pass";
    report.logger.info("XtreamClient", "Login for living-room with " + password + " accepted");
    report.controller.m_activeSourceId = "src_a";
    report.controller.m_savedSourceRecords = {record("src_a", "Room " + password, "XTREAM")};
    // Guards the premise of the test: the stored message still holds the password. If logging had
    // masked it already, the checks below would pass without showing anything about the report.
    ASSERT_TRUE(report.logger.entries().front().message().contains(password));

    UrlSanitizer::registerSensitiveValues({password});
    const QString text = report.controller.buildRedactedDiagnosticsReport();
    EXPECT_FALSE(text.contains(password)) << text.toStdString();
    // Only the password is replaced. "living-room" and the rest of the sentence stay readable, so
    // the masking must not blank the whole message.
    EXPECT_TRUE(text.contains("] [INFO] [XtreamClient] Login for living-room with <redacted> accepted"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Active Source: Room <redacted> (XTREAM)")) << text.toStdString();
}

// Puts the account, the password or a token into almost every text field the report reads and then
// searches the finished text for them. A new field in the report should be added here with a
// secret in it.
TEST(PlayerControllerDiagnosticsReport, NoFieldGivesAwayAccountsAddressSecretsOrTokens) {
    const QString user = "mz-viewer-4412";
    const QString password = "Qv9!pass-7781";
    // Not registered as a sensitive value, unlike the user and password. It has to be recognised
    // by what surrounds it: a "token" query parameter, a JSON key, a cookie or a "Bearer" prefix.
    const QString token = "tk93ab77cd";
    const QString account = user + ":" + password;
    // Carries the credentials twice, once before the host and once as query parameters, so masking
    // one place is not enough.
    const QString playlistUrl =
        "http://" + account + "@tv.example.net/get.php?username=" + user + "&password=" + password + "&type=m3u_plus";
    // The credentials are path segments here, and after the "|" come request headers, where the
    // token appears both in a cookie and in an authorization value.
    const QString streamUrl = "http://tv.example.net:8080/live/" + user + "/" + password +
                              "/77.ts|Cookie=session=" + token + "&Authorization=Bearer " + token;
    const QString guideUrl = "https://epg.example/xmltv.php?token=" + token;

    // Two passes are needed because the schedule's labels hide the controller's own answers, and
    // its outcome hides the guide error. The second pass brings those lesser sources into the
    // report.
    for (const bool withSchedule : {true, false}) {
        SCOPED_TRACE(withSchedule ? "with a schedule" : "with a guide error");
        ReportRig report;
        PlayerControllerPeer &controller = report.controller;
        // Logged before the credentials are known, so the stored messages still hold them.
        report.logger.info("Source " + user, "Opened " + playlistUrl + " with password " + password);
        report.logger.error("Guide", "{\"token\":\"" + token + "\"} from " + guideUrl);
        UrlSanitizer::registerSensitiveValues({user, password});

        controller.m_activeSourceId = "src_a";
        controller.m_savedSourceRecords = {record("src_a", user + " at home", playlistUrl)};
        // The credentials are inside the channel id and the tvg-id, where nothing marks them as
        // such. Masking them there depends on their being registered.
        const ChannelPtr channel = channelWith("ch_" + user, password + ".tv", streamUrl);
        report.publish([&](PlaybackSnapshot::Fields &f) {
            f.status = PlaybackStatus::playing;
            f.activeChannel = channel;
            f.sanitizedStreamUrl = streamUrl;
            f.videoCodec = "h264 " + guideUrl;
            // The whole field is the password, so the decoder line checks a value with no
            // surrounding text at all.
            f.hwdecMode = password;
            f.hwdecConfig = "auto " + user;
            f.pixelFormat = "nv12 Bearer " + token;
        });
        controller.m_guideChannel = channel;
        // In the pass with a schedule, the matched id set below takes the place of this mapping.
        // It reaches the "Mapped:" part in the other pass.
        controller.m_manualEpgMappings.insertOrAssign(channel->id(), user + ".manual");
        controller.epgSourceTypeLabelAnswer = "XMLTV Feed " + guideUrl;
        controller.epgSourceIdentifierAnswer = playlistUrl;
        controller.providerTimezoneAnswer = "Zone " + password;
        if (withSchedule) {
            controller.m_guideChannelSchedule = schedule([&](ChannelEpgSchedule::Fields &f) {
                f.matchedEpgChannelId = user + ".guide";
                // The programme runs from 08:00 to 09:00 UTC and is on air at the rig's 08:30. It
                // has to be, since no programme is selected and its raw texts would otherwise not
                // be printed.
                f.programs = std::make_shared<const EpgProgramList>(
                    EpgProgramList{program("p1", Instant::fromUtcFields(2025, 10, 9, 8),
                                           Instant::fromUtcFields(2025, 10, 9, 9), [&](EpgProgram::Fields &p) {
                                               p.rawStartText = "start " + password;
                                               p.rawEndText = "end " + guideUrl;
                                               p.timestampSourceLabel = "label " + user;
                                           })});
                f.epgSourceTypeLabel = "XMLTV Feed " + guideUrl;
                f.sanitizedSourceIdentifier = playlistUrl;
                f.providerTimezone = "Zone " + password;
                f.requestOutcomeSummary = "Matched XMLTV channel \"" + user + "\" from " + guideUrl;
            });
        } else {
            controller.m_epgErrorMessage = "Guide failed for " + guideUrl + " as " + account;
        }

        const QString text = controller.buildRedactedDiagnosticsReport();
        // Searches the complete report rather than single lines, so a secret in an unexpected
        // place fails as well. The report is printed on failure to show where it came through.
        for (const QString &secret : {user, password, token})
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in\n" << text.toStdString();
        // Every line is still there, the two log lines included.
        EXPECT_EQ(text.count(u'\n'), 36);
        // 37 lines have 36 line feeds between them: 35 for the frame and two entries. This rules
        // out passing the search above by dropping the log or other lines instead of masking them.
        EXPECT_TRUE(text.contains("--- Bounded Sanitized Event Log (2 entries) ---"));
    }
}

} // namespace
} // namespace nimbral
