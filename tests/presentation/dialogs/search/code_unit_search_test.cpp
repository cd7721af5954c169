/*
 * Checks `findCodeUnits` and `findCodeUnitsBaseline`, for 16-bit and 8-bit units, against the
 * standard library's `find`. The random test feeds both the same range and needle and compares
 * positions, while the second test pins chosen cases near the end of the range. A finder returns a
 * pointer to the first match, or the end of the range when there is none, and the tests turn that
 * into an index before comparing.
 */
#include "presentation/dialogs/search/code_unit_search.h"

#include <QStringView>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace nimbral {
namespace {

// The arguments are the range's start and end, then the needle and its length.
template <typename Unit> using Finder = const Unit *(*)(const Unit *, const Unit *, const Unit *, std::size_t);

// Random texts from a small alphabet, so partial matches are common; units with the top bit set check the
// signed compares. Every range and needle is compared with a plain search, at every alignment.
template <typename Unit, std::size_t N>
void expectPlainSearchResults(Finder<Unit> find, const std::array<Unit, N> &alphabet, unsigned seed) {
    // The seed is fixed for each call, so a failing round comes up again on the next run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::vector<Unit> units(std::uniform_int_distribution<std::size_t>(0, 90)(random));
        for (Unit &unit : units)
            unit = alphabet[letter(random)];
        std::vector<Unit> needle(std::uniform_int_distribution<std::size_t>(1, 6)(random));
        for (Unit &unit : needle)
            unit = alphabet[letter(random)];
        // Both bounds are inclusive, so the range may be empty or shorter than the needle; neither
        // may yield a match.
        const std::size_t from = std::uniform_int_distribution<std::size_t>(0, units.size())(random);
        const std::size_t to = std::uniform_int_distribution<std::size_t>(from, units.size())(random);

        const std::basic_string_view<Unit> range(units.data() + from, to - from);
        // The view ends at `to`, so a match that runs into the units behind it does not count even
        // though the text goes on there.
        const std::size_t plain = range.find(std::basic_string_view<Unit>(needle.data(), needle.size()));
        const Unit *found = find(units.data() + from, units.data() + to, needle.data(), needle.size());
        // The needle has at least one unit, so no match can start at the range's end and that
        // pointer can only mean "not found".
        const std::size_t position = found == units.data() + to
                                         ? std::basic_string_view<Unit>::npos
                                         : static_cast<std::size_t>(found - (units.data() + from));
        ASSERT_EQ(position, plain) << "round " << round;
    }
}

TEST(CodeUnitSearchTest, FindsTheFirstOccurrenceLikeAPlainSearch) {
    // U+D83D is a surrogate without its partner: the search compares single units and need not see
    // valid text.
    const std::array<char16_t, 5> wide{u'a', u'b', u'\x8000', u'\xFFFF', u'\xD83D'};
    const std::array<char, 5> narrow{'a', 'b', '\x80', '\xFF', '\n'};
    {
        SCOPED_TRACE("UTF-16");
        // Naming the unit type fixes the function pointer's type, which is what picks the overload
        // of the finder.
        expectPlainSearchResults<char16_t>(&findCodeUnits, wide, 1);
    }
    {
        SCOPED_TRACE("UTF-16, baseline instructions");
        expectPlainSearchResults<char16_t>(&findCodeUnitsBaseline, wide, 2);
    }
    {
        SCOPED_TRACE("one byte a unit");
        expectPlainSearchResults<char>(&findCodeUnits, narrow, 3);
    }
    {
        SCOPED_TRACE("one byte a unit, baseline instructions");
        expectPlainSearchResults<char>(&findCodeUnitsBaseline, narrow, 4);
    }
}

TEST(CodeUnitSearchTest, ANeedleMayEndExactlyAtTheEndOfTheRangeButNotPastIt) {
    const std::u16string text = u"abcdefghijklmnopqrstuvwxyz0123456789";
    // Searches only the first `to` units of the text and gives -1 when the finder returns the end
    // of that range.
    const auto at = [&](std::u16string_view needle, std::size_t to) -> std::ptrdiff_t {
        const char16_t *end = text.data() + to;
        const char16_t *found = findCodeUnits(text.data(), end, needle.data(), needle.size());
        return found == end ? -1 : found - text.data();
    };
    // An empty needle is found at the start of the range.
    EXPECT_EQ(at(u"", 36), 0);
    EXPECT_EQ(at(u"789", 36), 33);
    // The text has 36 units and "789" takes up 33 to 35. With the range cut to 35 the final "9"
    // lies outside it, though it is still there in memory, so there must be no match.
    EXPECT_EQ(at(u"789", 35), -1);
    // This needle has 20 units, longer than the random test's limit of 6.
    EXPECT_EQ(at(u"jklmnopqrstuvwxyz012", 36), 9);
    // The needle is the whole text and one unit more, 37 against 36, so it cannot fit although
    // each unit of the text agrees.
    EXPECT_EQ(at(u"abcdefghijklmnopqrstuvwxyz0123456789!", 36), -1);
}

} // namespace
} // namespace nimbral
