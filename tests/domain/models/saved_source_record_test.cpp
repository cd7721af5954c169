/*
 * Covers the stored description of a playlist source: how its id is generated, how its name is
 * validated, and how it is read from JSON, written back and copied. Fixed clocks make generated
 * ids and default creation times predictable. The reading tests start from incomplete or oddly
 * typed JSON and check the fallbacks, while the round trip starts from a full record and pins the
 * exact text written. The record is not changed in place; copyWith returns a new one.
 */
#include "domain/models/saved_source_record.h"

#include "core/regex/regex.h"
#include "core/text/number_text.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;

// Anchored at both ends, so one character outside letters, digits, underscore and hyphen rejects
// the id, as does a bare "src_".
bool isVaultSourceId(const QString &id) {
    static const Regex pattern(u"^src_[a-zA-Z0-9_-]+$");
    return pattern.test(id);
}

// Calling value() makes an unreadable literal fail the test instead of passing on a wrong time.
Instant instantFrom(const char16_t *iso) {
    return Instant::parseIso(QString::fromUtf16(iso)).value();
}

TEST(SavedSourceRecordTest, GeneratedIdsHaveTheVaultFormAndDifferWithinOneMillisecond) {
    // The clock stands still, so both ids have the same time part and must differ through what
    // follows it.
    FakeClock clock(Instant::fromMillis(1'700'000'000'123, true));
    const QString first = SavedSourceRecord::generateSourceId(clock);
    const QString second = SavedSourceRecord::generateSourceId(clock);

    for (const QString &id : {first, second}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(isVaultSourceId(id));
        // Four underscores separate five parts: "src", the milliseconds, a counter and two random
        // parts. The indexes 2, 3 and 4 used below rely on this.
        EXPECT_EQ(id.count(u'_'), 4);
        EXPECT_TRUE(id.startsWith(u"src_1700000000123_"));
    }
    const QStringList a = first.split(u'_');
    const QStringList b = second.split(u'_');
    // The counter grows by one per id.
    EXPECT_EQ(text::parseDecimalInteger(b[2]), text::parseDecimalInteger(a[2]).value() + 1);
    // The random parts are hexadecimal without a prefix, so "0x" is put in front for the parser.
    // Values run from 0 to 2147483646, which is 2^31 - 2, and letters are lower case.
    for (const QString &randomPart : {a[3], a[4], b[3], b[4]}) {
        const std::optional<int64_t> value = text::parseIntegerText(u"0x"_qs + randomPart);
        ASSERT_TRUE(value.has_value()) << randomPart.toStdString();
        EXPECT_GE(*value, 0);
        EXPECT_LE(*value, 2147483646);
        EXPECT_EQ(randomPart, randomPart.toLower());
    }
    EXPECT_NE(first, second);
    // Without a clock argument the time isn't known here, so the form is all that can be checked.
    EXPECT_TRUE(isVaultSourceId(SavedSourceRecord::generateSourceId()));
}

// The result is the message to show, or nothing when the name is acceptable. U+3000 is the
// ideographic space, so blankness is not limited to ASCII, and spaces around a real character do
// no harm.
TEST(SavedSourceRecordTest, ValidatePlaylistNameRejectsOnlyBlankNames) {
    EXPECT_EQ(SavedSourceRecord::validatePlaylistName(u" \t\u3000 "),
              u"Enter a Playlist Name (e.g. Home IPTV or Family)."_qs);
    EXPECT_EQ(SavedSourceRecord::validatePlaylistName(u""), u"Enter a Playlist Name (e.g. Home IPTV or Family)."_qs);
    EXPECT_FALSE(SavedSourceRecord::validatePlaylistName(u"  x  ").has_value());
}

