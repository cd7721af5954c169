/*
 * Checks the values that series details work out from their own fields, their seasons and the
 * series they belong to. The builders make a series and seasons with chosen episode lengths, and
 * each test reads the derived results as text. The pattern throughout is a fallback: the details'
 * own value comes first, then the episodes or the series. A series is therefore required, and
 * construction without one throws.
 */
#include "domain/models/series_details.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

// Genre and rating are absent unless given, so a test shows by its arguments which fallbacks it
// relies on.
SeriesItemPtr makeSeries(std::optional<QString> genre = std::nullopt, std::optional<QString> rating = std::nullopt) {
    SeriesItem::Fields fields;
    fields.id = QStringLiteral("s1");
    fields.seriesId = QStringLiteral("901");
    fields.name = QStringLiteral("Dark");
    fields.genre = std::move(genre);
    fields.rating = std::move(rating);
    return std::make_shared<const SeriesItem>(std::move(fields));
}

// An episode can state its length as a label, in seconds, in both or in neither. A null label
// stands for an absent one.
struct EpisodeDuration {
    const char16_t *label;
    std::optional<int64_t> seconds;
};

SeriesSeason makeSeason(int64_t number, std::initializer_list<EpisodeDuration> durations) {
    auto episodes = std::make_shared<SeriesEpisodeList>();
    for (const EpisodeDuration &duration : durations) {
        // The size is read before the episode is added, so numbering starts at one: season 2 gets
        // "2-1", then "2-2".
        episodes->emplace_back(SeriesEpisode::Fields{
            .id = QString::number(number) + QLatin1Char('-') + QString::number(episodes->size() + 1),
            .seasonNumber = number,
            .durationLabel = optionalText(duration.label),
            .durationSeconds = duration.seconds,
        });
    }
    return SeriesSeason({.seasonNumber = number, .episodes = std::move(episodes)});
}

TEST(SeriesDetailsTest, EpisodeRuntimeFromRunTimeElseFirstUsableEpisode) {
    struct Case {
        const char *label;
        const char16_t *runTime;
        std::vector<SeriesSeason> seasons;
        const char *expected;
    };
    // A usable run time wins: "45 min" is shown although the episode's 3000 seconds would make 50.
    // In the second case "n/a" is unusable and a label of 00:00:00 counts as no length, so season
    // 2 supplies 2700 / 60 = 45 minutes and season 3 is not used. The label 01:05:00 gives "1h
    // 5m".
    const Case cases[] = {
        {"run time first", u"45 min", {makeSeason(1, {{nullptr, 3000}})}, "45m / ep"},
        {"first episode with a duration, in season order",
         u"n/a",
         {makeSeason(1, {{nullptr, std::nullopt}, {u"00:00:00", std::nullopt}}), makeSeason(2, {{nullptr, 2700}}),
          makeSeason(3, {{nullptr, 600}})},
         "45m / ep"},
        {"an episode label", nullptr, {makeSeason(1, {{u"01:05:00", std::nullopt}})}, "1h 5m / ep"},
        {"no duration anywhere", nullptr, {makeSeason(1, {{nullptr, std::nullopt}})}, nullptr},
        {"no seasons", nullptr, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const SeriesDetails details(
            {.series = makeSeries(), .episodeRunTimeMinutes = optionalText(c.runTime), .seasons = c.seasons});
        EXPECT_EQ(utf8(details.readableEpisodeRuntime()), expectedText(c.expected));
    }
}

TEST(SeriesDetailsTest, DerivedValuesFallBackToTheSeries) {
    // Genre and rating are left out of the details here, so both must come from the series:
    // "Mystery/Drama" splits at the slash and "8" is shown as "8.0".
    const SeriesDetails details({
        .series = makeSeries(QStringLiteral("Mystery/Drama"), QStringLiteral("8")),
        .cast = json::Json::parse(R"([{"name": "Jane Doe", "profile_path": "/jd.jpg"}])"),
        .trailerUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&autoplay=1"),
        .seasons = {makeSeason(1, {{nullptr, 60}, {nullptr, 60}}), makeSeason(2, {}), makeSeason(3, {{nullptr, 60}})},
    });
    EXPECT_EQ(details.genreList(), (QStringList{QStringLiteral("Mystery"), QStringLiteral("Drama")}));
    EXPECT_EQ(utf8(details.formattedRating()), expectedText("8.0"));
    // The total adds up the episodes in the seasons, and the empty season 2 adds nothing: 2 + 0 +
    // 1 = 3.
    EXPECT_EQ(details.totalEpisodes(), 3);
    ASSERT_EQ(details.castMembers().size(), 1u);
    // The cast entry holds just a path, which is completed with the image host and a size.
    EXPECT_EQ(utf8(details.castMembers()[0].photoUrl()), expectedText("https://image.tmdb.org/t/p/w185/jd.jpg"));
    // The trailer address is rebuilt around the video id, so the autoplay parameter is gone.
    EXPECT_EQ(utf8(details.trailerUrl()), expectedText("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    EXPECT_EQ(utf8(details.metadataSourceLabel()), "Provider");

    // Values set on the details win over the series, even when the genre yields an empty list. The
    // rating 7.25 lies exactly between two steps and rounds up to 7.3.
    const SeriesDetails ownValues({.series = makeSeries(QStringLiteral("Drama"), QStringLiteral("8")),
                                   .genre = QStringLiteral(""),
                                   .rating = QStringLiteral("7.25")});
    EXPECT_TRUE(ownValues.genreList().isEmpty());
    EXPECT_EQ(utf8(ownValues.formattedRating()), expectedText("7.3"));
    EXPECT_EQ(ownValues.totalEpisodes(), 0);

    // The fallbacks read from the series, so details without one are refused at construction.
    EXPECT_THROW(SeriesDetails({}), std::invalid_argument);
}

} // namespace
} // namespace nimbral
