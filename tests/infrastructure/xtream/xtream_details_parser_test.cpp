/*
 * Hands JSON text straight to the parser of series and movie details and checks the records it
 * builds, with no server, client or log involved. A parse combines a reply with the catalog item
 * it belongs to, so the items made here carry known values that show whether a field was read from
 * the reply or kept from the item. Small wrappers supply the item, server address and credentials,
 * and others wrap a few "info" members into a whole reply. Where the two kinds share a rule, one
 * table runs through both parsers.
 */
#include <gtest/gtest.h>

#include "infrastructure/xtream/xtream_details_parser.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "support/qstring_print.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace nimbral {
namespace {

// Named once because the tests compare against them both as values kept from the item and as
// duplicates of what a reply sends.
const QString kItemPoster = u"https://img.example/item-poster.jpg"_s;
const QString kItemBackdrop = u"https://img.example/item-backdrop.jpg"_s;

// The backdrop is a parameter so that a test can make it the same picture as the poster. The
// rating differs from the movie's, so a value taken from the wrong item would show.
SeriesItemPtr makeSeries(std::optional<QString> backdrop = kItemBackdrop) {
    return std::make_shared<const SeriesItem>(SeriesItem::Fields{
        .id = u"xtream_series_77"_s,
        .seriesId = u"77"_s,
        .name = u"Show"_s,
        .posterUrl = kItemPoster,
        .backdropUrl = std::move(backdrop),
        .plot = u"Item plot"_s,
        .genre = u"Item genre"_s,
        .releaseDate = u"2001-01-01"_s,
        .rating = u"6.1"_s,
        .isXtream = true,
    });
}

// The item has a release year but no release date, so a date in the details can only come from the
// reply. Its "ts" is the container expected when the reply names none.
VodItemPtr makeMovie() {
    return std::make_shared<const VodItem>(VodItem::Fields{
        .id = u"xtream_vod_9"_s,
        .vodStreamId = u"9"_s,
        .name = u"Film"_s,
        .posterUrl = kItemPoster,
        .backdropUrl = kItemBackdrop,
        .containerExtension = u"ts"_s,
        .rating = u"5.0"_s,
        .releaseYear = u"1995"_s,
        .plot = u"Item plot"_s,
        .durationLabel = u"01:30:00"_s,
        .genre = u"Item genre"_s,
        .isXtream = true,
    });
}

// The default item is built anew for each call that leaves it out, so parses do not share one.
SeriesDetails parseSeries(const QString &body, SeriesItemPtr series = makeSeries()) {
    // The password comes before the series and the user name after it. Both are strings, so
    // swapping them would compile and show only in the stream addresses. The server address ends
    // in a slash, which must not be doubled there.
    return XtreamDetailsParser::parseSeriesDetailsResponseSync(u"http://tv.example:8080/"_s, body, u"pass"_s,
                                                               std::move(series), u"user"_s);
}

VodDetails parseMovie(const QString &body) {
    return XtreamDetailsParser::parseVodDetailsResponseSync(body, makeMovie());
}

// A series reply whose "info" holds the given members.
QString seriesWithInfo(const std::string &infoMembers) {
    // The members are pasted between the braces as they are, so they must be valid JSON without
    // braces of their own. The one episode gives the reply a season.
    return QString::fromStdString(R"({"info":{)" + infoMembers + R"(},"episodes":{"1":[{"id":"e1"}]}})");
}

QString movieWithInfo(const std::string &infoMembers) {
    return QString::fromStdString(R"({"info":{)" + infoMembers + R"(},"movie_data":{}})");
}

// An info object of 100,000 members reads as a small one does: the members asked for are found wherever they
// stand, a repeated one with its last value. How fast is measured in bench/xtream_details_bench.cpp.
TEST(XtreamDetailsParserTest, AnInfoOfAHundredThousandMembersReadsLikeASmallOne) {
    // "plot" stands before and after the filler, so its early value has to lose. "genre" stands
    // only before it and "o_name" only after it, so a reader that stopped early or kept only the
    // end would miss one.
    std::string members = R"("plot":"Early plot","genre":"Drama")";
    for (int i = 0; i < 100'000; ++i)
        members += ",\"filler" + std::to_string(i) + "\":" + std::to_string(i);
    members += R"(,"plot":"Reply plot","o_name":"Original")";
    const VodDetails details = parseMovie(movieWithInfo(members));
    EXPECT_EQ(details.plot(), u"Reply plot"_s);
    EXPECT_EQ(details.genre(), u"Drama"_s);
    EXPECT_EQ(details.originalName(), u"Original"_s);
}

TEST(XtreamDetailsParserTest, RejectsUndecodableAndNonObjectReplies) {
    struct Case {
        const char16_t *body;
        const char *seriesTitle;
        const char *movieTitle;
    };
    // The first two do not decode at all and are "Invalid". The other three are valid JSON but no
    // object, and are "Unexpected". The fourth also shows that a byte order mark and blanks around
    // the value do not turn it into a decoding failure.
    const Case cases[] = {
        {u"{\"info\":", "Invalid Series Details Response", "Invalid Movie Details Response"},
        {u"not json", "Invalid Series Details Response", "Invalid Movie Details Response"},
        {u"[]", "Unexpected Series Info Format", "Unexpected Movie Info Format"},
        {u"\uFEFF  \"text\"  ", "Unexpected Series Info Format", "Unexpected Movie Info Format"},
        {u"42", "Unexpected Series Info Format", "Unexpected Movie Info Format"},
    };
    // Turns the outcome into text, so that a parse that wrongly succeeds shows up as a plain
    // mismatch and the other cases still run. Any other exception type passes through and fails
    // the test.
    const auto titleOf = [](const std::function<void()> &parse) -> QString {
        try {
            parse();
        } catch (const XtreamException &e) {
            return e.title();
        }
        return u"(no failure)"_s;
    };
    for (const Case &c : cases) {
        const QString body = QString::fromUtf16(c.body);
        SCOPED_TRACE(body.toStdString());
        EXPECT_EQ(titleOf([&] { parseSeries(body); }), QString::fromUtf8(c.seriesTitle));
        EXPECT_EQ(titleOf([&] { parseMovie(body); }), QString::fromUtf8(c.movieTitle));
    }
}

TEST(XtreamDetailsParserTest, MessagesOfFailedReplies) {
    try {
        parseSeries(u"[]"_s);
        // FAIL leaves the test at once, so a parse that does not throw cannot pass unnoticed.
        FAIL() << "no failure";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.message(), u"The server returned an unrecognized series info payload."_s);
    }
    try {
        parseMovie(u"{"_s);
        FAIL() << "no failure";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.message(), u"Failed to parse movie metadata from server."_s);
    }
}