TEST(SavedSourceRecordTest, AnEmptyObjectReadsWithEveryFallback) {
    // The clock supplies both the time part of the generated id and the creation time, which is
    // why the two can be compared with fixed values.
    const FakeClock clock(Instant::fromMillis(1'750'000'000'000, true));
    const SavedSourceRecord record = SavedSourceRecord::fromJson(Json::object(), clock);
    EXPECT_TRUE(record.sourceId().startsWith(u"src_1750000000000_"));
    EXPECT_EQ(record.playlistName(), u"Saved Playlist"_qs);
    EXPECT_EQ(record.kind(), SavedSourceKind::xtream);
    EXPECT_EQ(record.sanitizedOriginSummary(), u"Saved Source"_qs);
    EXPECT_EQ(record.preferredFormat(), XtreamStreamFormat::mpegTs);
    EXPECT_FALSE(record.localFilePath().has_value());
    EXPECT_FALSE(record.sanitizedXmltvSummary().has_value());
    EXPECT_TRUE(record.rememberOnDevice());
    EXPECT_FALSE(record.wasAutoDetectedXtream());
    // The clock gives UTC, and the default creation time is that instant turned into local time.
    EXPECT_EQ(record.createdAt(), clock.now().toLocal());
    EXPECT_FALSE(record.lastRefreshAt().has_value());

    // Each read of an id-less record gets a fresh id.
    EXPECT_NE(SavedSourceRecord::fromJson(Json::object(), clock).sourceId(), record.sourceId());
}

