/*
 * Checks how a parsed Xtream series reply becomes a list of seasons with episodes. The tests hand
 * JSON literals to XtreamSeriesSeasons, mostly through seasonsOf, which supplies a fixed server
 * and login, and then read the returned seasons in order. Ordering is covered on its own through
 * seasonSortRank and again through whole replies. Later tests follow ids, titles, stream
 * addresses, artwork and metadata into the built episodes, and the last one feeds built seasons
 * back in to obtain facts about the whole series.
 */
#include <gtest/gtest.h>

#include "infrastructure/xtream/xtream_series_seasons.h"
#include "support/qstring_print.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace nimbral {
namespace {

const QString kBase = u"http://tv.example:8080"_s;
const QString kUser = u"user"_s;
const QString kPass = u"pass"_s;

// Throws on a literal that does not parse, so a typing slip in a test reply fails the test instead
// of passing for a reply without seasons.
json::Json parsedJson(const char *text) {
    json::ParseResult parsed = json::parse(QByteArray(text));
    if (!parsed.ok()) throw std::invalid_argument(text);
    return parsed.value;
}

// With no poster given, artwork has no series image to be compared against; the artwork test calls
// buildSeasons itself to supply one.
std::vector<SeriesSeason> seasonsOf(const char *reply, const std::optional<QString> &poster = std::nullopt) {
    return XtreamSeriesSeasons::buildSeasons(parsedJson(reply), kBase, kUser, kPass, poster);
}

// Keeps order and repeats as they stand, so one comparison checks sequence, dropped entries and
// duplicates together.
QStringList episodeIds(const SeriesSeason &season) {
    QStringList ids;
    for (const SeriesEpisode &episode : season.episodes())
        ids << episode.id();
    return ids;
}

TEST(XtreamSeasonRankTest, RanksSeasonKeys) {
    struct Case {
        const char16_t *key;
        int64_t rank;
    };
    // Numbers rank as themselves after trimming, and "0x10" is read as hexadecimal, giving 16.
    // Zero and "specials" in either case share 9000, which places them behind ordinary seasons,
    // and text that is no integer, such as "1.0" or the empty key, goes last with 9999. "-1" is an
    // integer too and so ranks ahead of season 1.
    const Case cases[] = {
        {u"2", 2},         {u" 3 ", 3},    {u"0", 9000},  {u"specials", 9000}, {u"SPECIALS", 9000},
        {u"Extras", 9999}, {u"1.0", 9999}, {u"0x10", 16}, {u"-1", -1},         {u"", 9999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(XtreamSeriesSeasons::seasonSortRank(QString::fromUtf16(c.key)), c.rank);
    }
}

TEST(XtreamSeasonsTest, OrdersAndNamesSeasonsByKey) {
    struct Expected {
        std::optional<int64_t> number;
        const char *name;
        const char *episodeId;
    };
    struct Case {
        const char *label;
        const char *reply;
        std::vector<Expected> expected;
    };
    // Order follows the rank, not the text: "10" comes after " 3 " because 10 > 3. The keys "0"
    // and "specials" tie at 9000 yet stay two seasons, both numbered 0, and "0" comes first even
    // where "SPECIALS" is written before it. In an array the position counts from 1 and unusable
    // elements still use up a place: the lists at indexes 1 and 3 become seasons 2 and 4.
    const Case cases[] = {
        {"keys of every kind",
         R"({"episodes":{"2":[{"id":"e2"}],"1":[{"id":"e1"}],"0":[{"id":"e0"}],"specials":[{"id":"es"}],)"
         R"("Extras":[{"id":"ex"}],"10":[{"id":"e10"}]," 3 ":[{"id":"e3"}]}})",
         {{1, "Season 1", "e1"},
          {2, "Season 2", "e2"},
          {3, "Season 3", "e3"},
          {10, "Season 10", "e10"},
          {0, "Specials", "e0"},
          {0, "Specials", "es"},
          {std::nullopt, "Extras", "ex"}}},
        {"a name for season 0 names both specials",
         R"({"seasons":[{"season_number":0,"name":"Behind the Scenes"}],)"
         R"("episodes":{"SPECIALS":[{"id":"es"}],"0":[{"id":"e0"}]}})",
         {{0, "Behind the Scenes", "e0"}, {0, "Behind the Scenes", "es"}}},
        {"a season 0 name of Season 0 is no name",
         R"({"seasons":[{"season_number":"0","name":"SEASON 0"}],"episodes":{"0":[{"id":"e0"}]}})",
         {{0, "Specials", "e0"}}},
        {"a key with spaces keeps them in its name when it is no number",
         R"({"episodes":{" Bonus ":[{"id":"b"}]}})",
         {{std::nullopt, " Bonus ", "b"}}},
        {"an array of seasons is numbered by position",
         R"({"episodes":[{"id":"lost"},[{"id":"a"}],"x",[{"id":"b"}]]})",
         {{2, "Season 2", "a"}, {4, "Season 4", "b"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<SeriesSeason> seasons = seasonsOf(c.reply);
        // A fatal check, because the loop below indexes the expected list with the positions of
        // the actual one.
        ASSERT_EQ(seasons.size(), c.expected.size());
        for (std::size_t i = 0; i < seasons.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seasons[i].seasonNumber(), c.expected[i].number);
            EXPECT_EQ(seasons[i].name(), QString::fromUtf8(c.expected[i].name));
            EXPECT_EQ(episodeIds(seasons[i]), QStringList{QString::fromUtf8(c.expected[i].episodeId)});
        }
    }
}

TEST(XtreamSeasonsTest, LeavesOutSeasonsWithoutUsableEpisodes) {
    // Season 1 is empty, season 2 holds no element with a usable id, and season 3 is an object
    // where a list is needed, so all three vanish. Season 4 survives because stream_id stands in
    // for a lacking id, with the number 41 turned into the text "41".
    const std::vector<SeriesSeason> seasons =
        seasonsOf(R"({"episodes":{"1":[],"2":[{"title":"no id"},{"id":""},{"id":null},"x",7],"3":{"id":"e"},)"
                  R"("4":[{"stream_id":41}]}})");
    ASSERT_EQ(seasons.size(), 1u);
    EXPECT_EQ(seasons[0].seasonNumber(), 4);
    EXPECT_EQ(episodeIds(seasons[0]), QStringList{u"41"_s});
}

TEST(XtreamSeasonsTest, WithoutEpisodesMemberThereAreNoSeasons) {
    // Missing, null and wrongly typed members all give an empty list rather than an exception.
    for (const char *reply : {R"({})", R"({"episodes":null})", R"({"episodes":"1"})"}) {
        SCOPED_TRACE(reply);
        EXPECT_TRUE(seasonsOf(reply).empty());
    }
}

TEST(XtreamSeasonsTest, DropsRepeatedEpisodeIdsWithinOneSeasonOnly) {
    // Ids are compared as text, so the number 7 repeats the string "7" and the entry titled
    // "again" is dropped in favour of the first. Season 2 keeps its own "7", since ids seen in one
    // season do not count against another.
    const std::vector<SeriesSeason> seasons = seasonsOf(
        R"({"episodes":{"1":[{"id":"7","title":"first"},{"id":7,"title":"again"},{"id":"8"}],"2":[{"id":"7"}]}})");
    ASSERT_EQ(seasons.size(), 2u);
    EXPECT_EQ(episodeIds(seasons[0]), (QStringList{u"7"_s, u"8"_s}));
    EXPECT_EQ(seasons[0].episodes()[0].title(), u"first"_s);
    EXPECT_EQ(episodeIds(seasons[1]), QStringList{u"7"_s});
}

TEST(XtreamSeasonsTest, ReadsEpisodeNumbersAndTitles) {
    // A blank, null or missing title becomes "Episode N", where N is episode_num if that reads as
    // an integer and the position in the list otherwise. So "d", the fourth entry, is "Episode 7",
    // while "e" with "2.5" falls back to its position 5. The entry's own season wins when it is an
    // integer ("0x2" gives 2); "six" is not, so the season key 5 applies.
    const std::vector<SeriesSeason> seasons = seasonsOf(R"({"episodes":{"5":[
        {"id":"a","title":"Pilot","episode_num":"1"},
        {"id":"b","title":"  ","season":"0x2"},
        {"id":"c"},
        {"id":"d","episode_num":7,"season":"six"},
        {"id":"e","title":null,"episode_num":"2.5"}]}})");
    struct Expected {
        const char *title;
        std::optional<int64_t> episode;
        std::optional<int64_t> season;
    };
    // The episode number stays empty where the title was numbered by position: the fallback shapes
    // the shown name without being passed off as data from the reply.
    const Expected expected[] = {
        {"Pilot", 1, 5},     {"Episode 2", std::nullopt, 2}, {"Episode 3", std::nullopt, 5},
        {"Episode 7", 7, 5}, {"Episode 5", std::nullopt, 5},
    };
    ASSERT_EQ(seasons.size(), 1u);
    const SeriesEpisodeList &episodes = seasons[0].episodes();
    // Must be fatal, since the loop reads the expected array at the same indexes.
    ASSERT_EQ(episodes.size(), std::size(expected));
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        SCOPED_TRACE(episodes[i].id().toStdString());
        EXPECT_EQ(episodes[i].title(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(episodes[i].episodeNumber(), expected[i].episode);
        EXPECT_EQ(episodes[i].seasonNumber(), expected[i].season);
    }
}

TEST(XtreamSeasonsTest, BuildsStreamAddressesWithEncodedCredentials) {
    struct Case {
        const char *base;
        const char16_t *username;
        const char16_t *password;
        const char *element;
        const char *expected;
        const char *extension;
    };
    const Case cases[] = {
        {"http://tv.example:8080/", u"john doe", u"p@ss", R"({"id":"101","container_extension":"MKV"})",
         "http://tv.example:8080/series/john%20doe/p%40ss/101.mkv", "mkv"},
        {"http://tv.example/base", u"a/b", u"x&y=z\u00e9", R"({"id":"a b","container_extension":"video/mp4"})",
         "http://tv.example/base/series/a%2Fb/x%26y%3Dz%C3%A9/a b.mp4", "mp4"},
        {"http://tv.example", u"u-_.!~*'()", u"p", R"({"id":5,"container_extension":""})",
         "http://tv.example/series/u-_.!~*'()/p/5.mp4", "mp4"},
        {"http://tv.example", u"u", u"p", R"({"id":5})", "http://tv.example/series/u/p/5.mp4", "mp4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const json::Json reply = parsedJson((R"({"episodes":{"1":[)" + std::string(c.element) + "]}}").c_str());
        const std::vector<SeriesSeason> seasons =
            XtreamSeriesSeasons::buildSeasons(reply, QString::fromUtf8(c.base), QString::fromUtf16(c.username),
                                              QString::fromUtf16(c.password), std::nullopt);
        ASSERT_EQ(seasons.size(), 1u);
        const SeriesEpisode &episode = seasons[0].episodes().front();
        EXPECT_EQ(episode.streamUrl(), QString::fromUtf8(c.expected));
        EXPECT_EQ(episode.containerExtension(), QString::fromUtf8(c.extension));
        EXPECT_TRUE(episode.httpHeaders().empty());
    }
}

TEST(XtreamSeasonsTest, ChoosesEpisodeArtworkDistinctFromPosterAndCover) {
    // The poster is a w500 address, while the first case offers the bare path "/poster.jpg". The
    // two must be recognised as one picture although their size segments differ.
    const QString poster = u"https://image.tmdb.org/t/p/w500/poster.jpg"_s;
    struct Case {
        const char *label;
        const char *element;
        std::optional<QString> expected;
    };
    // Candidates under info are tried before those on the element, and a blank one or one equal to
    // the poster or season cover is skipped rather than ending the search. The cover matches
    // despite the capitals in its host and the added "?x=1", so still_path is used next and
    // expands to a w300 address. An address starting with "//" gets https, and ftp is refused.
    const Case cases[] = {
        {"the series poster at another size", R"({"id":"1","info":{"movie_image":"/poster.jpg"}})", std::nullopt},
        {"a blank first candidate", R"({"id":"1","info":{"movie_image":"  "},"thumb":"http://img.example/t.png"})",
         u"http://img.example/t.png"_s},
        {"info before the element",
         R"({"id":"1","movie_image":"http://img.example/own.png","info":{"cover":"http://img.example/info.png"}})",
         u"http://img.example/info.png"_s},
        {"the season cover is passed over",
         R"({"id":"1","info":{"movie_image":"http://cdn.example/c.jpg?x=1","still_path":"/still.jpg"}})",
         u"https://image.tmdb.org/t/p/w300/still.jpg"_s},
        {"an unusable address", R"({"id":"1","thumb":"ftp://img.example/t.png"})", std::nullopt},
        {"info that is no object", R"({"id":"1","info":"x","episode_image":"//img.example/e.png"})",
         u"https://img.example/e.png"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const json::Json reply =
            parsedJson((R"({"seasons":[{"season_number":1,"cover_big":"http://CDN.example/c.jpg"}],"episodes":{"1":[)" +
                        std::string(c.element) + "]}}")
                           .c_str());
        const std::vector<SeriesSeason> seasons = XtreamSeriesSeasons::buildSeasons(reply, kBase, kUser, kPass, poster);
        ASSERT_EQ(seasons.size(), 1u);
        const SeriesEpisode &episode = seasons[0].episodes().front();
        EXPECT_EQ(episode.posterUrl(), c.expected);
        // The flag must agree with the address: set exactly when an episode picture of its own was
        // found.
        EXPECT_EQ(episode.hasExplicitThumbnail(), c.expected.has_value());
    }
}

TEST(XtreamSeasonsTest, ReadsSeasonMetadataByIntegerNumber) {
    // Metadata is joined to a season by number. The string "3" matches season 3, but 2.0 is not
    // taken as an integer, so season 2 gets no overview, and the stray "x" is ignored. For season
    // 1 the empty cover_big is enough to keep "/ignored.jpg" from being used.
    const std::vector<SeriesSeason> seasons = seasonsOf(R"({
        "seasons":[{"season_number":1,"cover":"/one.jpg","overview":"First"},
                   {"season_number":1,"cover_big":"","cover":"/ignored.jpg","overview":" "},
                   {"season_number":2.0,"overview":"fractional"},
                   {"season_number":"3","cover_big":"/three.jpg","overview":"Third"},
                   "x"],
        "episodes":{"1":[{"id":"a"}],"2":[{"id":"b"}],"3":[{"id":"c"}]}})");
    ASSERT_EQ(seasons.size(), 3u);
    // A later entry for the same number replaces the earlier one, blank cover and all.
    EXPECT_EQ(seasons[0].coverUrl(), std::nullopt);
    // The blank text in the later entry counts as no overview, and "First" from the replaced entry
    // does not come back.
    EXPECT_EQ(seasons[0].overview(), std::nullopt);
    EXPECT_EQ(seasons[1].overview(), std::nullopt);
    // Season covers given as bare paths expand to the w500 size, unlike episode stills, which use
    // w300.
    EXPECT_EQ(seasons[2].coverUrl(), u"https://image.tmdb.org/t/p/w500/three.jpg"_s);
    EXPECT_EQ(seasons[2].overview(), u"Third"_s);
}

TEST(XtreamSeasonsTest, ReadsEpisodeInfo) {
    // An empty plot that is present still hides the description, so "a" ends with no plot at all.
    // Zero durations, whether "0" or "00:00:00", mean unknown, and "1.5" is not accepted as whole
    // seconds. For "a" the two duration members agree: 42 minutes are 2520 seconds.
    const std::vector<SeriesSeason> seasons = seasonsOf(R"({"episodes":{"1":[
        {"id":"a","container_extension":"mkv","info":{"plot":"","description":"hidden","duration":"00:42:00",
         "duration_secs":"2520","video":{"width":1920,"height":1080,"codec_name":"h264"}}},
        {"id":"b","info":{"description":"Desc","duration":"00:00:00","duration_secs":"0"}},
        {"id":"c","info":{"overview":"Over","duration":"0","duration_secs":"1.5"}},
        {"id":"d","info":[]}]}})");
    ASSERT_EQ(seasons.size(), 1u);
    const SeriesEpisodeList &e = seasons[0].episodes();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].plot(), std::nullopt);
    EXPECT_EQ(e[0].durationLabel(), u"00:42:00"_s);
    EXPECT_EQ(e[0].durationSeconds(), 2520);
    // Fatal because the next lines dereference the optional.
    ASSERT_TRUE(e[0].technicalSpecs());
    EXPECT_EQ(e[0].technicalSpecs()->resolutionBadge(), u"1080p FHD"_s);
    EXPECT_EQ(e[0].technicalSpecs()->container(), u"mkv"_s);

    EXPECT_EQ(e[1].plot(), u"Desc"_s);
    EXPECT_EQ(e[1].durationLabel(), std::nullopt);
    EXPECT_EQ(e[1].durationSeconds(), std::nullopt);
    EXPECT_EQ(e[2].plot(), u"Over"_s);
    EXPECT_EQ(e[2].durationLabel(), std::nullopt);
    EXPECT_EQ(e[2].durationSeconds(), std::nullopt);
    // Without an info object the container alone is known.
    ASSERT_TRUE(e[3].technicalSpecs());
    EXPECT_EQ(e[3].technicalSpecs()->container(), u"mp4"_s);
    EXPECT_FALSE(e[3].technicalSpecs()->hasVerifiedStreamSpecs());
}