TEST(XtreamDetailsParserTest, DecodesBodiesWithByteOrderMarkAndWhiteSpace) {
    // The mark, blanks and a line break stand before the object and a tab after it.
    const SeriesDetails series = parseSeries(u"\uFEFF \n "_s + seriesWithInfo(R"("plot":"From reply")") + u"\t"_s);
    EXPECT_EQ(series.plot(), u"From reply"_s);
    // The mark is removed wherever it stands, once.
    const VodDetails movie = parseMovie(u"  {\"info\":{\"genre\":\"Dra\uFEFFma\"}}"_s);
    EXPECT_EQ(movie.genre(), u"Drama"_s);
}

TEST(XtreamDetailsParserTest, InfoThatIsNoObjectKeepsTheItemsValues) {
    // "info" is a list here, so there is nothing to read the texts from. The backdrop and credits
    // beside it are passed over as well, while the episodes are still read.
    const SeriesDetails series = parseSeries(
        uR"({"info":[],"backdrop_path":["https://img.example/top.jpg"],"credits":"Ann","episodes":{"1":[{"id":"e1"}]}})"_s);
    EXPECT_EQ(series.plot(), u"Item plot"_s);
    EXPECT_EQ(series.genre(), u"Item genre"_s);
    EXPECT_EQ(series.releaseDate(), u"2001-01-01"_s);
    EXPECT_EQ(series.rating(), u"6.1"_s);
    EXPECT_EQ(series.posterUrl(), kItemPoster);
    // Even the item's own backdrop is not listed in this case, although its poster is kept.
    EXPECT_TRUE(series.backdropUrls().isEmpty());
    EXPECT_EQ(series.backdropUrl(), std::nullopt);
    EXPECT_TRUE(series.castMembers().empty());
    EXPECT_EQ(series.seasons().size(), 1u);

    // The container is read from "movie_data", which does not depend on "info" being an object.
    const VodDetails movie = parseMovie(uR"({"info":"x","movie_data":{"container_extension":"MKV"}})"_s);
    EXPECT_EQ(movie.plot(), u"Item plot"_s);
    EXPECT_EQ(movie.releaseYear(), u"1995"_s);
    EXPECT_EQ(movie.releaseDate(), std::nullopt);
    EXPECT_EQ(movie.durationLabel(), u"01:30:00"_s);
    EXPECT_TRUE(movie.backdropUrls().isEmpty());
    ASSERT_TRUE(movie.technicalSpecs());
    EXPECT_EQ(movie.technicalSpecs()->container(), u"mkv"_s);
}

TEST(XtreamDetailsParserTest, ReplacesItemTextsOnlyWithUsableValues) {
    struct Case {
        const char *info;
        std::optional<QString> plot;
        std::optional<QString> replacedRating; // none: the item's rating stays
        std::optional<QString> ageRating;
    };
    // A rating of "0", "0.0" or blanks leaves the item's rating, and the number 8.0 keeps its
    // decimal as "8.0". An empty "plot" still hides "description", so the item's plot stays, while
    // a null one lets " Desc " through, trimmed. The age rules differ: a blank "age" gives way to
    // "mpaa_rating", but "0" ends the search with no age rating at all.
    const Case cases[] = {
        {R"("rating":"0.0")", u"Item plot"_s, std::nullopt, std::nullopt},
        {R"("rating":"0")", u"Item plot"_s, std::nullopt, std::nullopt},
        {R"("rating":7.5)", u"Item plot"_s, u"7.5"_s, std::nullopt},
        {R"("rating":8.0)", u"Item plot"_s, u"8.0"_s, std::nullopt},
        {R"("rating":" ")", u"Item plot"_s, std::nullopt, std::nullopt},
        {R"("plot":"","description":"Desc")", u"Item plot"_s, std::nullopt, std::nullopt},
        {R"("plot":null,"description":" Desc ")", u"Desc"_s, std::nullopt, std::nullopt},
        {R"("age":"  ","mpaa_rating":"PG-13")", u"Item plot"_s, std::nullopt, u"PG-13"_s},
        {R"("age":"0","mpaa_rating":"PG-13")", u"Item plot"_s, std::nullopt, std::nullopt},
        {R"("age":"16+","mpaa_rating":"PG-13")", u"Item plot"_s, std::nullopt, u"16+"_s},
        {R"("mpaa_rating":0)", u"Item plot"_s, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info);
        const SeriesDetails series = parseSeries(seriesWithInfo(c.info));
        EXPECT_EQ(series.plot(), c.plot);
        // A case without a replacement expects the item's rating, which is 6.1 for the series and
        // 5.0 for the movie.
        EXPECT_EQ(series.rating(), c.replacedRating.value_or(u"6.1"_s));
        EXPECT_EQ(series.ageRating(), c.ageRating);
        const VodDetails movie = parseMovie(movieWithInfo(c.info));
        EXPECT_EQ(movie.plot(), c.plot);
        EXPECT_EQ(movie.rating(), c.replacedRating.value_or(u"5.0"_s));
        EXPECT_EQ(movie.ageRating(), c.ageRating);
    }
}

TEST(XtreamDetailsParserTest, ReadsSeriesInfoFields) {
    // Two spellings of the date are sent, and the one with the underscore wins. A director made of
    // blanks becomes none, and a bare video id becomes a full watch address.
    const SeriesDetails details = parseSeries(seriesWithInfo(R"(
        "genre":"Drama / Crime","release_date":"2010-02-03","releasedate":"ignored","director":" ",
        "country":"UK","episode_run_time":"45","youtube_trailer":"dQw4w9WgXcQ","cover":"","cover_big":"/big.jpg",
        "video":{"width":3840,"height":2160})"));
    EXPECT_EQ(details.genre(), u"Drama / Crime"_s);
    EXPECT_EQ(details.releaseDate(), u"2010-02-03"_s);
    EXPECT_EQ(details.director(), std::nullopt);
    EXPECT_EQ(details.country(), u"UK"_s);
    EXPECT_EQ(details.episodeRunTimeMinutes(), u"45"_s);
    EXPECT_EQ(details.trailerUrl(), u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s);
    // "cover" is present, so "cover_big" is not consulted; an empty cover leaves the item's poster.
    EXPECT_EQ(details.posterUrl(), kItemPoster);
    ASSERT_TRUE(details.technicalSpecs());
    EXPECT_EQ(details.technicalSpecs()->resolutionBadge(), u"4K UHD"_s);

    // A path that starts with a slash is completed to a TMDB address, and a run time of "0" counts
    // as none.
    const SeriesDetails covered = parseSeries(seriesWithInfo(R"("cover":"/c.jpg","episode_run_time":"0")"));
    EXPECT_EQ(covered.posterUrl(), u"https://image.tmdb.org/t/p/w500/c.jpg"_s);
    EXPECT_EQ(covered.episodeRunTimeMinutes(), std::nullopt);
}

TEST(XtreamDetailsParserTest, SeriesFactsFallBackToEpisodes) {
    // "info" has no video facts, so the episodes are asked. The first one offers only a container,
    // yet the badge comes from the second: 1280 by 720 gives "720p HD".
    const SeriesDetails details = parseSeries(uR"({"info":{"name":"x"},"episodes":{
        "1":[{"id":"a","container_extension":"mkv"},{"id":"b","info":{"video":{"width":1280,"height":720}}}]}})"_s);
    ASSERT_TRUE(details.technicalSpecs());
    EXPECT_EQ(details.technicalSpecs()->resolutionBadge(), u"720p HD"_s);

    // With no facts in "info" or in any episode the result is none, not an empty record.
    const SeriesDetails plain = parseSeries(uR"({"info":{},"episodes":{"1":[{"id":"a"}]}})"_s);
    EXPECT_EQ(plain.technicalSpecs(), std::nullopt);
}

