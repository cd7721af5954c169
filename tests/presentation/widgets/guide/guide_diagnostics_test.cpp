/*
 * Checks the labelled fields that the guide diagnostics build from a channel, a schedule, a
 * programme and provider data. Tests fill an Inputs value step by step and look up single fields
 * by key; each lookup builds the whole list again, so a changed input shows at once. The clock is
 * part of the inputs, which makes cache ages exact. The cache wording and the panel height are
 * also called directly, as they need only plain numbers.
 */
#include "presentation/widgets/guide/guide_diagnostics.h"

#include "domain/models/epg_test_support.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

namespace diag = GuideDiagnostics;
using epg_test::utc;
using std::chrono::seconds;

ChannelPtr tvgChannel(const QString &id, std::optional<QString> tvgId = std::nullopt) {
    Channel::Fields fields;
    fields.id = id;
    fields.tvgId = std::move(tvgId);
    return std::make_shared<const Channel>(fields);
}

// Builds back-to-back programmes of one hour from midnight UTC, so the default count of 5 covers
// 00:00 to 05:00. The fetch time is passed in because the cache status is worked out from its
// distance to the inputs' clock.
ChannelEpgSchedulePtr schedule(EpgMatchMethod method, const Instant &fetchedAt, int programCount = 5) {
    ChannelEpgSchedule::Fields fields;
    fields.matchMethod = method;
    fields.fetchedAtUtc = fetchedAt;
    EpgProgramList programs;
    for (int i = 0; i < programCount; ++i)
        programs.push_back(epg_test::programme(QString::number(i), utc(2026, 1, 5, i), utc(2026, 1, 5, i + 1)));
    fields.programs = std::make_shared<const EpgProgramList>(std::move(programs));
    return std::make_shared<const ChannelEpgSchedule>(fields);
}

// An unknown key gives a marker text, not an empty one, so a renamed key fails the comparison with
// a readable message.
QString field(const diag::Inputs &in, const char *key) {
    for (const diag::Field &f : diag::fields(in))
        if (f.key == QLatin1String(key)) return f.value;
    return QStringLiteral("<missing>");
}

TEST(GuideDiagnosticsTest, WithoutAGuideChannelOrSchedule) {
    testing::ScopedTimeZone zone("UTC0");
    diag::Inputs in;
    in.now = utc(2026, 1, 5, 12);
    const std::vector<diag::Field> all = diag::fields(in);
    // Must be an ASSERT: the lines below index up to element 7, which would be out of range in a
    // shorter list.
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[0].label, "1. EPG Source & Sanitized ID");
    EXPECT_EQ(all[7].key, "diag_outcome_range");
    EXPECT_EQ(field(in, "diag_channel_mapping"), "ID: None | tvg-id: Not set in playlist | Mapped: Unmapped");
    EXPECT_EQ(field(in, "diag_mapping_mode"), "Automatic");
    EXPECT_EQ(field(in, "diag_provider_tz"), "Not supplied by provider");
    EXPECT_EQ(field(in, "diag_program_timestamps"), "Raw: No program selected | UTC: N/A | Local: N/A");
    EXPECT_EQ(field(in, "diag_cache_status"), "Not fetched yet");
    EXPECT_EQ(field(in, "diag_outcome_range"), "No schedule loaded");
    // With no schedule loaded, the error message takes the place of the general text.
    in.errorMessage = QStringLiteral("Guide request failed.");
    EXPECT_EQ(field(in, "diag_outcome_range"), "Guide request failed.");
}

