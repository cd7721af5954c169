/*
 * Checks a per-source cache that holds guide channels, programmes by channel id, channel schedules
 * and the time the feed was fetched. Small helpers wrap plain maps in the shared const pointers a
 * snapshot is built from, so each test fills in only the parts it needs. The tests cover expiry,
 * tolerant reading from JSON, a write and read round trip, replacing the schedules while sharing
 * the rest, and the list of local dates. Map order is compared in several places, because
 * iteration is expected to follow first insertion.
 */
#include "domain/models/source_epg_cache_snapshot.h"

#include "domain/models/epg_test_support.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;
using namespace epg_test;
using testing::ScopedTimeZone;
using namespace std::chrono_literals;

// An empty argument still gives the schedule a non-null, empty programme list. The channel id
// inside is "c" whatever key the schedule is later stored under.
ChannelEpgSchedulePtr scheduleWith(EpgProgramList programs) {
    ChannelEpgSchedule::Fields f;
    f.channelId = u"c"_qs;
    f.programs = std::make_shared<const EpgProgramList>(std::move(programs));
    return std::make_shared<const ChannelEpgSchedule>(std::move(f));
}

// The maps are taken by value and moved into shared const maps, so a caller can pass the same
// local map to several snapshots without them sharing it.
SourceEpgCacheSnapshot snapshotWith(std::optional<Instant> fetchedAt, XmltvChannelMap channels,
                                    EpgProgramsByChannelId programs, ChannelEpgScheduleMap schedules) {
    return SourceEpgCacheSnapshot({u"src_1"_qs, fetchedAt, std::make_shared<const XmltvChannelMap>(std::move(channels)),
                                   std::make_shared<const EpgProgramsByChannelId>(std::move(programs)),
                                   std::make_shared<const ChannelEpgScheduleMap>(std::move(schedules))});
}

// Collects keys in iteration order, so comparing the result checks the order of the map as well as
// its contents.
QStringList keysOf(const auto &map) {
    QStringList keys;
    for (const auto &entry : map)
        keys.append(entry.first);
    return keys;
}

TEST(SourceEpgCacheSnapshotTest, XmltvExpiry) {
    const Instant fetched = utc(2025, 3, 1, 12);
    // The fetch time goes in as a local instant, yet the getter must equal the UTC one: the moment
    // counts, not the form it was given in.
    const SourceEpgCacheSnapshot snapshot = snapshotWith(fetched.toLocal(), {}, {}, {});
    EXPECT_EQ(snapshot.xmltvFetchedAtUtc(), fetched);
    struct Case {
        Instant now;
        std::chrono::microseconds ttl;
        bool expired;
    };
    // The limit itself already counts as expired. At an age of 7199 s the default lifetime still
    // holds, at 7200 s it does not, and the local form of that same moment gives the same answer.
    // The last row shows that a lifetime passed in replaces the default.
    const Case cases[] = {
        {fetched + 7199s, SourceEpgCacheSnapshot::kDefaultXmltvTtl, false},
        {fetched + 7200s, SourceEpgCacheSnapshot::kDefaultXmltvTtl, true},
        {(fetched + 7200s).toLocal(), SourceEpgCacheSnapshot::kDefaultXmltvTtl, true},
        {fetched - 1h, SourceEpgCacheSnapshot::kDefaultXmltvTtl, false}, // fetched in the future: fresh
        {fetched + 60s, 60s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toIso().toStdString());
        EXPECT_EQ(snapshot.isXmltvExpiredAt(c.now, c.ttl), c.expired);
    }
    // Without a fetch time there is no age to measure, so the snapshot counts as expired.
    EXPECT_TRUE(SourceEpgCacheSnapshot::empty(u"s"_qs).isXmltvExpiredAt(fetched));
}

TEST(SourceEpgCacheSnapshotTest, WhatCountsAsAnXmltvFeed) {
    ChannelEpgScheduleMap schedules;
    schedules.insertOrAssign(u"c"_qs, scheduleWith({}));
    EpgProgramsByChannelId programs;
    programs.insertOrAssign(u"g"_qs, std::make_shared<const EpgProgramList>());
    XmltvChannelMap channels;
    channels.insertOrAssign(u"g"_qs, XmltvChannelDescriptor(u"g"_qs, {}, std::nullopt));

    // Schedules alone do not make a feed. Each of the other three parts is enough by itself, and
    // the programme map counts even though its only list is empty.
    EXPECT_FALSE(snapshotWith(std::nullopt, {}, {}, schedules).hasXmltvFeed());
    EXPECT_TRUE(snapshotWith(std::nullopt, {}, programs, {}).hasXmltvFeed());
    EXPECT_TRUE(snapshotWith(std::nullopt, channels, {}, {}).hasXmltvFeed());
    EXPECT_TRUE(snapshotWith(utc(2025, 3, 1), {}, {}, {}).hasXmltvFeed());
    EXPECT_FALSE(SourceEpgCacheSnapshot::empty(u"s"_qs).hasXmltvFeed());
}

