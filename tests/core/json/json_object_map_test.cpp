#include "core/json/json_object_map.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbral::json {
namespace {

// Counts the name comparisons of every object it builds.
struct CountingEqual {
    static inline std::size_t comparisons = 0;
    template <class A, class B> bool operator()(const A &a, const B &b) const {
        ++comparisons;
        return a == b;
    }
};

template <class Key, class T, class IgnoredLess, class Allocator>
using CountingMap = json_objects::JsonObjectMap<Key, T, IgnoredLess, Allocator, CountingEqual>;
using CountingJson = nlohmann::basic_json<CountingMap>;

std::string objectOf(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i)
        text += (i == 0 ? "\"m" : ",\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Reading an object costs a bounded number of comparisons per member whatever its size: a walk over every
// member for each new one would take about n²/2 of them (5·10⁹ for 100,000 members).
TEST(JsonObjectMapTest, ReadingAnObjectComparesEachNameABoundedNumberOfTimes) {
    for (const int members : {10, 100'000}) {
        SCOPED_TRACE(members);
        CountingEqual::comparisons = 0;
        const CountingJson parsed = CountingJson::parse(objectOf(members));
        ASSERT_EQ(parsed.size(), static_cast<std::size_t>(members));
        EXPECT_LE(CountingEqual::comparisons, 16u * static_cast<std::size_t>(members));

        CountingEqual::comparisons = 0;
        for (const int at : {0, members / 2, members - 1})
            EXPECT_EQ(parsed.at("m" + std::to_string(at)), at);
        EXPECT_FALSE(parsed.contains("absent"));
        EXPECT_LE(CountingEqual::comparisons, 64u);
    }
}

// Objects on both sides of the size at which names are indexed answer as an ordered map does: first position,
// last value, order kept through erasing and adding.
TEST(JsonObjectMapTest, KeepsFirstPositionsAndLastValuesThroughEveryChange) {
    for (const int distinct : {3, 40}) {
        SCOPED_TRACE(distinct);
        std::string text = "{";
        for (int i = 0; i < 2 * distinct; ++i)
            text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i % distinct) + "\":" + std::to_string(i);
        text += "}";
        Json ours = Json::parse(text);
        nlohmann::ordered_json reference = nlohmann::ordered_json::parse(text);
        ASSERT_EQ(ours.size(), static_cast<std::size_t>(distinct));
        EXPECT_EQ(ours.dump(), reference.dump());
        EXPECT_EQ(ours["k1"], distinct + 1);

        const auto change = [](auto &value) {
            value.erase("k1");
            value.erase(value.begin());
            value["added"] = true;
            value["k2"] = "replaced";
            value.erase(value.find("k2"), value.end());
            value.update({{"k0", 0}, {"after", 1}});
            value.emplace("after", 2);
        };
        change(ours);
        change(reference);
        EXPECT_EQ(ours.dump(), reference.dump());
        for (const auto &[name, member] : reference.items()) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(ours.contains(name));
            EXPECT_EQ(ours.at(name).dump(), member.dump());
        }
        EXPECT_FALSE(ours.contains("k1"));
        const Json copy = ours;
        EXPECT_EQ(copy, ours);
        EXPECT_EQ(*member(copy, "after"), 1);
    }
}

} // namespace
} // namespace nimbral::json
