/*
 * Checks the insertion-ordered map and set by what callers can see: return values, the order of
 * entries, and lookups. The small tests fix the basic rules, and the large ones push thousands of
 * keys through growth, reserve, copying and erasing. runEraseScript replays short scripts of
 * operations on a map, a set and a plain vector, and compares them after each step. It runs once
 * with the seeded hash and once with a constant one, so that erasing is also tried when all keys
 * collide.
 */
#include "domain/models/ordered_map.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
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
    // The second "b" replaces the value 1 with 3 but does not move the entry behind "a".
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"b", 3}, {"a", 2}}));
    ASSERT_NE(map.find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(*map.find(QStringLiteral("a")), 2);
    EXPECT_EQ(map.find(QStringLiteral("c")), nullptr);
    EXPECT_FALSE(map.contains(QStringLiteral("B")));
}

TEST(OrderedMapTest, SetKeepsFirstInsertionOrder) {
    OrderedSet<QString> set{QStringLiteral("z"), QStringLiteral("y")};
    // The result tells whether the key was new; a repeated key leaves the set as it was.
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
        // Both containers hold 101 keys by now, so the keys placed before the reserve have to be
        // found after it too.
        if (i == 100) {
            map.reserve(20000);
            set.reserve(20000);
        }
    }
    // Overwrites the even keys only, so the copy has to hold -4 for id-4 and 5 for id-5. It must
    // add no entries and move none, which the size and index checks below rely on.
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
        // A refused insert shows that the set still finds the key; a lost one would be added a
        // second time.
        EXPECT_FALSE(set.insert(key(i)));
    }
    EXPECT_FALSE(copy.contains(key(5000)));
    EXPECT_FALSE(set.contains(key(-1)));
}

// A scoped enum works as a key with the default hash, and reassigning series leaves it in front.
TEST(OrderedMapTest, EnumKeys) {
    enum class Section { live, movies, series };
    OrderedMap<Section, QString> map{{Section::series, QStringLiteral("s")}, {Section::live, QStringLiteral("l")}};
    map.insertOrAssign(Section::series, QStringLiteral("s2"));
    EXPECT_EQ(map.entries().front(), std::make_pair(Section::series, QStringLiteral("s2")));
    EXPECT_EQ(map.find(Section::movies), nullptr);
    EXPECT_EQ(map.size(), 2u);
}

// Every key in one probe chain: a removal that left a hole in the chain would lose the keys behind it.
struct OneChainHash {
    // With equal hashes only the comparison of keys can tell them apart, so the value itself does
    // not matter.
    std::size_t operator()(const QString &) const { return 7; }
};

// Runs "+k" (insert, the value counting the operations) and "-k" (erase) on a map and a set, checking each
// answer, the order and every lookup against a plain vector of keys.
template <typename Hash> void runEraseScript(const QString &script, const QStringList &expectedOrder) {
    OrderedMap<QString, int, Hash> map;
    OrderedSet<QString, Hash> set;
    std::vector<std::pair<QString, int>> model;
    // Counts erases as well as inserts, so each assignment stores a distinct value: in "+a +b +c
    // -a +c +e" the key c ends with 5 and e with 6.
    int step = 0;
    for (const QString &operation : script.split(u' ', Qt::SkipEmptyParts)) {
        SCOPED_TRACE(operation.toStdString());
        const QString key = operation.mid(1);
        // Looked up before the containers change, because it gives both the expected answer and
        // the place to update in the model. Nothing touches the model in between, so the iterator
        // stays valid.
        const auto at = std::find_if(model.begin(), model.end(), [&](const auto &entry) { return entry.first == key; });
        ++step;
        if (operation.startsWith(u'+')) {
            EXPECT_EQ(set.insert(key), at == model.end());
            map.insertOrAssign(key, step);
            if (at == model.end())
                model.emplace_back(key, step);
            else
                at->second = step;
        } else {
            EXPECT_EQ(map.erase(key), at != model.end());
            EXPECT_EQ(set.erase(key), at != model.end());
            if (at != model.end()) model.erase(at);
        }
        // Compares keys, values and order in one go. A failure here leaves only this function, and
        // the caller goes on with its next script.
        ASSERT_EQ(map.entries(), model);
        ASSERT_EQ(set.size(), model.size());
        // No script inserts z, so it stands for a key that was never there. A script that uses a
        // key outside this list would not have that key looked up after each step.
        for (const QString &probe : {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"z"_qs}) {
            const auto modelEntry =
                std::find_if(model.begin(), model.end(), [&](const auto &entry) { return entry.first == probe; });
            const bool present = modelEntry != model.end();
            EXPECT_EQ(map.contains(probe), present) << probe.toStdString();
            EXPECT_EQ(set.contains(probe), present) << probe.toStdString();
            if (present) {
                ASSERT_NE(map.find(probe), nullptr);
                EXPECT_EQ(*map.find(probe), modelEntry->second);
            }
        }
    }
    // keys() is called twice here, so the two iterators belong together only as long as it returns
    // a reference.
    EXPECT_EQ(QStringList(set.keys().begin(), set.keys().end()), expectedOrder);
}