TEST(SourceEpgCacheSnapshotTest, ReadingChannelsFromAnArrayOrAnObject) {
    struct Case {
        const char *channels;
        QStringList ids;
        QStringList firstNames;
    };
    // In the array the second "a" replaces the value but keeps the first position, so the ids are
    // a, b and the name is A2; the blank id and the number are dropped. In the object form the key
    // k1 stands in for a blank id, while an id of its own, x, wins over the key k2. A channel
    // without names shows its id.
    const Case cases[] = {
        {R"([{"id":"a","displayNames":["A1"]},{"id":""},{"id":"b"},{"id":"a","displayNames":["A2"]},5])",
         {u"a"_qs, u"b"_qs},
         {u"A2"_qs, u"b"_qs}},
        {R"({"k1":{"id":"","displayNames":["K"]},"k2":{"id":"x"},"k3":"not an object"})",
         {u"k1"_qs, u"x"_qs},
         {u"K"_qs, u"x"_qs}},
        {R"("nothing")", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channels);
        const Json object = Json::parse(std::string(R"({"xmltvChannels":)") + c.channels + "}");
        const SourceEpgCacheSnapshot snapshot = SourceEpgCacheSnapshot::fromJson(object, u"fallback"_qs);
        EXPECT_EQ(keysOf(*snapshot.xmltvChannels()), c.ids);
        QStringList names;
        // Reads the names in map order, so they line up with the ids checked above.
        for (const auto &[id, descriptor] : *snapshot.xmltvChannels())
            names.append(descriptor.primaryDisplayName());
        EXPECT_EQ(names, c.firstNames);
    }
}

TEST(SourceEpgCacheSnapshotTest, ReadingProgrammesAndSchedulesSkipsWhatIsNotUsable) {
    // Each field mixes usable and damaged values, so that one bad entry can be seen not to take
    // its neighbours with it.
    const Json object = Json::parse(R"({
        "sourceId": 7,
        "xmltvFetchedAtUtc": "never",
        "xmltvProgramsByChannelId": {
            "empty": [], "junk": [1, "x", null], "notAList": {"id": "p"},
            "g": [{"id": "p1", "title": "One"}, 3, {"id": "p2"}]
        },
        "channelSchedulesByChannelId": {"c1": {"channelId": "c1"}, "c2": [], "c3": "x"}
    })");
    const SourceEpgCacheSnapshot snapshot = SourceEpgCacheSnapshot::fromJson(object, u"fallback"_qs);
    // A numeric source id is turned into text and preferred to the fallback.
    EXPECT_EQ(snapshot.sourceId(), u"7"_qs);
    EXPECT_FALSE(snapshot.xmltvFetchedAtUtc().has_value());
    // "empty" and "junk" leave no programme behind and "notAList" is not an array, so none of them
    // gets a key.
    EXPECT_EQ(keysOf(*snapshot.xmltvProgramsByChannelId()), QStringList{u"g"_qs});
    // Of the three elements of "g" only the number 3 is skipped; p2 stays although it has nothing
    // but an id.
    EXPECT_EQ(snapshot.xmltvProgramsByChannelId()->find(u"g"_qs)->get()->size(), 2u);
    EXPECT_EQ(keysOf(*snapshot.channelSchedulesByChannelId()), QStringList{u"c1"_qs});

    // Absent fields give empty maps behind non-null pointers, which is why the getters can be
    // dereferenced directly here.
    const SourceEpgCacheSnapshot empty = SourceEpgCacheSnapshot::fromJson(Json::object(), u"fallback"_qs);
    EXPECT_EQ(empty.sourceId(), u"fallback"_qs);
    EXPECT_FALSE(empty.xmltvFetchedAtUtc().has_value());
    EXPECT_TRUE(empty.xmltvChannels()->empty());
    EXPECT_TRUE(empty.xmltvProgramsByChannelId()->empty());
    EXPECT_TRUE(empty.channelSchedulesByChannelId()->empty());
}