TEST(XtreamSeasonsTest, SeriesFactsComeFromTheFirstEpisodeWithBadges) {
    // Season order decides, not the order in the reply: season 2 is written first, but season 1 is
    // searched first. Within it a container or a bitrate alone does not qualify, so the third
    // episode supplies aac and the ac3 of season 2 is not reached.
    const std::vector<SeriesSeason> seasons = seasonsOf(R"({"episodes":{
        "2":[{"id":"late","info":{"audio":{"codec_name":"ac3","channels":6}}}],
        "1":[{"id":"plain","container_extension":"mkv"},
             {"id":"bitrate only","info":{"bitrate":"900"}},
             {"id":"audio","info":{"audio":{"codec_name":"aac","channels":2}}}]}})");
    const std::optional<MediaTechnicalSpecs> facts = XtreamSeriesSeasons::technicalSpecsFromEpisodes(seasons);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->audioCodec(), u"aac"_s);

    // With nothing beyond container and bitrate in the whole series, the result is empty instead
    // of a half-filled set of facts.
    EXPECT_FALSE(XtreamSeriesSeasons::technicalSpecsFromEpisodes(
        seasonsOf(R"({"episodes":{"1":[{"id":"a","container_extension":"mkv"},{"id":"b","info":{"bitrate":1}}]}})")));
}

} // namespace
} // namespace nimbral