TEST(SavedSourceRecordTest, ReaderTakesScalarsAsTextAndOnlyJsonLiteralsForFlags) {
    struct Case {
        const char *json;
        const char16_t *name;
        XtreamStreamFormat format;
        bool remember;
        bool autoDetected;
    };
    // The format is recognised by its stored text in any letter case, so "M3U8" gives hls, but the
    // enumerator name "hls" is unknown and falls back to mpegTs. Names are trimmed, and a blank
    // one gets the default. Flags accept real JSON booleans: the string "false" and the number 0
    // both leave rememberOnDevice at its default of true.
    const Case cases[] = {
        {R"({"playlistName":"  Home  ","preferredFormat":"M3U8"})", u"Home", XtreamStreamFormat::hls, true, false},
        {R"({"playlistName":"   ","preferredFormat":"hls"})", u"Saved Playlist", XtreamStreamFormat::mpegTs, true,
         false},
        {R"({"playlistName":42,"preferredFormat":"ts","rememberOnDevice":"false"})", u"42", XtreamStreamFormat::mpegTs,
         true, false},
        {R"({"rememberOnDevice":false,"wasAutoDetectedXtream":true})", u"Saved Playlist", XtreamStreamFormat::mpegTs,
         false, true},
        {R"({"rememberOnDevice":0,"wasAutoDetectedXtream":"true"})", u"Saved Playlist", XtreamStreamFormat::mpegTs,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const SavedSourceRecord record = SavedSourceRecord::fromJson(Json::parse(c.json));
        EXPECT_EQ(record.playlistName(), QString::fromUtf16(c.name));
        EXPECT_EQ(record.preferredFormat(), c.format);
        EXPECT_EQ(record.rememberOnDevice(), c.remember);
        EXPECT_EQ(record.wasAutoDetectedXtream(), c.autoDetected);
    }

    // A numeric id is taken as text, and "M3UURL" falls back to xtream since kind names match by
    // exact case. The two unreadable dates differ: creation time gets a substitute, while the last
    // refresh stays absent.
    const SavedSourceRecord record = SavedSourceRecord::fromJson(Json::parse(
        R"({"sourceId":123,"kind":"M3UURL","sanitizedOriginSummary":"","createdAt":"yesterday","lastRefreshAt":"soon"})"));
    EXPECT_EQ(record.sourceId(), u"123"_qs);
    EXPECT_EQ(record.kind(), SavedSourceKind::xtream);
    EXPECT_EQ(record.sanitizedOriginSummary(), u""_qs);
    EXPECT_FALSE(record.createdAt().isUtc()); // an unreadable date is "now", local
    EXPECT_FALSE(record.lastRefreshAt().has_value());
}

TEST(SavedSourceRecordTest, RoundTripsThroughItsJsonWithTimesKeptAsWritten) {
    // The two times differ on purpose: one is local with microseconds, the other UTC with
    // milliseconds. The fields also avoid the defaults where they can, so a value lost on the way
    // would show.
    const SavedSourceRecord original(SavedSourceRecord::Fields{
        .sourceId = u"src_1_2_a_b"_qs,
        .playlistName = u"Family"_qs,
        .kind = SavedSourceKind::m3uFile,
        .sanitizedOriginSummary = u"family.m3u"_qs,
        .preferredFormat = XtreamStreamFormat::hls,
        .localFilePath = u"/home/user/family.m3u"_qs,
        .sanitizedXmltvSummary = u"https://guide.example"_qs,
        .rememberOnDevice = false,
        .wasAutoDetectedXtream = true,
        .createdAt = instantFrom(u"2025-03-01T18:30:00.123456"),
        .lastRefreshAt = instantFrom(u"2025-03-02T08:00:00.500Z"),
    });
    const Json written = original.toJson();
    // Comparing the whole text pins key order, the stored name "m3u8" for hls and the time format.
    // The trailing Z and the number of fraction digits must come out as they went in.
    EXPECT_EQ(json::dump(written).toStdString(),
              R"({"sourceId":"src_1_2_a_b","playlistName":"Family","kind":"m3uFile",)"
              R"("sanitizedOriginSummary":"family.m3u","preferredFormat":"m3u8",)"
              R"("localFilePath":"/home/user/family.m3u","sanitizedXmltvSummary":"https://guide.example",)"
              R"("rememberOnDevice":false,"wasAutoDetectedXtream":true,)"
              R"("createdAt":"2025-03-01T18:30:00.123456","lastRefreshAt":"2025-03-02T08:00:00.500Z"})");

    const SavedSourceRecord read = SavedSourceRecord::fromJson(written);
    EXPECT_EQ(read.sourceId(), original.sourceId());
    EXPECT_EQ(read.kind(), SavedSourceKind::m3uFile);
    EXPECT_EQ(read.preferredFormat(), XtreamStreamFormat::hls);
    EXPECT_EQ(read.localFilePath(), original.localFilePath());
    EXPECT_EQ(read.createdAt(), original.createdAt());
    EXPECT_EQ(read.lastRefreshAt(), original.lastRefreshAt());
    // Writing the record again must give the same JSON, which covers the fields not compared one
    // by one above.
    EXPECT_EQ(read.toJson(), written);

    // Absent optional values are written as null and their keys are kept, since at() needs the key
    // to be there.
    const Json nulls = SavedSourceRecord(SavedSourceRecord::Fields{.sourceId = u"src_x"_qs}).toJson();
    EXPECT_TRUE(nulls.at("localFilePath").is_null());
    EXPECT_TRUE(nulls.at("sanitizedXmltvSummary").is_null());
    EXPECT_TRUE(nulls.at("lastRefreshAt").is_null());
}

TEST(SavedSourceRecordTest, CopyWithRenamesAndReplacesOrClearsTheGuideSummary) {
    const SavedSourceRecord original(SavedSourceRecord::Fields{
        .sourceId = u"src_a"_qs, .playlistName = u"Old"_qs, .sanitizedXmltvSummary = u"guide.old"_qs});

    // An empty value in the changes means "keep", so it can't also mean "remove". That is why
    // clearing has a flag of its own.
    EXPECT_EQ(original.copyWith({}).sanitizedXmltvSummary(), u"guide.old"_qs);
    EXPECT_EQ(original.copyWith({.playlistName = u"New"_qs}).playlistName(), u"New"_qs);
    EXPECT_EQ(original.copyWith({.sanitizedXmltvSummary = u"guide.new"_qs}).sanitizedXmltvSummary(), u"guide.new"_qs);
    // With a new summary and the clear flag both given, the flag wins. The id and the name, which
    // were not mentioned, stay as they were.
    const SavedSourceRecord cleared =
        original.copyWith({.sanitizedXmltvSummary = u"guide.new"_qs, .clearSanitizedXmltvSummary = true});
    EXPECT_FALSE(cleared.sanitizedXmltvSummary().has_value());
    EXPECT_EQ(cleared.sourceId(), u"src_a"_qs);
    EXPECT_EQ(cleared.playlistName(), u"Old"_qs);
}

} // namespace
} // namespace nimbral
