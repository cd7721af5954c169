/*
 * Checks what VodItem derives from raw provider fields: years, titles, search text, monogram,
 * rating and the channel used for playback. The tests build items from owned Fields, mostly
 * through makeMovie, and one test also builds from string views in Parts to show that both ways
 * end in the same movie. The derived values depend on the name, so decorations such as "[4K]" or
 * "(1995)" in the inputs are deliberate parts of the cases.
 */
#include "domain/models/vod_item.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

// Name, year text and rating vary by test. The fixed id, number, category, poster and header are
// the values that the channel and search text tests expect to find again.
VodItem makeMovie(const QString &name, std::optional<QString> releaseYear, std::optional<QString> rating = {}) {
    VodItem::Fields fields;
    fields.id = QStringLiteral("42");
    fields.number = 7;
    fields.name = name;
    fields.streamUrl = QStringLiteral("http://example.test/movie/42.mp4");
    fields.category = QStringLiteral("Action HD");
    fields.posterUrl = QStringLiteral("http://example.test/42.jpg");
    fields.containerExtension = QStringLiteral("mp4");
    fields.rating = std::move(rating);
    fields.releaseYear = std::move(releaseYear);
    fields.httpHeaders.insertOrAssign(QStringLiteral("User-Agent"), QStringLiteral("Box/1.0"));
    return VodItem(std::move(fields));
}

// The two getters follow different rules. numericYear searches the year text and then the name,
// while displayYear shows any year text that is not blank exactly as given and uses the found year
// otherwise. With "Heat (1995)" and "unknown" that gives 1995 and "unknown".
TEST(VodItemTest, YearsFromTheYearTextOrTheName) {
    struct Case {
        const char16_t *name;
        const char16_t *releaseYear;
        std::optional<int> numericYear;
        const char *displayYear;
    };
    // The names ending in 2049 and 2101 bracket the upper limit of what counts as a year: the
    // first is accepted, the second gives neither a number nor a text.
    const Case cases[] = {
        {u"Heat", u"2019-05-03", 2019, "2019-05-03"}, // the whole date is shown
        {u"Heat (1995)", u"99", 1995, "99"},          // too short to search, but not blank
        {u"Heat (1995)", u"  ", 1995, "1995"},
        {u"Heat (1995)", nullptr, 1995, "1995"},
        {u"Heat (1995)", u"Released 2001", 2001, "Released 2001"},
        {u"Heat (1995)", u"unknown", 1995, "unknown"}, // no year in the text: the name is searched
        {u"Space Odyssey 2101", nullptr, std::nullopt, nullptr},
        {u"Blade Runner 2049", nullptr, 2049, "2049"},
        {u"Heat12019", nullptr, std::nullopt, nullptr}, // not a whole word
        {u"Café2001", nullptr, 2001, "2001"},           // "é" is no ASCII word character
    };
    for (const Case &c : cases) {
        const VodItem movie = makeMovie(QString::fromUtf16(c.name), optionalText(c.releaseYear));
        // The trace names the movie, but several rows share "Heat (1995)", so the failing values
        // are needed to tell those apart.
        SCOPED_TRACE(utf8(movie.name()));
        EXPECT_EQ(movie.numericYear(), c.numericYear);
        EXPECT_EQ(utf8(movie.displayYear()), expectedText(c.displayYear));
    }
}

TEST(VodItemTest, DerivedTextsAndRating) {
    const VodItem movie =
        makeMovie(QStringLiteral("[4K] EN - The Matrix (1999)"), std::nullopt, QStringLiteral("8,25"));
    // The normalised name is just lowercased and keeps its tags. The search text is that name, a
    // space and the lowercased category, so a search can match either.
    EXPECT_EQ(utf8(movie.normalizedName()), "[4k] en - the matrix (1999)");
    EXPECT_EQ(utf8(movie.searchText()), "[4k] en - the matrix (1999) action hd");
    // The quality tag, the language prefix and the year are all stripped for display. The monogram
    // is built from this cleaned title, which is why it is "TM" and not something starting with a
    // bracket.
    EXPECT_EQ(utf8(movie.displayTitle()), "The Matrix");
    EXPECT_EQ(utf8(movie.monogram()), "TM");
    // The decimal comma in "8,25" is read like a point. 8.25 has an exact binary form, so
    // comparing doubles for equality is sound here.
    EXPECT_EQ(movie.numericRating(), 8.25);
    // 8.25 lies halfway between 8.2 and 8.3 and is rounded up; rounding half to even would give
    // 8.2.
    EXPECT_EQ(utf8(movie.formattedRating()), expectedText("8.3"));

    const VodItem unrated = makeMovie(QStringLiteral("x"), std::nullopt, QStringLiteral("N/A"));
    EXPECT_EQ(unrated.numericRating(), std::nullopt);
    EXPECT_EQ(unrated.formattedRating(), std::nullopt);
    // A title of one letter gives a monogram of one letter, in upper case.
    EXPECT_EQ(utf8(unrated.monogram()), "X");
}

