/*
 * Checks the record of what a user did with one source: favourites, recent channels, resume
 * points, manual guide mappings and locked categories. Most tests feed hand-made JSON to the
 * reader and look at what survives, since it filters, converts and deduplicates instead of
 * rejecting the whole record. The round trip therefore uses only data that passes those filters,
 * so that writing, reading and writing again gives equal JSON. The last test covers the empty
 * record and copying with new resume points.
 */
#include "domain/models/source_user_activity.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nimbral {
namespace {

using json::Json;

// Returns the keys in iteration order, which lets the tests check the position of an entry and not
// only its presence.
std::vector<QString> keysOf(const ContinueWatchingMap &map) {
    std::vector<QString> keys;
    for (const auto &[key, entry] : map)
        keys.push_back(key);
    return keys;
}

// Builds a resume point that has both required ids, so in the policy cases only the position and
// duration decide whether it is kept. The content key is derived from the item id: "a" gives
// "movie:a".
Json resumePoint(const char *itemId, int64_t position, int64_t duration) {
    return Json{{"contentKey", std::string("movie:") + itemId},
                {"itemId", itemId},
                {"positionSeconds", position},
                {"durationSeconds", duration}};
}

TEST(SourceUserActivityTest, ReaderDropsResumePointsThePolicyWouldNotKeep) {
    struct Case {
        const char *name;
        Json element;
        bool kept;
    };
    // The first two rows differ by one second: 3540 of 3600 leaves 60 s and is dropped, 3539
    // leaves 61 s and is kept. A duration of 0 means the end is unknown, so the checks against the
    // end do not apply and position 10 is kept. The rows without a usable id have a position of 10
    // as well, so the position is not what drops them.
    const Case cases[] = {
        {"98.3 % with 60 s left", resumePoint("a", 3540, 3600), false},
        {"61 s left", resumePoint("a", 3539, 3600), true},
        {"at the end", resumePoint("a", 3600, 3600), false},
        {"past the end", resumePoint("a", 3700, 3600), false},
        {"under 5 s", resumePoint("a", 4, 3600), false},
        {"unknown duration", resumePoint("a", 10, 0), true},
        {"empty item id", Json{{"contentKey", "movie:a"}, {"itemId", ""}, {"positionSeconds", 10}}, false},
        {"empty content key", Json{{"itemId", "a"}, {"positionSeconds", 10}}, false},
        {"not an object", Json("movie:a"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One element per record makes the resulting size a plain yes or no.
        const Json file{{"continueWatching", Json::array({c.element})}};
        EXPECT_EQ(SourceUserActivity::fromJson(file, u"src_a"_qs).continueWatching().size(), c.kept ? 1u : 0u);
    }
}

TEST(SourceUserActivityTest, ALaterResumePointWithTheSameKeyReplacesTheValueInPlace) {
    // The third element has the key of the first. The map ends up as a, b with position 30 for a,
    // so a repeat updates the value without moving the entry to the end.
    const Json file{
        {"continueWatching", Json::array({resumePoint("a", 10, 0), resumePoint("b", 20, 0), resumePoint("a", 30, 0)})}};
    const SourceUserActivity activity = SourceUserActivity::fromJson(file, u"src_a"_qs);
    EXPECT_EQ(keysOf(activity.continueWatching()), (std::vector<QString>{u"movie:a"_qs, u"movie:b"_qs}));
    EXPECT_EQ(activity.continueWatching().find(u"movie:a"_qs)->positionSeconds(), 30);
}

TEST(SourceUserActivityTest, IdListsAreConvertedToTextDeduplicatedAndCapped) {
    struct Case {
        const char *name;
        Json array;
        QStringList recent;
    };
    Json forty = Json::array();
    QStringList firstThirty;
    // Produces c0 to c39. The recent list must stop after c29, so the cap keeps the front of the
    // list and drops the tail.
    for (int i = 0; i < 40; ++i) {
        const QString id = u"c"_qs + QString::number(i);
        forty.push_back(id.toStdString());
        if (i < 30) firstThirty << id;
    }
    // Scalars are turned into text, so even null becomes the id "null". Blank means empty here: "
    // x " keeps its spaces, unlike the manual mappings, which are trimmed. A value that is not an
    // array gives an empty list.
    const Case cases[] = {
        {"forty distinct", forty, firstThirty},
        {"blank and repeated", Json::array({"a", "", "a", "b"}), {u"a"_qs, u"b"_qs}},
        {"numbers", Json::array({1, 2}), {u"1"_qs, u"2"_qs}},
        {"other scalars", Json::array({true, nullptr, 2.5, " x "}), {u"true"_qs, u"null"_qs, u"2.5"_qs, u" x "_qs}},
        {"not an array", Json("a"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same array goes to a list field and a set field, so one table shows both what they
        // share and where they differ.
        const Json file{{"recentChannelIds", c.array}, {"favoriteChannelIds", c.array}};
        const SourceUserActivity activity = SourceUserActivity::fromJson(file, u"src_a"_qs);
        EXPECT_EQ(activity.recentChannelIds(), c.recent);
        // Sets take every distinct non-empty id; only the recent list is capped.
        if (c.array.is_array() && c.array.size() == 40) {
            EXPECT_EQ(activity.favoriteChannelIds().size(), 40u);
        } else {
            // Below the cap both fields must hold the same ids in the same order, so the set is
            // compared as a list.
            EXPECT_EQ(
                QStringList(activity.favoriteChannelIds().keys().begin(), activity.favoriteChannelIds().keys().end()),
                c.recent);
        }
    }
}

TEST(SourceUserActivityTest, ManualMappingsAreTrimmedAndBlankPairsDropped) {
    // Trimming comes before the blank check: the value of ch2 and the last key are only spaces, so
    // both pairs go. The number 7 is kept as the text "7".
    const Json file = Json::parse(R"({"manualEpgMappings":{" ch1 ":" guide.one ","ch2":"  ","ch3":7," ":"x"}})");
    const SourceUserActivity activity = SourceUserActivity::fromJson(file, u"src_a"_qs);
    const ManualEpgMappings expected{{u"ch1"_qs, u"guide.one"_qs}, {u"ch3"_qs, u"7"_qs}};
    EXPECT_TRUE(activity.manualEpgMappings() == expected);
    // An array in place of the object counts as no mappings.
    EXPECT_TRUE(SourceUserActivity::fromJson(Json::parse(R"({"manualEpgMappings":[]})"), u"src_a"_qs)
                    .manualEpgMappings()
                    .empty());
}

// One damaged value must not cost the source its favourites, recents, resume points, mappings and locks.
TEST(SourceUserActivityTest, OneBadValueIsSkippedAloneAndTheRestIsKept) {
    // The resume points m1 and m2 each have one value of the wrong type, a position given as text
    // and a title given as a number. Either costs only that entry, and m3 after them is still
    // read.
    const Json file = Json::parse(R"({
        "sourceId": 42,
        "favoriteChannelIds": ["c1"],
        "favoriteMovieIds": ["m1"],
        "favoriteSeriesIds": ["s1"],
        "recentChannelIds": ["c1", "c2"],
        "continueWatching": [
            {"contentKey": "movie:m1", "itemId": "m1", "positionSeconds": "60"},
            {"contentKey": "movie:m2", "itemId": "m2", "positionSeconds": 60, "title": 7},
            {"contentKey": "movie:m3", "itemId": "m3", "positionSeconds": 60}
        ],
        "manualEpgMappings": {"c1": "guide.c1"},
        "lockedCategoryKeys": ["liveTv:5"]
    })");
    const SourceUserActivity activity = SourceUserActivity::fromJson(file, u"src_fallback"_qs);
    // A numeric source id is not converted here and gives way to the fallback, whereas the ids
    // inside the lists do accept numbers.
    EXPECT_EQ(activity.sourceId(), u"src_fallback"_qs);
    EXPECT_EQ(activity.favoriteChannelIds().size(), 1u);
    EXPECT_EQ(activity.favoriteMovieIds().size(), 1u);
    EXPECT_EQ(activity.favoriteSeriesIds().size(), 1u);
    EXPECT_EQ(activity.recentChannelIds(), (QStringList{u"c1"_qs, u"c2"_qs}));
    EXPECT_EQ(keysOf(activity.continueWatching()), std::vector<QString>{u"movie:m3"_qs});
    EXPECT_EQ(activity.manualEpgMappings().size(), 1u);
    EXPECT_TRUE(activity.lockedCategoryKeys().contains(u"liveTv:5"_qs));

    EXPECT_EQ(SourceUserActivity::fromJson(Json::parse(R"({"sourceId":null})"), u"src_b"_qs).sourceId(), u"src_b"_qs);
    EXPECT_EQ(SourceUserActivity::fromJson(Json::parse(R"({"sourceId":"src_c"})"), u"src_b"_qs).sourceId(),
              u"src_c"_qs);
    // A root that is not an object is accepted too and leaves the fallback as the id.
    EXPECT_EQ(SourceUserActivity::fromJson(Json::array(), u"src_d"_qs).sourceId(), u"src_d"_qs);
}

TEST(SourceUserActivityTest, RoundTripsARecordThatMeetsTheReadersRules) {
    ContinueWatchingMap resume;
    // m2 goes in before m1, so sorting by key would show up in the key comparison below.
    for (const char *id : {"m2", "m1"}) {
        // Position 300 of 6000 lies far from both limits of the resume policy; an entry near the
        // start or end would be dropped on reading and break the round trip.
        const std::optional<ContinueWatchingEntry> entry =
            ContinueWatchingEntry::fromJson(Json{{"contentKey", std::string("movie:") + id},
                                                 {"itemId", id},
                                                 {"title", "Film"},
                                                 {"positionSeconds", 300},
                                                 {"durationSeconds", 6000},
                                                 {"updatedAt", "2025-01-02T03:04:05.006"}});
        resume.insertOrAssign(entry->contentKey(), *entry);
    }
    // Several id lists are deliberately out of alphabetical order, so the comparison of the JSON
    // also catches a change of order.
    const SourceUserActivity original(SourceUserActivity::Fields{
        .sourceId = u"src_a"_qs,
        .favoriteChannelIds = {u"c2"_qs, u"c1"_qs},
        .favoriteMovieIds = {u"m1"_qs},
        .favoriteSeriesIds = {u"s9"_qs, u"s1"_qs},
        .recentChannelIds = {u"c1"_qs, u"c3"_qs},
        .continueWatching = resume,
        .manualEpgMappings = {{u"c1"_qs, u"guide.c1"_qs}, {u"c0"_qs, u"guide.c0"_qs}},
        .lockedCategoryKeys = {u"movies:4"_qs, u"liveTv:1"_qs},
    });
    const Json written = original.toJson();
    // Sorted keys would put "continueWatching" first, so this also shows that the JSON object
    // keeps the order of writing.
    EXPECT_EQ(written.begin().key(), "version");
    EXPECT_EQ(written.at("version"), 1);

    // A different fallback proves that the id comes from the record.
    const SourceUserActivity read = SourceUserActivity::fromJson(written, u"src_other"_qs);
    EXPECT_EQ(read.sourceId(), u"src_a"_qs);
    EXPECT_TRUE(read.favoriteChannelIds() == original.favoriteChannelIds());
    EXPECT_TRUE(read.favoriteSeriesIds() == original.favoriteSeriesIds());
    EXPECT_EQ(read.recentChannelIds(), original.recentChannelIds());
    EXPECT_EQ(keysOf(read.continueWatching()), keysOf(original.continueWatching()));
    EXPECT_TRUE(read.manualEpgMappings() == original.manualEpgMappings());
    EXPECT_TRUE(read.lockedCategoryKeys() == original.lockedCategoryKeys());
    EXPECT_EQ(read.toJson(), written);
}

TEST(SourceUserActivityTest, EmptyAndCopyWith) {
    const SourceUserActivity empty = SourceUserActivity::empty(u"src_default_session"_qs);
    EXPECT_EQ(empty.sourceId(), u"src_default_session"_qs);
    // The full text fixes the names and order of the keys. Empty mappings are written as an object
    // and the other empty collections as arrays.
    EXPECT_EQ(json::dump(empty.toJson()).toStdString(),
              R"({"version":1,"sourceId":"src_default_session","favoriteChannelIds":[],"favoriteMovieIds":[],)"
              R"("favoriteSeriesIds":[],"recentChannelIds":[],"continueWatching":[],"manualEpgMappings":{},)"
              R"("lockedCategoryKeys":[]})");

    SourceUserActivity::Fields fields;
    fields.sourceId = u"src_a"_qs;
    fields.favoriteChannelIds = {u"c1"_qs};
    const SourceUserActivity original(fields);
    ContinueWatchingMap resume;
    // The entry has no position or duration, and copyWith is still expected to keep it.
    resume.insertOrAssign(u"movie:m1"_qs,
                          *ContinueWatchingEntry::fromJson(Json{{"contentKey", "movie:m1"}, {"itemId", "m1"}}));
    const SourceUserActivity copy = original.copyWith(resume);
    EXPECT_EQ(copy.continueWatching().size(), 1u);
    EXPECT_TRUE(copy.favoriteChannelIds().contains(u"c1"_qs));
    // The copy gets the new resume points while the record it came from stays unchanged.
    EXPECT_TRUE(original.continueWatching().empty());
}

} // namespace
} // namespace nimbral