TEST(GuideDiagnosticsTest, ChannelMappingAndMode) {
    testing::ScopedTimeZone zone("UTC0");
    diag::Inputs in;
    in.now = utc(2026, 1, 5, 12);
    // The blanks around the tvg-id are deliberate: the tvg-id part shows it trimmed, while the
    // mapped part keeps it as supplied. The stream id 42 is taken from the end of the channel id.
    in.channel = tvgChannel(QStringLiteral("xtream_live_42"), QStringLiteral(" bbc.uk "));
    EXPECT_EQ(field(in, "diag_channel_mapping"),
              "ID: xtream_live_42 (stream_id=42) | tvg-id: bbc.uk | Mapped:  bbc.uk ");
    // There is no schedule yet, so the manual mapping alone decides the mode. It also replaces the
    // tvg-id as the mapped value.
    in.manualMapping = QStringLiteral("bbc.one");
    EXPECT_EQ(field(in, "diag_mapping_mode"), "Manual override");
    EXPECT_TRUE(field(in, "diag_channel_mapping").endsWith("Mapped: bbc.one"));

    struct Case {
        EpgMatchMethod method;
        const char *mode;
    };
    const Case cases[] = {
        {EpgMatchMethod::none, "Unmapped"},
        {EpgMatchMethod::xtreamStreamId, "Automatic (Xtream stream_id)"},
        {EpgMatchMethod::tvgIdExact, "Automatic (Exact tvg-id)"},
        {EpgMatchMethod::manualMapping, "Manual override"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // The manual mapping from above is still set here. Once a schedule is present its match
        // method decides the mode, which is why the first case reads Unmapped and not Manual
        // override.
        in.schedule = schedule(c.method, in.now);
        EXPECT_EQ(field(in, "diag_mapping_mode"), c.mode);
    }
}

TEST(GuideDiagnosticsTest, EachFactFromTheProviderStaysOnItsOwnLine) {
    testing::ScopedTimeZone zone("UTC0");
    diag::Inputs in;
    in.now = utc(2026, 1, 5, 12);
    // These values contain line breaks, a Unicode line separator and a right-to-left override.
    // Each must come out as a visible escape, with the Unicode ones in lower-case hex; otherwise a
    // provider's text could start a line that looks like another field, or reverse the reading
    // order.
    in.channel = tvgChannel(QStringLiteral("ch\n[INFO] forged"), QStringLiteral("bbc\u2028uk"));
    in.activeProviderTimezone = QStringLiteral("Europe/London\r\n5. Provider Timezone: UTC");
    in.errorMessage = QStringLiteral("\u202Edeliaf");
    in.program = epg_test::programme(QStringLiteral("p"), utc(2026, 1, 5, 9), utc(2026, 1, 5, 10));
    EXPECT_EQ(field(in, "diag_channel_mapping"),
              "ID: ch\\n[INFO] forged | tvg-id: bbc\\u2028uk | Mapped: bbc\\u2028uk");
    EXPECT_EQ(field(in, "diag_provider_tz"), "Europe/London\\r\\n5. Provider Timezone: UTC");
    EXPECT_EQ(field(in, "diag_outcome_range"), "\\u202edeliaf");
}

TEST(GuideDiagnosticsTest, CacheStatusAndOutcome) {
    struct Case {
        int ageSeconds;
        bool stale;
        const char *status;
    };
    // Ten seconds is the first age reported as cached, and 75 seconds are cut to one whole minute.
    // The stale flag wins over the age, so 3 and 7200 seconds read the same.
    const Case cases[] = {
        {9, false, "Freshly fetched"},
        {10, false, "Cached (10s ago)"},
        {75, false, "Cached (1m ago)"},
        {3, true, "Stale cached data (refresh failed)"},
        {7200, true, "Stale cached data (refresh failed)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(diag::cacheStatus(seconds(c.ageSeconds), c.stale), c.status);
    }

    testing::ScopedTimeZone zone("UTC0");
    diag::Inputs in;
    // Ten seconds after the fetch time below, which reaches the first cached age through the full
    // field as well.
    in.now = utc(2026, 1, 5, 12, 0, 10);
    in.schedule = schedule(EpgMatchMethod::tvgIdExact, utc(2026, 1, 5, 12));
    EXPECT_EQ(field(in, "diag_cache_status"), "2026-01-05T12:00:00.000Z • Cached (10s ago)");
    EXPECT_TRUE(field(in, "diag_outcome_range").startsWith("Loaded 5 programs • Range: "));

    // The raw part reads N/A because this programme is built from times only, without the
    // provider's original strings. Only the start of the field is compared, so the local part is
    // left open.
    in.program = epg_test::programme(QStringLiteral("p"), utc(2026, 1, 5, 9), utc(2026, 1, 5, 10));
    EXPECT_TRUE(field(in, "diag_program_timestamps")
                    .startsWith("Raw: N/A → N/A (UTC) | UTC: 2026-01-05T09:00:00.000Z → 2026-01-05T10:00:00.000Z"));
    // 176 is 0.22 of 800. At that share 300 would give 66 and 2000 would give 440, so the outer
    // two checks show the limits of 96 and 210.
    EXPECT_DOUBLE_EQ(diag::panelHeight(300), 96);
    EXPECT_DOUBLE_EQ(diag::panelHeight(800), 176);
    EXPECT_DOUBLE_EQ(diag::panelHeight(2000), 210);
}

} // namespace
} // namespace nimbral
