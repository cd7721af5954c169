#include "presentation/dialogs/search/code_unit_search.h"

#include <QStringView>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace nimbral {
namespace {

qsizetype find(const std::vector<char16_t> &units, std::size_t from, std::size_t to,
               const std::vector<char16_t> &needle) {
    const char16_t *begin = units.data() + from;
    const char16_t *end = units.data() + to;
    const char16_t *found = findCodeUnits(begin, end, needle.data(), needle.size());
    return found == end ? -1 : found - begin;
}

TEST(CodeUnitSearchTest, FindsTheFirstOccurrenceLikeAPlainSearchAtEveryAlignment) {
    // A small alphabet makes partial matches common; units with the top bit set check the signed compares.
    const std::array<char16_t, 5> alphabet{u'a', u'b', u'\x8000', u'\xFFFF', u'\xD83D'};
    std::mt19937 random(20250301);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::vector<char16_t> units(std::uniform_int_distribution<std::size_t>(0, 70)(random));
        for (char16_t &unit : units)
            unit = alphabet[letter(random)];
        std::vector<char16_t> needle(std::uniform_int_distribution<std::size_t>(1, 6)(random));
        for (char16_t &unit : needle)
            unit = alphabet[letter(random)];
        const std::size_t from = std::uniform_int_distribution<std::size_t>(0, units.size())(random);
        const std::size_t to = std::uniform_int_distribution<std::size_t>(from, units.size())(random);

        const QStringView range(units.data() + from, static_cast<qsizetype>(to - from));
        const qsizetype expected = range.indexOf(QStringView(needle.data(), static_cast<qsizetype>(needle.size())));
        ASSERT_EQ(find(units, from, to, needle), expected) << "round " << round;
    }
}

TEST(CodeUnitSearchTest, EdgesOfTheRange) {
    const std::u16string text = u"abcdefghijklmnopqrstuvwxyz";
    const auto at = [&](std::u16string_view needle, std::size_t to) -> qsizetype {
        const char16_t *end = text.data() + to;
        const char16_t *found = findCodeUnits(text.data(), end, needle.data(), needle.size());
        return found == end ? -1 : found - text.data();
    };
    EXPECT_EQ(at(u"", 26), 0);
    EXPECT_EQ(at(u"xyz", 26), 23); // ends at the last unit
    EXPECT_EQ(at(u"xyz", 25), -1); // one unit past the range
    EXPECT_EQ(at(u"jklmnopqrs", 26), 9);
    EXPECT_EQ(at(u"abcdefghijklmnopqrstuvwxyz!", 26), -1);
    EXPECT_EQ(at(u"z", 26), 25);
}

} // namespace
} // namespace nimbral