TEST(XtreamDetailsParserTest, SeasonsUseTheChosenPosterAndTheCredentials) {
    // An episode image is dropped when it repeats the poster chosen for the series. The reply's
    // cover has replaced the item's poster here, so the first episode loses its image and the
    // second, which shows the item's old poster, keeps it.
    const SeriesDetails details = parseSeries(uR"({"info":{"cover":"https://img.example/reply-poster.jpg"},
        "episodes":{"1":[{"id":"e1","info":{"movie_image":"https://img.example/reply-poster.jpg"}},
                         {"id":"e2","info":{"movie_image":"https://img.example/item-poster.jpg"}}]}})"_s);
    ASSERT_EQ(details.seasons().size(), 1u);
    const SeriesEpisodeList &episodes = details.seasons()[0].episodes();
    EXPECT_EQ(episodes[0].posterUrl(), std::nullopt);
    EXPECT_EQ(episodes[1].posterUrl(), u"https://img.example/item-poster.jpg"_s);
    EXPECT_EQ(episodes[0].streamUrl(), u"http://tv.example:8080/series/user/pass/e1.mp4"_s);
    EXPECT_EQ(details.totalEpisodes(), 2);
}

TEST(XtreamDetailsParserTest, ReadsMovieReleaseYear) {
    struct Case {
        const char *info;
        std::optional<QString> releaseDate;
        std::optional<QString> releaseYear;
    };
    // The year is picked out of the date text, as 1987 from "May 1st, 1987 (US)". "12019" holds no
    // year standing alone, and in "1899 or 2100" neither number is taken, so both texts stay
    // whole. An empty "releasedate" still hides "year": 2004 is ignored and the item's 1995 stays.
    // A null one does not, so 2001 is read.
    const Case cases[] = {
        {R"("releasedate":"2019-05-01")", u"2019-05-01"_s, u"2019"_s},
        {R"("releasedate":"","year":"2004")", std::nullopt, u"1995"_s},
        {R"j("release_date":"May 1st, 1987 (US)")j", u"May 1st, 1987 (US)"_s, u"1987"_s},
        {R"("releaseDate":"12019")", u"12019"_s, u"12019"_s},
        {R"("year":"circa 1999")", std::nullopt, u"1999"_s},
        {R"("year":"MCMXC")", std::nullopt, u"MCMXC"_s},
        {R"("releasedate":null,"year":2001)", std::nullopt, u"2001"_s},
        {R"("year":"  ")", std::nullopt, u"1995"_s},
        {R"("year":"1899 or 2100")", std::nullopt, u"1899 or 2100"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info);
        const VodDetails details = parseMovie(movieWithInfo(c.info));
        EXPECT_EQ(details.releaseDate(), c.releaseDate);
        EXPECT_EQ(details.releaseYear(), c.releaseYear);
    }
}