TEST(SourceEpgCacheSnapshotTest, WrittenAndReadBackItKeepsTheFeedAndTheSchedules) {
    XmltvChannelMap channels;
    // "z" goes in before "a" so that a map sorted by key would fail the order check after reading
    // back.
    channels.insertOrAssign(u"z"_qs, XmltvChannelDescriptor(u"z"_qs, {u"Zed"_qs}, u"http://z"_qs));
    channels.insertOrAssign(u"a"_qs, XmltvChannelDescriptor(u"a"_qs, {}, std::nullopt));
    EpgProgramsByChannelId programs;
    programs.insertOrAssign(u"z"_qs, std::make_shared<const EpgProgramList>(EpgProgramList{
                                         programme(u"p1"_qs, utc(2025, 3, 1, 10), utc(2025, 3, 1, 11))}));
    ChannelEpgScheduleMap schedules;
    schedules.insertOrAssign(u"c9"_qs, scheduleWith({programme(u"s1"_qs, utc(2025, 3, 1), utc(2025, 3, 1, 1))}));
    const SourceEpgCacheSnapshot original = snapshotWith(utc(2025, 3, 1, 9), channels, programs, schedules);

    const Json written = original.toJson();
    // Comparing the start of the text pins the order of the keys and the UTC time with
    // milliseconds.
    EXPECT_TRUE(json::dump(written).startsWith(
        R"({"version":1,"sourceId":"src_1","xmltvFetchedAtUtc":"2025-03-01T09:00:00.000Z","xmltvChannels":[)"));
    EXPECT_TRUE(written["xmltvChannels"].is_array());
    // The fallback differs from the written id, so the id check below fails if the reader ignores
    // the stored one.
    const SourceEpgCacheSnapshot read = SourceEpgCacheSnapshot::fromJson(written, u"other"_qs);
    EXPECT_EQ(read.sourceId(), u"src_1"_qs);
    EXPECT_EQ(read.xmltvFetchedAtUtc(), utc(2025, 3, 1, 9));
    EXPECT_EQ(keysOf(*read.xmltvChannels()), (QStringList{u"z"_qs, u"a"_qs}));
    // Writing the read snapshot again also covers the programmes and schedules, which are not
    // compared one by one.
    EXPECT_EQ(read.toJson(), written);
}

TEST(SourceEpgCacheSnapshotTest, CopyWithSharesTheFeedAndTakesTheNewSchedules) {
    const SourceEpgCacheSnapshot original = snapshotWith(utc(2025, 3, 1), {}, {}, {});
    // The getter gives access to a const map, so adding a schedule takes a copy first. The
    // original must still be empty at the end.
    auto schedules = std::make_shared<ChannelEpgScheduleMap>(*original.channelSchedulesByChannelId());
    schedules->insertOrAssign(u"c1"_qs, scheduleWith({}));
    const SourceEpgCacheSnapshot copy = original.copyWith(schedules);
    EXPECT_EQ(copy.sourceId(), original.sourceId());
    EXPECT_EQ(copy.xmltvFetchedAtUtc(), original.xmltvFetchedAtUtc());
    EXPECT_EQ(copy.xmltvChannels(), original.xmltvChannels()); // the same map, not a copy
    EXPECT_EQ(copy.xmltvProgramsByChannelId(), original.xmltvProgramsByChannelId());
    EXPECT_EQ(copy.channelSchedulesByChannelId(), schedules);
    EXPECT_TRUE(original.channelSchedulesByChannelId()->empty());
}

TEST(SourceEpgCacheSnapshotTest, AvailableDatesJoinSchedulesAndFeedProgrammesOnce) {
    for (const char *zone : kTimeZones) {
        SCOPED_TRACE(zone);
        // The zone is set before the first local() call, so the inputs and the expected midnights
        // are built under the same zone.
        ScopedTimeZone scope(zone);
        ChannelEpgScheduleMap schedules;
        schedules.insertOrAssign(u"c1"_qs,
                                 scheduleWith({programme(u"a"_qs, local(2025, 3, 2, 10), local(2025, 3, 2, 11))}));
        schedules.insertOrAssign(u"c2"_qs,
                                 scheduleWith({programme(u"b"_qs, local(2025, 3, 2, 20), local(2025, 3, 2, 21))}));
        EpgProgramsByChannelId programs;
        programs.insertOrAssign(u"g"_qs, std::make_shared<const EpgProgramList>(EpgProgramList{
                                             programme(u"x"_qs, local(2025, 3, 1, 23), local(2025, 3, 2, 0, 30)),
                                             programme(u"y"_qs, local(2025, 3, 9, 12), local(2025, 3, 9, 13))}));
        const SourceEpgCacheSnapshot snapshot = snapshotWith(std::nullopt, {}, programs, schedules);
        // 2 March occurs in both schedules and must be listed once. 1 March comes only from the
        // feed and still goes first, so the dates are in time order and not in the order of their
        // sources.
        const std::vector<Instant> expected{local(2025, 3, 1), local(2025, 3, 2), Instant::localMidnight(2025, 3, 9)};
        EXPECT_EQ(snapshot.availableLocalDates(), expected);
        // Equal addresses show that repeated calls return a reference to the same vector instead
        // of building a new one.
        EXPECT_EQ(&snapshot.availableLocalDates(), &snapshot.availableLocalDates());
    }
}

} // namespace
} // namespace nimbral
