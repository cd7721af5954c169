/*
 * Checks a continue-watching entry from its display texts to its stored JSON. Two helpers build
 * movie and episode entries with just the values a case varies, and table-driven tests compare the
 * derived clocks, badges and headings. The later tests go through the reader, which replaces
 * absent members with defaults but rejects the whole entry when most members have the wrong type.
 * The last one sends a full entry through writer and reader and back.
 */
#include "domain/models/continue_watching_entry.h"

#include "support/qstring_print.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include "support/scoped_time_zone.h"

namespace nimbral {
namespace {
using nimbral::testing::ScopedTimeZone;

using json::Json;

// Leaves the series fields, poster and container extension unset; the round-trip test relies on
// that to see them written as null.
ContinueWatchingEntry movie(int64_t positionSeconds, int64_t durationSeconds) {
    return ContinueWatchingEntry(ContinueWatchingEntry::Fields{.contentKey = ContinueWatchingEntry::movieKey(u"m1"),
                                                               .kind = ContinueWatchingKind::movie,
                                                               .itemId = u"m1"_qs,
                                                               .title = u"Film"_qs,
                                                               .category = u"Drama"_qs,
                                                               .positionSeconds = positionSeconds,
                                                               .durationSeconds = durationSeconds});
}

// Season and episode number are optional one by one, since the badge depends on which of them is
// present. The series name defaults to "Show", so passing nullopt is how a case asks for none.
ContinueWatchingEntry episode(std::optional<int64_t> season, std::optional<int64_t> number,
                              std::optional<QString> seriesName = u"Show"_qs) {
    return ContinueWatchingEntry(
        ContinueWatchingEntry::Fields{.contentKey = ContinueWatchingEntry::episodeKey(u"s1", u"e1"),
                                      .kind = ContinueWatchingKind::episode,
                                      .itemId = u"e1"_qs,
                                      .seriesId = u"s1"_qs,
                                      .seriesName = std::move(seriesName),
                                      .seasonNumber = season,
                                      .episodeNumber = number,
                                      .title = u"Pilot"_qs,
                                      .category = u"Comedy"_qs});
}

TEST(ContinueWatchingEntryTest, KeysNameTheKindAndIds) {
    EXPECT_EQ(ContinueWatchingEntry::movieKey(u"42"), u"movie:42"_qs);
    EXPECT_EQ(ContinueWatchingEntry::episodeKey(u"7", u"99"), u"episode:7:99"_qs);
}

TEST(ContinueWatchingEntryTest, ClocksAndProgressTexts) {
    struct Case {
        int64_t position;
        int64_t duration;
        const char16_t *position_text;
        const char16_t *duration_text;
        const char16_t *summary;
    };
    // Hours appear only when there are any: 3723 s is 1 h, 2 min and 3 s, so "1:02:03". A duration
    // of 0 counts as unknown and gives "--:--" and the "At" form. The minutes left are rounded up:
    // 3600 - 245 = 3355 s is 55.9 min, shown as 56m. A negative position counts as 0, and a
    // position past the end leaves 0m and not a negative number.
    const Case cases[] = {
        {59, 0, u"00:59", u"--:--", u"At 00:59"},
        {75, 0, u"01:15", u"--:--", u"At 01:15"},
        {245, 3600, u"04:05", u"1:00:00", u"04:05 / 1:00:00 (56m left)"},
        {3723, 5400, u"1:02:03", u"1:30:00", u"1:02:03 / 1:30:00 (28m left)"},
        {43200, 86400, u"12:00:00", u"24:00:00", u"12:00:00 / 24:00:00 (720m left)"},
        {-5, 100, u"00:00", u"01:40", u"00:00 / 01:40 (2m left)"},
        {39, 100, u"00:39", u"01:40", u"00:39 / 01:40 (2m left)"}, // 61 s rounds up
        {40, 100, u"00:40", u"01:40", u"00:40 / 01:40 (1m left)"},
        {150, 100, u"02:30", u"01:40", u"02:30 / 01:40 (0m left)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position << " of " << c.duration);
        const ContinueWatchingEntry entry = movie(c.position, c.duration);
        EXPECT_EQ(entry.formattedPosition(), QString::fromUtf16(c.position_text));
        EXPECT_EQ(entry.formattedDuration(), QString::fromUtf16(c.duration_text));
        EXPECT_EQ(entry.progressSummary(), QString::fromUtf16(c.summary));
    }
}

TEST(ContinueWatchingEntryTest, ProgressFractionStaysInItsBand) {
    // With a known duration the fraction is held between 0.02 and 0.99, so an item at its very
    // start still shows some progress and one at its end is not shown as full.
    EXPECT_EQ(movie(0, 100).progressFraction(), 0.02);
    EXPECT_EQ(movie(100, 100).progressFraction(), 0.99);
    EXPECT_EQ(movie(50, 100).progressFraction(), 0.5);
    // A zero duration gives exactly 0.0, below the band, and avoids dividing by zero.
    EXPECT_EQ(movie(50, 0).progressFraction(), 0.0);
    EXPECT_EQ(movie(90, 100).totalDuration(), std::chrono::seconds(100));
    EXPECT_EQ(movie(90, 100).positionDuration(), std::chrono::seconds(90));
}

TEST(ContinueWatchingEntryTest, BadgesHeadingsAndSubtitles) {
    struct Case {
        const char *name;
        ContinueWatchingEntry entry;
        const char16_t *badge; // nullptr: none
        const char16_t *heading;
        const char16_t *subtitle;
    };
    // Numbers are padded to two digits but not cut, so 123 stays "E123". A season without an
    // episode gives no badge, and the subtitle is then the title alone. A blank or missing series
    // name makes the heading fall back to the title, whereas " Show " counts as a name and keeps
    // its spaces.
    const Case cases[] = {
        {"movie", movie(10, 100), nullptr, u"Film", u"Drama"},
        {"season and episode", episode(1, 5), u"S01E05", u"Show", u"S01E05 · Pilot"},
        {"wide numbers", episode(10, 123), u"S10E123", u"Show", u"S10E123 · Pilot"},
        {"episode only", episode(std::nullopt, 7), u"Ep 7", u"Show", u"Ep 7 · Pilot"},
        {"season only", episode(2, std::nullopt), nullptr, u"Show", u"Pilot"},
        {"blank series name", episode(1, 1, u"  "_qs), u"S01E01", u"Pilot", u"S01E01 · Pilot"},
        {"untrimmed series name", episode(1, 1, u" Show "_qs), u"S01E01", u" Show ", u"S01E01 · Pilot"},
        {"no series name", episode(1, 1, std::nullopt), u"S01E01", u"Pilot", u"S01E01 · Pilot"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null badge must be checked as an absent optional, because fromUtf16 on a null pointer
        // would give a string to compare with.
        if (c.badge) {
            EXPECT_EQ(c.entry.episodeBadge(), QString::fromUtf16(c.badge));
        } else {
            EXPECT_FALSE(c.entry.episodeBadge().has_value());
        }
        EXPECT_EQ(c.entry.displayHeading(), QString::fromUtf16(c.heading));
        EXPECT_EQ(c.entry.displaySubtitle(), QString::fromUtf16(c.subtitle));
    }
}

TEST(ContinueWatchingEntryTest, ReaderFillsDefaultsAndNormalisesValues) {
    const std::optional<ContinueWatchingEntry> entry = ContinueWatchingEntry::fromJson(Json::parse(R"({
        "kind": "Episode",
        "seasonNumber": 2.9,
        "episodeNumber": -3.7,
        "positionSeconds": 125.9,
        "httpHeaders": {"User-Agent": "VLC", "X-Count": 3, "X-Flag": false, "X-None": null}
    })"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->kind(), ContinueWatchingKind::movie); // names match exactly
    EXPECT_EQ(entry->contentKey(), u""_qs);
    // The title is the text field with a visible default; the missing key and stream address are
    // read as empty strings.
    EXPECT_EQ(entry->title(), u"Untitled"_qs);
    EXPECT_EQ(entry->streamUrl(), u""_qs);
    EXPECT_FALSE(entry->seriesId().has_value());
    EXPECT_EQ(entry->seasonNumber(), 2);
    // Fractions are cut towards zero, so -3.7 gives -3 where rounding down would give -4. The
    // negative number is kept.
    EXPECT_EQ(entry->episodeNumber(), -3);
    EXPECT_EQ(entry->positionSeconds(), 125);
    EXPECT_EQ(entry->durationSeconds(), 0);
    // Header values that are not strings are kept in their text form; even null becomes the text
    // "null" and the header is not dropped.
    const HttpHeaders expectedHeaders{{u"User-Agent"_qs, u"VLC"_qs},
                                      {u"X-Count"_qs, u"3"_qs},
                                      {u"X-Flag"_qs, u"false"_qs},
                                      {u"X-None"_qs, u"null"_qs}};
    EXPECT_TRUE(entry->httpHeaders() == expectedHeaders);
    // A missing time is read as the epoch flagged as local. Equality also compares that flag, so
    // the expected value needs toLocal().
    EXPECT_EQ(entry->updatedAt(), Instant().toLocal());

    // Headers of the wrong type are read as an empty map, unlike the members in the next test,
    // which make the entry unreadable.
    EXPECT_TRUE(ContinueWatchingEntry::fromJson(Json::parse(R"({"httpHeaders":"x"})"))->httpHeaders().empty());
}

TEST(ContinueWatchingEntryTest, AMemberOfTheWrongTypeMakesTheEntryUnreadable) {
    // Each object holds a single member, and absent members are allowed, so the failure can only
    // come from that member. 1e300 is a number but far beyond the range of int64_t, and "[]" is
    // not an object at all.
    const char *members[] = {
        R"({"kind":1})",
        R"({"contentKey":5})",
        R"({"itemId":true})",
        R"({"seriesId":[]})",
        R"({"seriesName":{}})",
        R"({"title":1})",
        R"({"category":false})",
        R"({"streamUrl":2})",
        R"({"posterUrl":3})",
        R"({"containerExtension":4})",
        R"({"updatedAt":1700000000})",
        R"({"seasonNumber":"1"})",
        R"({"episodeNumber":"2"})",
        R"({"positionSeconds":"60"})",
        R"({"durationSeconds":true})",
        R"({"positionSeconds":1e300})",
        "[]",
    };
    for (const char *text : members) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ContinueWatchingEntry::fromJson(Json::parse(text)).has_value());
    }
}

TEST(ContinueWatchingEntryTest, AnUnreadableUpdateTimeIsTheEpochWrittenAsLocalTime) {
    // In a POSIX zone string the sign is reversed: "CET-1" is one hour ahead of UTC. It must be in
    // force before the entry is read and written, as both steps work with local time.
    const ScopedTimeZone zone("CET-1");
    const std::optional<ContinueWatchingEntry> entry =
        ContinueWatchingEntry::fromJson(Json::parse(R"({"updatedAt":"not a date"})"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->updatedAt().sameMoment(Instant()));
    // Midnight UTC is 01:00 in this zone, and the text has no "Z" because the value is flagged as
    // local.
    EXPECT_EQ(entry->toJson().at("updatedAt"), "1970-01-01T01:00:00.000");
}

TEST(ContinueWatchingEntryTest, RoundTripsThroughItsJsonKeepingTheTimeZoneFlag) {
    // The empty stream address and the 250 ms in the time are there to show that neither is lost
    // on the way.
    const ContinueWatchingEntry original(ContinueWatchingEntry::Fields{
        .contentKey = ContinueWatchingEntry::episodeKey(u"s1", u"e9"),
        .kind = ContinueWatchingKind::episode,
        .itemId = u"e9"_qs,
        .seriesId = u"s1"_qs,
        .seriesName = u"Show"_qs,
        .seasonNumber = 1,
        .episodeNumber = 9,
        .title = u"Finale"_qs,
        .category = u"Drama"_qs,
        .streamUrl = u""_qs,
        .posterUrl = u"http://img/poster.jpg"_qs,
        .containerExtension = u"mkv"_qs,
        .httpHeaders = {{u"Referer"_qs, u"http://a"_qs}},
        .positionSeconds = 600,
        .durationSeconds = 2400,
        .updatedAt = Instant::parseIso(u"2025-05-01T20:15:00.250Z").value(),
    });
    const Json written = original.toJson();
    // Comparing the text pins the key order and the trailing "Z", which keeps the time marked as
    // UTC.
    EXPECT_EQ(json::dump(written).toStdString(),
              R"({"contentKey":"episode:s1:e9","kind":"episode","itemId":"e9","seriesId":"s1","seriesName":"Show",)"
              R"("seasonNumber":1,"episodeNumber":9,"title":"Finale","category":"Drama","streamUrl":"",)"
              R"("posterUrl":"http://img/poster.jpg","containerExtension":"mkv","httpHeaders":{"Referer":"http://a"},)"
              R"("positionSeconds":600,"durationSeconds":2400,"updatedAt":"2025-05-01T20:15:00.250Z"})");
    const std::optional<ContinueWatchingEntry> read = ContinueWatchingEntry::fromJson(written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->updatedAt(), original.updatedAt());
    // Writing the entry just read must give the same JSON again, which covers the fields not
    // compared one by one.
    EXPECT_EQ(read->toJson(), written);

    // A movie has no series data, and the helper sets no poster or extension, so these optional
    // members must come out as null.
    const Json nulls = movie(10, 100).toJson();
    for (const char *key :
         {"seriesId", "seriesName", "seasonNumber", "episodeNumber", "posterUrl", "containerExtension"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(nulls.at(key).is_null());
    }
}

} // namespace
} // namespace nimbral
