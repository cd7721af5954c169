/*
 * Checks what a series item derives from its raw catalogue fields: year, search text, title,
 * monogram, rating and episode list. The tests build items through one helper that fixes the
 * fields they do not vary, then compare the getters' results. In the case table a null pointer
 * stands for an absent value.
 */
#include "domain/models/series_item.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

// The fixed category and rating matter to the tests: "Drama" becomes the middle word of the search
// text, and "7,5/10" must be read as 7.5 despite its decimal comma.
SeriesItem makeSeries(const QString &name, std::optional<QString> releaseDate, std::optional<QString> genre) {
    SeriesItem::Fields fields;
    fields.id = QStringLiteral("s1");
    fields.seriesId = QStringLiteral("901");
    fields.number = 3;
    fields.name = name;
    fields.category = QStringLiteral("Drama");
    fields.releaseDate = std::move(releaseDate);
    fields.genre = std::move(genre);
    fields.rating = QStringLiteral("7,5/10");
    fields.isXtream = true;
    return SeriesItem(std::move(fields));
}

TEST(SeriesItemTest, DisplayYearIsOnlyEverTheYear) {
    struct Case {
        const char16_t *name;
        const char16_t *releaseDate;
        std::optional<int> numericYear;
        const char *displayYear;
    };
    // The date "99" yields no year, so the 2017 in the name is used. With "soon" and a plain name
    // neither source helps, and the year stays absent.
    const Case cases[] = {
        {u"Dark", u"2019-05-03", 2019, "2019"},
        {u"Dark (2017)", u"99", 2017, "2017"},
        {u"Dark", u"soon", std::nullopt, nullptr},
        {u"Dark", nullptr, std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        const SeriesItem series = makeSeries(QString::fromUtf16(c.name), optionalText(c.releaseDate), std::nullopt);
        SCOPED_TRACE(utf8(series.name()));
        EXPECT_EQ(series.numericYear(), c.numericYear);
        EXPECT_EQ(utf8(series.displayYear()), expectedText(c.displayYear));
    }
}

TEST(SeriesItemTest, SearchTextKeepsBothSpacesWithoutGenre) {
    // The separator before a missing genre stays, hence the trailing space.
    EXPECT_EQ(utf8(makeSeries(QStringLiteral("Dark"), std::nullopt, std::nullopt).searchText()), "dark drama ");
    EXPECT_EQ(utf8(makeSeries(QStringLiteral("Dark"), std::nullopt, QStringLiteral("Sci-Fi")).searchText()),
              "dark drama sci-fi");
}

TEST(SeriesItemTest, DerivedValues) {
    const SeriesItem series = makeSeries(QStringLiteral("|EN| Dark Matter [2015]"), std::nullopt, std::nullopt);
    EXPECT_EQ(utf8(series.displayTitle()), "Dark Matter");
    EXPECT_EQ(utf8(series.monogram()), "DM");
    EXPECT_EQ(series.numericRating(), 7.5);
    EXPECT_EQ(utf8(series.formattedRating()), expectedText("7.5"));
    EXPECT_TRUE(series.m3uEpisodes().empty()); // no episodes given reads as an empty list
}

} // namespace
} // namespace nimbral
