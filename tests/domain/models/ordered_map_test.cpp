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

} // namespace
} // namespace nimbral