TEST(OrderedMapTest, EraseKeepsTheOrderOfTheRestAndEveryOtherKeyFindable) {
    struct Case {
        const char *name;
        const char *script;
        QStringList expectedOrder;
    };
    const Case cases[] = {
        {"the middle", "+a +b +c -b", {"a", "c"}},
        {"the first and the last", "+a +b +c +d -a -d", {"b", "c"}},
        {"an absent key changes nothing", "+a +b -z", {"a", "b"}},
        {"from an empty one", "-a +a", {"a"}},
        {"a re-inserted key goes to the end", "+a +b +c -a +a", {"b", "c", "a"}},
        {"a key erased twice", "+a +b -a -a", {"b"}},
        {"everything, then more", "+a +b +c -c -a -b +d +a", {"d", "a"}},
        {"assigning after an erase before it", "+a +b +c -a +c +e", {"b", "c", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runEraseScript<SeededHash<QString>>(QString::fromUtf8(c.script), c.expectedOrder);
        // Replays the same script with all keys in one chain, where erasing one key can affect the
        // way to the others.
        runEraseScript<OneChainHash>(QString::fromUtf8(c.script), c.expectedOrder);
    }
}

// Erasing shrinks nothing; later growth re-places the remaining slots, which must still point at the right
// entries.
TEST(OrderedMapTest, KeysStayFindableThroughErasesReinsertsAndGrowth) {
    const auto key = [](int i) { return QStringLiteral("id-%1").arg(i); };
    OrderedMap<QString, int> map;
    std::vector<int> model;
    for (int i = 0; i < 3000; ++i) {
        map.insertOrAssign(key(i), i);
        model.push_back(i);
    }
    // Removes 1000 of the 3000 keys, spread evenly, so that nearly every remaining entry changes
    // its index.
    for (int i = 0; i < 3000; i += 3) {
        ASSERT_TRUE(map.erase(key(i)));
        // The key is in the model exactly once at this point, so find cannot return end(), which
        // erase must not be given.
        model.erase(std::find(model.begin(), model.end(), i));
    }
    for (int i = 0; i < 300; i += 3) { // back at the end, in this order
        map.insertOrAssign(key(i), i);
        model.push_back(i);
    }
    for (int i = 3000; i < 9000; ++i) { // several growths
        map.insertOrAssign(key(i), i);
        model.push_back(i);
    }
    ASSERT_EQ(map.size(), model.size());
    // The model now has 8100 keys: 2000 that were never erased, 100 put back and 6000 new ones.
    // Its index is also the index expected in entries().
    for (std::size_t at = 0; at < model.size(); ++at) {
        SCOPED_TRACE(model[at]);
        ASSERT_EQ(map.entries()[at].first, key(model[at]));
        ASSERT_NE(map.find(key(model[at])), nullptr);
        EXPECT_EQ(*map.find(key(model[at])), model[at]);
    }
    // These 900 keys were erased and not put back, so growth must not bring them to life again.
    for (int i = 300; i < 3000; i += 3)
        EXPECT_FALSE(map.contains(key(i))) << i;
}

} // namespace
} // namespace nimbral
