#include "domain/models/ordered_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral {
namespace {

TEST(OrderedMapTest, AssigningAnExistingKeyKeepsItsFirstPosition) {
    OrderedMap<QString, int> map;
    map.insertOrAssign(QStringLiteral("b"), 1);
    map.insertOrAssign(QStringLiteral("a"), 2);
    map.insertOrAssign(QStringLiteral("b"), 3);
    std::vector<std::pair<std::string, int>> seen;
    for (const auto &[key, value] : map)
        seen.emplace_back(key.toStdString(), value);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"b", 3}, {"a", 2}}));
    ASSERT_NE(map.find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(*map.find(QStringLiteral("a")), 2);
    EXPECT_EQ(map.find(QStringLiteral("c")), nullptr);
    EXPECT_FALSE(map.contains(QStringLiteral("B")));
}

TEST(OrderedMapTest, SetKeepsFirstInsertionOrder) {
    OrderedSet<QString> set{QStringLiteral("z"), QStringLiteral("y")};
    EXPECT_FALSE(set.insert(QStringLiteral("z")));
    EXPECT_TRUE(set.insert(QStringLiteral("a")));
    EXPECT_EQ(set.keys(), (std::vector<QString>{QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("a")}));
    EXPECT_TRUE(set.contains(QStringLiteral("y")));
    EXPECT_EQ(set.size(), 3u);
}

// Growth re-places every slot; reserving on a filled map and copies must keep every key findable.
TEST(OrderedMapTest, KeysStayFindableThroughGrowthReserveAndCopies) {
    const auto key = [](int i) { return QStringLiteral("id-%1").arg(i); };
    OrderedMap<QString, int> map;
    OrderedSet<QString> set;
    for (int i = 0; i < 5000; ++i) {
        map.insertOrAssign(key(i), i);
        set.insert(key(i));
        if (i == 100) {
            map.reserve(20000);
            set.reserve(20000);
        }
    }
    for (int i = 0; i < 5000; i += 2)
        map.insertOrAssign(key(i), -i);
    const OrderedMap<QString, int> copy = map;
    ASSERT_EQ(copy.size(), 5000u);
    ASSERT_EQ(set.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(copy.find(key(i)), nullptr);
        EXPECT_EQ(*copy.find(key(i)), i % 2 == 0 ? -i : i);
        EXPECT_EQ(copy.entries()[static_cast<std::size_t>(i)].first, key(i));
        EXPECT_FALSE(set.insert(key(i)));
    }
    EXPECT_FALSE(copy.contains(key(5000)));
    EXPECT_FALSE(set.contains(key(-1)));
}

TEST(OrderedMapTest, EnumKeys) {
    enum class Section { live, movies, series };
    OrderedMap<Section, QString> map{{Section::series, QStringLiteral("s")}, {Section::live, QStringLiteral("l")}};
    map.insertOrAssign(Section::series, QStringLiteral("s2"));
    EXPECT_EQ(map.entries().front(), std::make_pair(Section::series, QStringLiteral("s2")));
    EXPECT_EQ(map.find(Section::movies), nullptr);
    EXPECT_EQ(map.size(), 2u);
}

} // namespace
} // namespace nimbral
