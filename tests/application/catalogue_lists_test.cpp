#include "application/catalogue_lists.h"

#include "support/controller/document_builder.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::DocumentBuilder;
using testing::idsOf;

TEST(CatalogueLists, SearchTextBecomesLowerCaseTermsSplitOnWhiteSpace) {
    struct Case {
        const char *text;
        QStringList terms;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"  BBC   News ", {"bbc", "news"}},
        {"a\u00a0b\u2003c", {"a", "b", "c"}}, // no-break and em spaces separate
        {"\u00c4rger \u00dcBER", {"\u00e4rger", "\u00fcber"}},
        {"x\u0085y", {"x\u0085y"}}, // U+0085 is trimmed at the ends but does not separate
        {"\u0085 sport \u0085", {"sport"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(catalogue::normalizedSearchTerms(QString::fromUtf8(c.text)), c.terms);
    }
}

TEST(CatalogueLists, AnItemMatchesWhenItsTextHoldsEveryTerm) {
    struct Case {
        const char *text;
        QStringList terms;
        bool matches;
    };
    const Case cases[] = {
        {"bbc world news", {"news", "bbc"}, true}, // any order
        {"bbc world news", {"bbc", "sky"}, false}, // every term
        {"aaab", {"aab"}, true},                   // a partial match before the real one
        {"news", {"news"}, true},                  // the whole text
        {"new", {"news"}, false},                  // longer than the text
        {"sky news hd", {"hd"}, true},             // at the very end
        {"", {"a"}, false},
        {"café 😀", {"😀"}, true}, // a surrogate pair
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(catalogue::SearchTermMatcher(c.terms).matches(QString::fromUtf8(c.text)), c.matches);
    }
}

TEST(CatalogueLists, SortOrdersOfMoviesAndSeries) {
    struct Case {
        const char *name;
        CatalogSortOrder order;
        QStringList expected;
    };
    // Numbers follow the order of adding: a1 is 1, a2 is 2, and so on.
    const PlaylistDocumentPtr document = DocumentBuilder()
                                             .movie("a1", "Drama", "zebra", "7.0", "2001")
                                             .movie("a2", "Drama", "\u00c4rger", std::nullopt, "1999")
                                             .movie("a3", "Drama", "apple", "8.1", std::nullopt)
                                             .movie("a4", "Drama", "Zebra", "7.0", "2001")
                                             .movie("a5", "Drama", "Mango", "not rated", "2010")
                                             .build();
    const Case cases[] = {
        {"source order", CatalogSortOrder::sourceOrder, {"a1", "a2", "a3", "a4", "a5"}},
        // Code units, not a collation: "ä" (U+00E4) comes after "z"; equal names keep their order.
        {"title", CatalogSortOrder::titleAsc, {"a3", "a5", "a1", "a4", "a2"}},
        {"rating, missing last, ties by number", CatalogSortOrder::ratingDesc, {"a3", "a1", "a4", "a2", "a5"}},
        {"year, missing last, ties by number", CatalogSortOrder::yearDesc, {"a5", "a1", "a4", "a2", "a3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VodItemListPtr sorted = catalogue::filterAndSort<VodItem>(document->shared().movies, {}, {}, c.order);
        EXPECT_EQ(idsOf(*sorted), c.expected);
    }
}

TEST(CatalogueLists, NothingToLeaveOutOrSortHandsBackTheSameList) {
    const PlaylistDocumentPtr document = DocumentBuilder().channel("c1", "News").channel("c2", "Sport").build();
    const ChannelListPtr all = document->shared().channels;
    EXPECT_EQ(catalogue::filterAndSort<Channel>(all, {}, {}, CatalogSortOrder::sourceOrder), all);
    const ChannelListPtr filtered = catalogue::filterAndSort<Channel>(all, {}, {"news"}, CatalogSortOrder::sourceOrder);
    EXPECT_NE(filtered, all);
    EXPECT_EQ(idsOf(*filtered), QStringList{"c1"});
}

// A list long enough to be matched in slices on several threads, and not a whole number of slices: the
// result is the one-thread result, in list order, with the restriction applied to the matches.
TEST(CatalogueLists, ALargeListIsSearchedInSlicesWithTheResultInListOrder) {
    constexpr int kChannels = 3 * 8192 + 1234;
    DocumentBuilder builder;
    for (int i = 0; i < kChannels; ++i) {
        QString name = QStringLiteral("Channel %1").arg(i);
        if (i % 3 == 0) name += QStringLiteral(" News");
        if (i % 5 == 0) name += QStringLiteral(" Sport");
        builder.channel(QStringLiteral("c%1").arg(i), QStringLiteral("Group %1").arg(i % 7), name);
    }
    const ChannelListPtr all = builder.build()->shared().channels;
    const auto restricted = [](const Channel &channel) { return channel.id().mid(1).toInt() % 2 == 0; };

    QStringList expected;
    for (int i = 0; i < kChannels; ++i)
        if (i % 15 == 0 && i % 2 != 0) expected << QStringLiteral("c%1").arg(i);
    const ChannelListPtr found =
        catalogue::filterAndSort<Channel>(all, restricted, {"sport", "news"}, CatalogSortOrder::sourceOrder);
    EXPECT_EQ(idsOf(*found), expected);

    // The group is part of the text searched; this search reads the texts the first one derived.
    QStringList inGroup;
    for (int i = 0; i < kChannels; ++i)
        if (i % 7 == 6 && i % 3 == 0) inGroup << QStringLiteral("c%1").arg(i);
    EXPECT_EQ(idsOf(*catalogue::filterAndSort<Channel>(all, {}, {"group 6", "news"}, CatalogSortOrder::sourceOrder)),
              inGroup);
}

} // namespace
} // namespace nimbral
