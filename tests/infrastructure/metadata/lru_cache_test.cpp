/*
 * Walks one cache of three entries through filling, looking, refreshing, evicting and removing,
 * and reads the order from keys(), which lists the oldest use first.
 */
#include "infrastructure/metadata/lru_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral {
namespace {

using Keys = std::vector<std::string>;

TEST(LruCacheTest, EvictsTheLeastRecentlyUsedBeyondCapacity) {
    LruCache<std::string, int> cache(3);
    cache.put("a", 1);
    cache.put("b", 2);
    cache.put("c", 3);
    EXPECT_EQ(cache.keys(), (Keys{"a", "b", "c"}));

    ASSERT_NE(cache.peek("a"), nullptr); // looking does not refresh
    EXPECT_EQ(cache.keys(), (Keys{"a", "b", "c"}));

    // A hit moves the key to the newest end; touching it again leaves it there.
    ASSERT_NE(cache.touch("a"), nullptr);
    EXPECT_EQ(*cache.touch("a"), 1);
    EXPECT_EQ(cache.keys(), (Keys{"b", "c", "a"}));

    cache.put("c", 30); // replacing refreshes too
    EXPECT_EQ(cache.keys(), (Keys{"b", "a", "c"}));
    EXPECT_EQ(*cache.peek("c"), 30);

    // A fourth key pushes out b, the front of the order.
    cache.put("d", 4);
    EXPECT_EQ(cache.keys(), (Keys{"a", "c", "d"}));
    EXPECT_EQ(cache.peek("b"), nullptr);
    EXPECT_EQ(cache.touch("b"), nullptr);

    EXPECT_TRUE(cache.remove("a"));
    EXPECT_FALSE(cache.remove("a"));
    // The removal left a free place, so adding e evicts nothing.
    cache.put("e", 5);
    EXPECT_EQ(cache.keys(), (Keys{"c", "d", "e"}));
    EXPECT_EQ(cache.size(), 3u);
}

} // namespace
} // namespace nimbral
