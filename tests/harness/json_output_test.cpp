/*
 * Checks how reports are built as JSON and written to disk. Values go through writeJsonOutput into
 * a temporary folder and the file's bytes are compared with literal text, so key order,
 * indentation, encoding and the end of the file all count. Other tests cover the timestamp that
 * opens a timed report and the replacement of an existing file.
 */
#include <gtest/gtest.h>

#include "harness/json_output.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>

using namespace Qt::StringLiterals;
using nimbral::testing::readFileBytes;
using nimbral::testing::ScopedTimeZone;

namespace nimbral {
namespace {

using json::Json;

struct OutputCase {
    const char *name;
    Json value;
    const char *expected;
};

TEST(JsonOutputTest, WritesObjectsAndArraysInInsertionOrderWithTwoSpaceIndent) {
    // The last argument is in microseconds: 250'000 is a quarter of a second and prints as ".250".
    // The report already holds "verifiedAt" here, so that key comes first in the expected text.
    Json report = timedJsonReport(Instant::fromUtcFields(2026, 10, 23, 6, 52, 7, 250'000));
    report["savedSourcesCount"] = 2;
    // An empty optional must still leave its key in the report, with null as the value.
    report["activeSourceId"] = jsonOrNull(std::optional<QString>());
    report["playlistTitle"] = jsonOrNull(std::optional<QString>(u"Living Room • العائلة"_s));
    report["playlistLoaded"] = true;
    report["diskIndexSelectedSourceId"] = jsonOrNull(std::optional<int64_t>());
    report["totalChannels"] = jsonOrNull(std::optional<int64_t>(48));
    report["persistedCloudSourceIds"] = Json::array({"cloud_b", "cloud_a"});
    report["pairingSession"] = jsonOrNull(std::optional<Json>(Json{{"sessionId", "s1"}, {"expiresAt", nullptr}}));

    Json telemetry = Json::array();
    telemetry.push_back(Json{{"frame", 0}, {"phase", "Live PiP"}, {"left", 1200}, {"top", 600}});
    telemetry.push_back(Json{{"frame", 1}, {"phase", "Movie PiP"}, {"left", -4}, {"top", 0}});

    const OutputCase cases[] = {
        {"report", report, R"({
  "verifiedAt": "2026-10-23T06:52:07.250Z",
  "savedSourcesCount": 2,
  "activeSourceId": null,
  "playlistTitle": "Living Room • العائلة",
  "playlistLoaded": true,
  "diskIndexSelectedSourceId": null,
  "totalChannels": 48,
  "persistedCloudSourceIds": [
    "cloud_b",
    "cloud_a"
  ],
  "pairingSession": {
    "sessionId": "s1",
    "expiresAt": null
  }
})"},
        {"telemetry", telemetry, R"([
  {
    "frame": 0,
    "phase": "Live PiP",
    "left": 1200,
    "top": 600
  },
  {
    "frame": 1,
    "phase": "Movie PiP",
    "left": -4,
    "top": 0
  }
])"},
    };
    for (const OutputCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString folder = root.path() + u"/runs/reports"_s; // two missing levels
        writeJsonOutput(folder, u"out.json"_s, c.value);
        EXPECT_EQ(readFileBytes(folder + u"/out.json"_s), QByteArray(c.expected));
    }
}

TEST(JsonOutputTest, VerifiedAtIsUtcWithFractionAndZ) {
    // A zone away from UTC makes a missing conversion visible; in a UTC zone the local case would
    // pass without one.
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        const char *name;
        Instant now;
        const char *expected;
    };
    // The fraction has three digits when the microseconds are whole milliseconds (5'000 gives
    // ".005") and six otherwise (123'456 gives ".123456").
    const Case cases[] = {
        {"whole second", Instant::fromUtcFields(2026, 10, 23, 6, 52, 0), "2026-10-23T06:52:00.000Z"},
        {"microseconds", Instant::fromUtcFields(2026, 1, 2, 3, 4, 5, 123'456), "2026-01-02T03:04:05.123456Z"},
        // A local value is converted, not relabelled: 08:52 in Berlin summer time is 06:52 UTC.
        {"local time", Instant::fromLocalFields(2026, 7, 1, 8, 52, 0, 5'000), "2026-07-01T06:52:00.005Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json report = timedJsonReport(c.now);
        // Must hold before begin() is read below, and shows that a new report carries the
        // timestamp alone.
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report.begin().key(), "verifiedAt");
        EXPECT_EQ(report.begin().value(), c.expected);
    }
}

TEST(JsonOutputTest, ReplacesAnEarlierFileWhole) {
    QTemporaryDir root;
    // The first text is the longer one, so writing over it without truncation would leave its tail
    // behind the second.
    writeJsonOutput(root.path(), u"report.json"_s, Json{{"first", "a much longer value than the second one"}});
    writeJsonOutput(root.path(), u"report.json"_s, Json{{"second", 2}});

    EXPECT_EQ(readFileBytes(root.path() + u"/report.json"_s), QByteArray("{\n  \"second\": 2\n}"));
    // The listing would also reveal a temporary file left beside the report.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{u"report.json"_s});
}

} // namespace
} // namespace nimbral
