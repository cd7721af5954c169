#include "application/continue_watching_rules.h"

#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::movieEntry;
using testing::watchedAt;

QStringList keysOf(const ContinueWatchingMap &map) {
    QStringList keys;
    for (const auto &[key, entry] : map)
        keys.append(key);
    return keys;
}

TEST(ContinueWatchingRules, AnItemIsFinishedAtItsEndOrAt98PercentWithAMinuteOrLessLeft) {
    struct Case {
        const char *name;
        bool ended;
        int64_t position;
        int64_t duration;
        bool finished;
    };
    const Case cases[] = {
        {"100 min at 98:00, 120 s left", false, 5880, 6000, false},
        {"100 min at 98:30, 90 s left", false, 5910, 6000, false},
        {"100 min at 99:00, 60 s left", false, 5940, 6000, true},
        {"10 min at 9:49, 11 s left", false, 589, 600, true},
        {"10 min at 9:47, 97.8 %", false, 587, 600, false},
        {"past the end", false, 610, 600, true},
        {"ended half way", true, 300, 600, true},
        {"unknown duration", false, 300, 0, false},
        {"at zero", false, 0, 600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(continue_watching::isFinished(c.ended, c.position, c.duration), c.finished);
    }
}

TEST(ContinueWatchingRules, EvictionDropsTheOldestAndOfEqualTimesTheLaterOne) {
    struct Case {
        const char *name;
        std::vector<int64_t> times; // updatedAt of "m0", "m1", ... in map order
        std::size_t limit;
        QStringList kept;
    };
    const Case cases[] = {
        {"oldest in the middle", {5, 1, 7}, 2, {"movie:m0", "movie:m2"}},
        {"equal oldest: the later goes", {3, 1, 1}, 2, {"movie:m0", "movie:m1"}},
        {"all equal: the last goes", {4, 4, 4, 4}, 3, {"movie:m0", "movie:m1", "movie:m2"}},
        {"two over", {9, 2, 5, 1}, 2, {"movie:m0", "movie:m2"}},
        {"within the limit", {2, 1}, 2, {"movie:m0", "movie:m1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContinueWatchingMap map;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            const ContinueWatchingEntry entry = movieEntry(QStringLiteral("m%1").arg(i), 60, watchedAt(c.times[i]));
            map.insertOrAssign(entry.contentKey(), entry);
        }
        continue_watching::evictOldestBeyond(map, c.limit);
        EXPECT_EQ(keysOf(map), c.kept);
    }
}

TEST(ContinueWatchingRules, ErasingKeepsTheOrderOfTheRestAndLeavesAMapThatStillFindsAndAppends) {
    ContinueWatchingMap map;
    for (const char *id : {"a", "b", "c", "d"}) {
        const ContinueWatchingEntry entry = movieEntry(QString::fromUtf8(id), 60, watchedAt(0));
        map.insertOrAssign(entry.contentKey(), entry);
    }
    EXPECT_FALSE(continue_watching::eraseEntry(map, QStringLiteral("movie:x")));
    EXPECT_TRUE(continue_watching::eraseEntry(map, QStringLiteral("movie:b")));
    EXPECT_EQ(keysOf(map), (QStringList{"movie:a", "movie:c", "movie:d"}));
    EXPECT_FALSE(map.contains(QStringLiteral("movie:b")));
    ASSERT_NE(map.find(QStringLiteral("movie:d")), nullptr);

    const ContinueWatchingEntry again = movieEntry(QStringLiteral("b"), 90, watchedAt(1));
    map.insertOrAssign(again.contentKey(), again);
    EXPECT_EQ(keysOf(map), (QStringList{"movie:a", "movie:c", "movie:d", "movie:b"}));
    EXPECT_EQ(map.find(QStringLiteral("movie:b"))->positionSeconds(), 90);
}

} // namespace
} // namespace nimbral