TEST(XtreamDetailsParserTest, ReadsMovieInfoFields) {
    struct Case {
        const char *info;
        std::optional<QString> durationLabel;
        std::optional<int64_t> durationSeconds;
    };
    // The label and the seconds are read apart: with "0x10" the seconds become 16, read as
    // hexadecimal, while the label stays the item's. Zero labels such as "00:00:00" are not used,
    // and zero or negative seconds give none. " 7260 " is trimmed, and "90.5" is refused because
    // it is not a whole number.
    const Case cases[] = {
        {R"("duration":"00:00:00","duration_secs":"0")", u"01:30:00"_s, std::nullopt},
        {R"("duration":"0","duration_secs":-5)", u"01:30:00"_s, std::nullopt},
        {R"("duration":"02:01:00","duration_secs":" 7260 ")", u"02:01:00"_s, 7260},
        {R"("duration_secs":"0x10")", u"01:30:00"_s, 16},
        {R"("duration_secs":"90.5")", u"01:30:00"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info);
        const VodDetails details = parseMovie(movieWithInfo(c.info));
        EXPECT_EQ(details.durationLabel(), c.durationLabel);
        EXPECT_EQ(details.durationSeconds(), c.durationSeconds);
    }

    // The null "cover_big" is passed over, and "movie_image" is taken before "cover". Its address
    // without a scheme gets https. A run time that is no number, such as "1h", is kept as text.
    const VodDetails details = parseMovie(movieWithInfo(R"("o_name":" Original ","cover_big":null,
        "movie_image":"//img.example/m.jpg","cover":"/c.jpg","episode_run_time":"1h")"));
    EXPECT_EQ(details.originalName(), u"Original"_s);
    EXPECT_EQ(details.posterUrl(), u"https://img.example/m.jpg"_s);
    EXPECT_EQ(details.episodeRunTimeMinutes(), u"1h"_s);
}

TEST(XtreamDetailsParserTest, MovieContainerExtensionFeedsTheTechnicalFacts) {
    struct Case {
        const char *reply;
        std::optional<QString> container;
        bool verified;
    };
    // The reply's extension is trimmed and put in lower case. An empty one, or a "movie_data" that
    // is no object, falls back to the item's "ts". A container name alone does not count as
    // verified stream facts; the audio codec and channel count in the last case do.
    const Case cases[] = {
        {R"({"info":{},"movie_data":{"container_extension":" MKV "}})", u"mkv"_s, false},
        {R"({"info":{},"movie_data":{"container_extension":""}})", u"ts"_s, false},
        {R"({"info":{},"movie_data":"mkv"})", u"ts"_s, false},
        {R"({"info":{"audio":{"codec_name":"eac3","channels":6}},"movie_data":{"container_extension":"mp4"}})",
         u"mp4"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const VodDetails details = parseMovie(QString::fromUtf8(c.reply));
        ASSERT_TRUE(details.technicalSpecs());
        EXPECT_EQ(details.technicalSpecs()->container(), c.container);
        EXPECT_EQ(details.technicalSpecs()->hasVerifiedStreamSpecs(), c.verified);
    }
}

TEST(XtreamDetailsParserTest, CollectsBackdrops) {
    struct Case {
        const char *label;
        const char *reply;
        QStringList expected;
    };
    // In the first case "/b2.jpg" comes second in the reply but first in the result, completed to
    // a TMDB address. The last two cases differ only in null against an empty text: null counts as
    // absent and lets the top-level member in, while an empty text counts as present and hides it.
    const Case cases[] = {
        {"the reply's list, then the item's own",
         R"({"info":{"backdrop_path":["http://img.example/b1.jpg","/b2.jpg"]}})",
         {u"https://image.tmdb.org/t/p/w1280/b2.jpg"_s, u"http://img.example/b1.jpg"_s, kItemBackdrop}},
        {"the item's own only once",
         R"({"info":{"backdrop":"https://img.example/item-backdrop.jpg"}})",
         {kItemBackdrop}},
        {"the top-level member when info has none",
         R"({"info":{"fanart":null},"backdrop_path":"https://img.example/top.jpg"})",
         {u"https://img.example/top.jpg"_s, kItemBackdrop}},
        {"info's member hides the top-level one",
         R"({"info":{"fanart":""},"backdrop_path":"https://img.example/top.jpg"})",
         {kItemBackdrop}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const SeriesDetails series = parseSeries(QString::fromUtf8(c.reply));
        EXPECT_EQ(series.backdropUrls(), c.expected);
        // The single backdrop has to be the first of the list, so the order checked above decides
        // which picture is shown.
        EXPECT_EQ(series.backdropUrl(), c.expected.value(0));
        const VodDetails movie = parseMovie(QString::fromUtf8(c.reply));
        EXPECT_EQ(movie.backdropUrls(), c.expected);
    }
}

TEST(XtreamDetailsParserTest, ItemBackdropThatIsThePosterIsLeftOut) {
    // The same TMDB file as the chosen poster, at another size.
    const SeriesDetails details = parseSeries(uR"({"info":{"cover":"/art.jpg"}})"_s,
                                              makeSeries(u"https://image.tmdb.org/t/p/original/art.jpg"_s));
    EXPECT_EQ(details.posterUrl(), u"https://image.tmdb.org/t/p/w500/art.jpg"_s);
    // With its only candidate left out the list stays empty; the poster is not put in as a
    // substitute.
    EXPECT_TRUE(details.backdropUrls().isEmpty());
    EXPECT_EQ(details.backdropUrl(), std::nullopt);
}

TEST(XtreamDetailsParserTest, CastComesFromInfoAndTheCreditFallbacks) {
    struct Case {
        const char *label;
        const char *reply;
        QStringList expected; // name:character
    };
    // In the first case Bob is in both sources but is listed once, with the role from the credits
    // and ahead of Ann, who is known only from the plain text. The plain text may give a role
    // after "as" or in parentheses, and a credit may name it "character" or "role".
    const Case cases[] = {
        {"credits in info win over the plain cast",
         R"({"info":{"cast":"Ann, Bob","credits":[{"name":"Bob","character":"Hero"}]}})",
         {u"Bob:Hero"_s, u"Ann:"_s}},
        {"top-level credits when info has none",
         R"({"info":{"actors":"Cy as Villain"},"credits":{"cast":[{"name":"Dee","role":"Lead"}]}})",
         {u"Dee:Lead"_s, u"Cy:Villain"_s}},
        {"the top-level cast as the last fallback", R"j({"info":{"cast":null},"cast":"Eve (Spy)"})j", {u"Eve:Spy"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The braced list holds copies of both cast lists, which stay alive through the loop
        // although the details they came from are gone by then.
        for (const CastMemberList &members : {parseSeries(QString::fromUtf8(c.reply)).castMembers(),
                                              parseMovie(QString::fromUtf8(c.reply)).castMembers()}) {
            QStringList seen;
            // A member without a character ends in a bare colon, as in "Ann:".
            for (const CastMember &member : members)
                seen << member.name() + u':' + member.character().value_or(QString());
            EXPECT_EQ(seen, c.expected);
        }
    }
} // namespace

} // namespace
} // namespace nimbral