TEST(VodItemTest, PartsAndFieldsGiveTheSameMovie) {
    // One buffer holds the four texts, and the views below are cut from it by offset: id at 0,
    // name at 3, stream address at 20 and poster from 41 to the end. Changing any text here shifts
    // the offsets after it.
    const QString text = QStringLiteral("m1|[4K] Heat (1995)|http://h/movie/1.mkv|http://h/p.jpg");
    const QStringView view(text);
    // The views point into text, which therefore has to stay alive while the item is built from
    // them.
    const VodItem fromParts(VodItem::Parts{
        .id = view.sliced(0, 2),
        .number = 4,
        .name = view.sliced(3, 16),
        .streamUrl = view.sliced(20, 20),
        .category = QStringLiteral("Action"),
        .posterUrl = view.sliced(41),
        .containerExtension = QStringLiteral("mkv"),
    });
    const VodItem fromFields(VodItem::Fields{
        .id = QStringLiteral("m1"),
        .number = 4,
        .name = QStringLiteral("[4K] Heat (1995)"),
        .streamUrl = QStringLiteral("http://h/movie/1.mkv"),
        .category = QStringLiteral("Action"),
        .posterUrl = QStringLiteral("http://h/p.jpg"),
        .containerExtension = QStringLiteral("mkv"),
    });
    // Both items go through the same expectations, so a derivation that is added for one
    // constructor but not for the other shows up here. A title of one word takes its first two
    // letters as monogram, hence "HE".
    for (const VodItem *movie : {&fromParts, &fromFields}) {
        EXPECT_EQ(utf8(movie->id()), "m1");
        EXPECT_EQ(movie->number(), 4);
        EXPECT_EQ(utf8(movie->name()), "[4K] Heat (1995)");
        EXPECT_EQ(utf8(movie->streamUrl()), "http://h/movie/1.mkv");
        EXPECT_EQ(utf8(movie->posterUrl()), expectedText("http://h/p.jpg"));
        EXPECT_EQ(utf8(movie->normalizedName()), "[4k] heat (1995)");
        EXPECT_EQ(utf8(movie->searchText()), "[4k] heat (1995) action");
        EXPECT_EQ(utf8(movie->displayTitle()), "Heat");
        EXPECT_EQ(utf8(movie->monogram()), "HE");
        EXPECT_EQ(movie->numericYear(), 1995);
        EXPECT_EQ(utf8(movie->displayYear()), expectedText("1995"));
        EXPECT_EQ(movie->rating(), std::nullopt);
        EXPECT_EQ(movie->numericRating(), std::nullopt);
        EXPECT_EQ(movie->genre(), std::nullopt);
        EXPECT_TRUE(movie->httpHeaders().empty());
        EXPECT_FALSE(movie->isXtream());
    }
}

// Leaves number, category and stream address unset, which also shows that an item can be built
// without them. The optional fields must come back unchanged, and those not given must stay absent
// instead of turning into empty texts.
TEST(VodItemTest, KeepsTheFieldsAnM3uMovieLacks) {
    VodItem::Fields fields;
    fields.id = QStringLiteral("x");
    fields.name = QStringLiteral("Heat");
    fields.vodStreamId = QStringLiteral("77");
    fields.backdropUrl = QStringLiteral("http://h/b.jpg");
    fields.plot = QStringLiteral("Cops and robbers");
    fields.durationLabel = QStringLiteral("2h 50m");
    fields.genre = QStringLiteral("Crime");
    fields.isXtream = true;
    const VodItem movie(std::move(fields));
    EXPECT_EQ(utf8(movie.vodStreamId()), expectedText("77"));
    EXPECT_EQ(utf8(movie.backdropUrl()), expectedText("http://h/b.jpg"));
    EXPECT_EQ(utf8(movie.plot()), expectedText("Cops and robbers"));
    EXPECT_EQ(utf8(movie.durationLabel()), expectedText("2h 50m"));
    EXPECT_EQ(utf8(movie.genre()), expectedText("Crime"));
    EXPECT_TRUE(movie.isXtream());
    EXPECT_EQ(movie.releaseYear(), std::nullopt);
    EXPECT_EQ(movie.formattedRating(), std::nullopt);
}

TEST(VodItemTest, ToPlayableChannel) {
    const VodItem movie = makeMovie(QStringLiteral("[4K] The Matrix"), std::nullopt);
    const Channel channel = movie.toPlayableChannel();
    // The id gets a "movie_" prefix in front of the item's own "42".
    EXPECT_EQ(utf8(channel.id()), "movie_42");
    EXPECT_EQ(channel.number(), 7);
    EXPECT_EQ(utf8(channel.name()), "[4K] The Matrix"); // the raw name, not the display title
    EXPECT_EQ(utf8(channel.streamUrl()), "http://example.test/movie/42.mp4");
    // U+2068 and U+2069 open and close a directional isolate, so a category written right to left
    // cannot reorder the "Movies" part beside it.
    EXPECT_EQ(utf8(channel.group()), "Movies \u2022 \u2068Action HD\u2069"); // the provider's category isolated
    EXPECT_EQ(utf8(channel.logoUrl()), expectedText("http://example.test/42.jpg"));
    // The headers must travel with the channel, since playback of the stream address may depend on
    // the item's User-Agent.
    EXPECT_EQ(channel.httpHeaders(), movie.httpHeaders());
    EXPECT_EQ(channel.tvgId(), std::nullopt);
    EXPECT_EQ(channel.tvgName(), std::nullopt);
    EXPECT_EQ(channel.language(), std::nullopt);
    EXPECT_EQ(channel.country(), std::nullopt);
    EXPECT_FALSE(channel.isSynthetic());
}

} // namespace
} // namespace nimbral
