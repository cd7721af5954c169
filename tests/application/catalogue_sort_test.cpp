/*
 * Checks title sorting and the sorting of a base list together with a selection from it. Titles
 * are tried first on small hand-written cases and then on thousands of generated ones, compared
 * with a plain stable sort by code units. The last test compares the joint sort with sorting each
 * list by itself, then checks that a raised stop flag ends it with an exception.
 */
#include "application/catalogue_sort.h"

#include "support/controller/document_builder.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string_view>

namespace nimbral {
namespace {

using testing::DocumentBuilder;
using testing::idsOf;

// Gives the input indexes in sorted order, not the titles, so that equal titles can be told apart:
// "z", "a" gives {1, 0}.
std::vector<std::size_t> titleOrder(const std::vector<std::u16string> &titles) {
    std::vector<catalogue::TitleSortKey> keys;
    for (std::size_t i = 0; i < titles.size(); ++i)
        keys.push_back(catalogue::titleSortKey(QStringView(titles[i].data(), qsizetype(titles[i].size())), i));
    catalogue::sortTitleKeys(keys);
    std::vector<std::size_t> positions;
    for (const catalogue::TitleSortKey &key : keys)
        positions.push_back(key.position);
    return positions;
}

// The records hold eight units at a time, so the rules are checked where titles tie past eight and sixteen.
TEST(CatalogueSort, TitlesSortByCodeUnitsWhereverTheyDiffer) {
    using namespace std::string_literals;
    struct Case {
        const char *name;
        std::vector<std::u16string> titles;
        std::vector<std::size_t> expected;
    };
    // Each expected list holds indexes into its titles. In the first case "abc" is 3, then come
    // the titles of 8, 9, 10, 16 and 17 units, giving {3, 1, 2, 0, 5, 4}. In the surrogate case
    // U+1F600 starts with the unit D83D, which is below FF21, so index 1 precedes index 0 although
    // its code point is larger.
    const Case cases[] = {
        {"a title that begins another comes first, at every length",
         {u"abcdefghij", u"abcdefgh", u"abcdefghi", u"abc", u"abcdefghijklmnopq", u"abcdefghijklmnop"},
         {3, 1, 2, 0, 5, 4}},
        {"a zero unit is a unit, not the end", {u"ab\0"s, u"ab", u"ab\0\0"s, u"ab\0a"s}, {1, 0, 2, 3}},
        {"a zero unit right after the first eight", {u"abcdefgh\0"s, u"abcdefgh"}, {1, 0}},
        {"code units, not code points: a surrogate pair before U+FF21",
         {u"\uff21", u"\U0001F600", u"z", u"\u00e4"},
         {2, 3, 1, 0}},
        {"equal titles keep their order",
         {u"same long title here", u"other", u"same long title here", u""},
         {3, 1, 0, 2}},
        {"titles that differ only past sixteen units",
         {u"0123456789abcdefZ", u"0123456789abcdefA", u"0123456789abcdef", u"0123456789abcdefA"},
         {2, 1, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titleOrder(c.titles), c.expected);
    }
}

// Many titles sharing long beginnings, over units that order differently as code points or as a collation.
TEST(CatalogueSort, TitleOrderIsTheOrderOfCodeUnitsForManyTitles) {
    // The two halves of a surrogate pair are separate entries, so they also turn up alone or in
    // the wrong order; the sort has to treat them as ordinary units.
    const std::u16string units{u'a', u'b', u'\u00e4', u'\uff21', char16_t(0xd83d), char16_t(0xde00)};
    // A fixed seed makes the same titles on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::vector<std::u16string> stems(12);
    // Each stem has 30 units, with a zero unit at indexes 6, 13, 20 and 27, so zeros fall on both
    // sides of the eight-unit and sixteen-unit borders.
    for (std::u16string &stem : stems)
        for (int i = 0; i < 30; ++i)
            stem += i % 7 == 6 ? u'\0' : units[random() % units.size()];
    std::vector<std::u16string> titles;
    for (int i = 0; i < 4000; ++i) {
        // The length runs from 0 to 30, so a title may be empty or a whole stem. Twelve stems give
        // at most 372 beginnings, and 2604 titles with the optional extra unit, so 4000 titles
        // must contain duplicates.
        std::u16string title = stems[random() % stems.size()].substr(0, random() % 31);
        if (random() % 3 == 0) title += units[random() % units.size()];
        titles.push_back(std::move(title));
    }
    std::vector<std::size_t> expected(titles.size());
    std::iota(expected.begin(), expected.end(), 0);
    // Stable, because equal titles must stay in index order for the two lists of positions to
    // agree.
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        return std::u16string_view(titles[a]) < std::u16string_view(titles[b]);
    });
    EXPECT_EQ(titleOrder(titles), expected);
}

TEST(CatalogueSort, ASortedBaseCarriesItsSelectionInTheSameOrder) {
    DocumentBuilder builder;
    // With 24593 movies each title occurs 25 or 26 times and each rating over two thousand times,
    // so both orders depend on how ties are settled.
    for (int i = 0; i < 3 * 8192 + 17; ++i)
        builder.movie(QStringLiteral("m%1").arg(i), QStringLiteral("Drama"), QStringLiteral("Movie %1").arg(i % 977),
                      QString::number(i % 10));
    const VodItemListPtr base = builder.build()->shared().movies;
    auto selection = std::make_shared<VodItemList>();
    // Every third movie, still in base order, so ties in the selection have the same relative
    // order as in the base.
    for (std::size_t i = 0; i < base->size(); i += 3)
        selection->push_back((*base)[i]);
    for (const CatalogSortOrder order : {CatalogSortOrder::titleAsc, CatalogSortOrder::ratingDesc}) {
        SCOPED_TRACE(enumName(order).toStdString());
        const catalogue::SortedLists<VodItem> sorted =
            catalogue::sortBaseAndSelection<VodItem>(base, selection, order, nullptr);
        VodItemList wholeInOrder = *base;
        catalogue::sortItems<VodItem>(wholeInOrder, order);
        VodItemList chosenInOrder = *selection;
        catalogue::sortItems<VodItem>(chosenInOrder, order);
        EXPECT_EQ(idsOf(*sorted.base), idsOf(wholeInOrder));
        EXPECT_EQ(idsOf(*sorted.selection), idsOf(chosenInOrder));

        // The same list passed as both must come back as one shared result, not as two equal
        // copies.
        const catalogue::SortedLists<VodItem> whole =
            catalogue::sortBaseAndSelection<VodItem>(base, base, order, nullptr);
        EXPECT_EQ(whole.selection, whole.base);
    }

    // Raised before the call, so the exception does not depend on timing.
    const std::atomic_bool stop{true};
    EXPECT_THROW(catalogue::sortBaseAndSelection<VodItem>(base, base, CatalogSortOrder::titleAsc, &stop),
                 OperationCanceledException);
}

} // namespace
} // namespace nimbral
