/*
 * Checks how VodDetails combines its own fields with those of the movie it wraps. Each test builds
 * a movie with makeMovie, puts it in a VodDetails together with some detail fields, and compares
 * the derived values with a table or with fixed texts. A detail value that is present wins over
 * the movie's, even when nothing usable comes out of it.
 */
#include "domain/models/vod_details.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

// The three optional arguments are the movie-side fallbacks that the tests vary; the rest is fixed
// filler. The result is a shared pointer to a const item, the form in which VodDetails takes its
// movie.
VodItemPtr makeMovie(std::optional<QString> genre, std::optional<QString> rating = std::nullopt,
                     std::optional<QString> durationLabel = std::nullopt) {
    VodItem::Fields fields;
    fields.id = QStringLiteral("m1");
    fields.name = QStringLiteral("Heat");
    fields.streamUrl = QStringLiteral("http://provider.test/movie/1.mkv");
    fields.category = QStringLiteral("Crime");
    fields.genre = std::move(genre);
    fields.rating = std::move(rating);
    fields.durationLabel = std::move(durationLabel);
    return std::make_shared<const VodItem>(std::move(fields));
}

// Skipping empty parts matters for the rows that expect no genres: u"" has to become an empty
// list, not a list holding one empty string.
QStringList split(const char16_t *text) {
    return QString::fromUtf16(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

TEST(VodDetailsTest, GenreListSplitsTheDetailsGenreElseTheMovies) {
    struct Case {
        const char16_t *detailsGenre;
        const char16_t *movieGenre;
        const char16_t *expected; // joined by "|"
    };
    // The first row runs through "/", "|" and ";" as separators, and its ";;" shows that empty
    // pieces are dropped. The third row adds "," and the bullet, and gets its genres from the
    // movie because the details have none.
    const Case cases[] = {
        {u"Drama / Crime|Thriller;;Action", u"Western", u"Drama|Crime|Thriller|Action"},
        {u" ", u"Drama", u""}, // a blank details genre does not fall back
        {nullptr, u"Drama, Crime \u2022 Heist", u"Drama|Crime|Heist"},
        {u" , ; ", nullptr, u""},
        {nullptr, nullptr, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(optionalText(c.detailsGenre).value_or(QStringLiteral("<none>"))));
        const VodDetails details(
            {.movie = makeMovie(optionalText(c.movieGenre)), .genre = optionalText(c.detailsGenre)});
        EXPECT_EQ(details.genreList(), split(c.expected));
    }
}

TEST(VodDetailsTest, RatingAndDurationFallBackToTheMovie) {
    struct Case {
        const char *label;
        const char16_t *detailsRating;
        const char16_t *movieRating;
        const char *formattedRating;
        const char16_t *detailsLabel;
        std::optional<int64_t> seconds;
        const char16_t *runTime;
        const char16_t *movieLabel;
        const char *readableDuration;
    };
    // In the third row the details rating "0.0" formats to nothing, yet the movie's "8" is not
    // used, since a details rating is present. The same row has 2700 seconds, 2700 / 60 = 45
    // minutes, which beat the label of 1h 52m. In the fourth row the number 95 is picked out of
    // the sentence and becomes 1h 35m.
    const Case cases[] = {
        {"details values", u"7.5", u"9", "7.5", u"01:52:00", std::nullopt, nullptr, u"02:00:00", "1h 52m"},
        {"movie values", nullptr, u"8", "8.0", nullptr, std::nullopt, nullptr, u"02:00:00", "2h"},
        {"seconds before the label", u"0.0", u"8", nullptr, u"01:52:00", 2700, nullptr, nullptr, "45m"},
        {"run time last", nullptr, nullptr, nullptr, nullptr, std::nullopt, u"about 95 minutes", nullptr, "1h 35m"},
        {"nothing", nullptr, nullptr, nullptr, nullptr, std::nullopt, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const VodDetails details({
            .movie = makeMovie(std::nullopt, optionalText(c.movieRating), optionalText(c.movieLabel)),
            .durationLabel = optionalText(c.detailsLabel),
            .durationSeconds = c.seconds,
            .episodeRunTimeMinutes = optionalText(c.runTime),
            .rating = optionalText(c.detailsRating),
        });
        EXPECT_EQ(utf8(details.formattedRating()), expectedText(c.formattedRating));
        EXPECT_EQ(utf8(details.readableDuration()), expectedText(c.readableDuration));
    }
}

TEST(VodDetailsTest, ConstructorTakesOrParsesTheCastAndNormalisesTheTrailer) {
    const VodDetails parsed({
        .movie = makeMovie(std::nullopt),
        .cast = json::Json("Jane Doe as Alice, John Roe"),
        .trailerUrl = QStringLiteral("dQw4w9WgXcQ"),
    });
    // The comma divides the text into two members. ASSERT stops the test here if the list has
    // another size, because the next line indexes into it.
    ASSERT_EQ(parsed.castMembers().size(), 2u);
    EXPECT_EQ(utf8(parsed.castMembers()[0].character()), expectedText("Alice"));
    // A bare video id is expanded to a full watch address, while the placeholder "N/A" further
    // down becomes no trailer.
    EXPECT_EQ(utf8(parsed.trailerUrl()), expectedText("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    EXPECT_EQ(utf8(parsed.metadataSourceLabel()), "Provider");

    // A given list wins, even an empty one.
    const VodDetails given({
        .movie = makeMovie(std::nullopt),
        .castMembers = CastMemberList{},
        .cast = json::Json("Jane Doe"),
        .trailerUrl = QStringLiteral("N/A"),
    });
    EXPECT_TRUE(given.castMembers().empty());
    EXPECT_EQ(given.trailerUrl(), std::nullopt);

    // An empty argument carries no movie, and the constructor rejects that with an exception.
    EXPECT_THROW(VodDetails({}), std::invalid_argument);
}

} // namespace
} // namespace nimbral
