/*
 * Drives the details client from end to end against a scripted local player API: a test sets the
 * reply, fetches series or movie details, then checks the request sent, the records returned, the
 * log or the exception. The fixture holds the server, logger, settings and cancellation token, and
 * its fetch helpers block until the task has ended. Replies must be set before the fetch that
 * reads them. Short replies are parsed in place and long ones on another thread, so some tests
 * send the same content in both lengths and expect the same outcome.
 */
#include <gtest/gtest.h>

#include "core/async/worker.h"
#include "core/logging/safe_logger.h"
#include "core/net/http_client.h"
#include "core/text/display_bound.h"
#include "core/text/outside_data_bounds.h"
#include "infrastructure/xtream/mock_player_api.h"
#include "infrastructure/xtream/xtream_details_client.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "support/cut_replies.h"
#include "support/isolated_text.h"
#include "support/kept_texts.h"
#include "support/run_task.h"

#include <QThreadPool>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::MockPlayerApi;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;

namespace nimbral {
namespace {

using nimbral::testing::isolated;

// Besides its identity the item carries only a plot, so a rating, poster or resolution in the
// details can only have come from the reply. The name "Show" is what log lines and error messages
// are expected to quote.
SeriesItemPtr makeBareSeries() {
    return std::make_shared<const SeriesItem>(SeriesItem::Fields{
        .id = u"xtream_series_77"_s,
        .seriesId = u"77"_s,
        .name = u"Show"_s,
        .plot = u"Item plot"_s,
        .isXtream = true,
    });
}

// The stream id is a parameter so that a test can leave it out and see the item's own id sent in
// its place.
VodItemPtr makeBareMovie(std::optional<QString> vodStreamId) {
    return std::make_shared<const VodItem>(VodItem::Fields{
        .id = u"xtream_vod_9"_s,
        .vodStreamId = std::move(vodStreamId),
        .name = u"Film"_s,
        .containerExtension = u"mp4"_s,
        .isXtream = true,
    });
}

// The seasons stand as "2" before "1", only season 1 has an entry under "seasons", and episodes 21
// and 12 have no title. The reply thus exercises season order, the default season name and the
// default episode titles at once.
constexpr const char *kSeriesReply =
    R"({"info":{"plot":"Reply plot","rating":7.5,"cover":"/p.jpg","video":{"width":1920,"height":1080}},)"
    R"("seasons":[{"season_number":1,"overview":"First"}],)"
    R"("episodes":{"2":[{"id":"21"}],"1":[{"id":"11","title":"Pilot"},{"id":"12","container_extension":"mkv"}]}})";

// The year, the cast member's role and the lower-case container are not given as such: they have
// to be derived from the date, from "Ann as Lead" and from "MKV".
constexpr const char *kMovieReply =
    R"({"info":{"plot":"Reply plot","releasedate":"2019-05-01","duration_secs":"5400","cast":"Ann as Lead"},)"
    R"("movie_data":{"container_extension":"MKV"}})";

// The body padded with a member of astral characters (two UTF-16 code units each) to exactly `units` units.
QByteArray paddedTo(const char *reply, qsizetype units) {
    // The length is counted on the QString, not on the bytes, because the client's limit applies
    // to the decoded text. An astral character is two units there but four bytes in UTF-8.
    const QString body = QString::fromUtf8(reply);
    const QString head = u"{\"pad\":\""_s;
    // The head already opens the object, so the body's own brace is dropped and the result stays a
    // single object. For the body {"a":1} the head has 8 units and the tail 8; a target of 21
    // leaves 5 to fill, which is two astral characters and one plain letter.
    const QString tail = u"\","_s + body.mid(1);
    qsizetype fill = units - head.size() - tail.size();
    // A negative fill would skip the loop below and return a text longer than asked for, so it is
    // refused here.
    if (fill < 0) throw std::invalid_argument("reply longer than the padding target");
    QString pad;
    for (; fill >= 2; fill -= 2)
        pad += QString::fromUtf16(u"\U0001F3AC");
    // An astral character cannot fill one remaining unit, and half of one would not survive the
    // conversion to UTF-8.
    if (fill == 1) pad += u'x';
    const QString padded = head + pad + tail;
    // The callers test the two lengths on either side of a limit, where a body one unit off would
    // quietly test the same side twice.
    if (padded.size() != units) throw std::logic_error("padding missed its target");
    return padded.toUtf8();
}

// Flattens the details into lines, so that one list comparison covers values, season order and
// episode order, and a failure prints both lists. A missing value shows as "-". Each season's line
// comes before the lines of its episodes.
QStringList describe(const SeriesDetails &details) {
    QStringList lines{details.plot().value_or(u"-"_s), details.rating().value_or(u"-"_s),
                      details.posterUrl().value_or(u"-"_s),
                      details.technicalSpecs() ? details.technicalSpecs()->resolutionBadge().value_or(u"-"_s) : u"-"_s};
    for (const SeriesSeason &season : details.seasons()) {
        lines << season.name() + u'|' + season.overview().value_or(u"-"_s);
        for (const SeriesEpisode &episode : season.episodes())
            lines << episode.id() + u'|' + episode.title() + u'|' + episode.streamUrl();
    }
    return lines;
}

// The movie counterpart: five fixed lines, then one for each cast member. A missing duration shows
// as -1, which keeps it apart from a real length of zero.
QStringList describe(const VodDetails &details) {
    QStringList lines{details.plot().value_or(u"-"_s), details.releaseYear().value_or(u"-"_s),
                      details.releaseDate().value_or(u"-"_s), QString::number(details.durationSeconds().value_or(-1)),
                      details.technicalSpecs() ? details.technicalSpecs()->container().value_or(u"-"_s) : u"-"_s};
    for (const CastMember &member : details.castMembers())
        lines << member.name() + u'|' + member.character().value_or(u"-"_s);
    return lines;
}

// googletest builds a new fixture for each test, so the server's request list, the log and the
// token start fresh there. Cases looped over inside one test share them, and have to clear or
// replace what would carry over.
class XtreamDetailsClientTest : public ::testing::Test {
protected:
    XtreamCredentials credentials() const {
        // The spaces around the user name are part of the test: the expected request and stream
        // addresses hold it trimmed.
        return {api.serverUrl(), u" detailsUser "_s, u"detailsSecret"_s, XtreamStreamFormat::mpegTs};
    }

    SeriesDetails fetchSeries(XtreamCredentials typed) {
        // The client is a local that lives until runTask has returned, so the task never outlasts
        // the client it was started on.
        const XtreamDetailsClient client(logger, settings);
        return runTask(client.fetchSeriesDetails(std::move(typed), makeBareSeries(), token),
                       nimbral::testing::kPatientWait);
    }
    SeriesDetails fetchSeries() { return fetchSeries(credentials()); }

    VodDetails fetchMovie(VodItemPtr movie, XtreamCredentials typed) {
        const XtreamDetailsClient client(logger, settings);
        return runTask(client.fetchVodDetails(std::move(typed), std::move(movie), token),
                       nimbral::testing::kPatientWait);
    }
    VodDetails fetchMovie() { return fetchMovie(makeBareMovie(u"9"_s), credentials()); }

    // Runs the fetch and hands back a copy of the exception, so that the test can look at its
    // title, message or kind. An exception of another type is not caught and fails the test, and a
    // fetch that succeeds ends in the logic_error below. The exception type must be spelled out at
    // the call, since it cannot be deduced.
    template <typename Exception, typename Fetch> Exception failureOf(Fetch fetch) {
        try {
            fetch();
        } catch (const Exception &e) {
            return e;
        }
        throw std::logic_error("the fetch did not fail as expected");
    }

    // Collects the info messages in log order. The tag is checked before the level is looked at,
    // so a warning with a wrong tag fails the test as well.
    QStringList infoLines() const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries()) {
            EXPECT_EQ(entry.tag(), u"XtreamClient"_s);
            if (entry.level() == LogLevel::info) lines << entry.message();
        }
        return lines;
    }

    MockPlayerApi api;
    SafeLogger logger{std::nullopt, false};
    XtreamDetailsSettings settings{.requestTimeout = 5s};
    // Shared, so that a server callback can hold the token too. A test that needs an uncancelled
    // token after cancelling puts a new one here.
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

TEST_F(XtreamDetailsClientTest, FetchesSeriesInfoWithSeasonsAndLogs) {
    api.reply(u"get_series_info"_s, kSeriesReply);

    const SeriesDetails details = fetchSeries();

    ASSERT_EQ(api.server.requests().size(), 1);
    // The whole target is compared, so the order of the query parameters is fixed by this test as
    // well.
    EXPECT_EQ(api.server.requests().front().target,
              "/player_api.php?username=detailsUser&password=detailsSecret&action=get_series_info&series_id=77");
    const QString host = api.serverUrl();
    // Season 1 comes first although the reply lists "2" before "1". An untitled episode is named
    // by its place in its season, so id 12, the second of season 1, is "Episode 2" and id 21 is
    // "Episode 1". An episode without an extension gets "mp4". The bare "/p.jpg" becomes a TMDB
    // address, and 1920 by 1080 gives the badge "1080p FHD".
    EXPECT_EQ(describe(details),
              (QStringList{u"Reply plot"_s, u"7.5"_s, u"https://image.tmdb.org/t/p/w500/p.jpg"_s, u"1080p FHD"_s,
                           u"Season 1|First"_s, u"11|Pilot|"_s + host + u"/series/detailsUser/detailsSecret/11.mp4"_s,
                           u"12|Episode 2|"_s + host + u"/series/detailsUser/detailsSecret/12.mkv"_s, u"Season 2|-"_s,
                           u"21|Episode 1|"_s + host + u"/series/detailsUser/detailsSecret/21.mp4"_s}));
    // The second line counts over all seasons: two episodes in season 1 and one in season 2.
    EXPECT_EQ(infoLines(), (QStringList{u"Fetching seasons & episodes for series \"Show\" (series_id=77)"_s,
                                        u"Loaded 2 season(s) (3 episodes) for \"Show\"."_s}));
}

TEST_F(XtreamDetailsClientTest, FetchesMovieInfoByStreamIdElseItemId) {
    struct Case {
        std::optional<QString> vodStreamId;
        const char *expectedId;
    };
    // Without a stream id the item's id is sent whole, with its "xtream_vod_" prefix.
    const Case cases[] = {{u"9"_s, "9"}, {std::nullopt, "xtream_vod_9"}};
    api.reply(u"get_vod_info"_s, kMovieReply);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expectedId);
        // infoLines reads the entire log, so the second case would otherwise also see the line of
        // the first.
        logger.clear();
        const VodDetails details = fetchMovie(makeBareMovie(c.vodStreamId), credentials());
        EXPECT_EQ(
            api.server.requests().last().target,
            QByteArray("/player_api.php?username=detailsUser&password=detailsSecret&action=get_vod_info&vod_id=") +
                c.expectedId);
        EXPECT_EQ(describe(details),
                  (QStringList{u"Reply plot"_s, u"2019"_s, u"2019-05-01"_s, u"5400"_s, u"mkv"_s, u"Ann|Lead"_s}));
        // A movie fetch that succeeds logs only its start, while a series fetch also logs what was
        // loaded.
        EXPECT_EQ(infoLines(), QStringList{u"Fetching VOD details for movie \"Film\" (vod_id="_s +
                                           QString::fromUtf8(c.expectedId) + u')'});
    }
}

TEST_F(XtreamDetailsClientTest, LongRepliesParseOnAWorkerIntoEqualRecords) {
    // The limit belongs to the short side: 8192 units are still parsed in place, and 8193 are the
    // first length to go to a worker.
    EXPECT_FALSE(XtreamDetailsClient::parsesOnWorker(QString(8192, u'x')));
    EXPECT_TRUE(XtreamDetailsClient::parsesOnWorker(QString(8193, u'x')));

    // Scripted replies are used in order, one for each request. The two bodies differ only in one
    // unit of padding, so the first fetch parses in place and the second on a worker.
    api.script(u"get_series_info"_s,
               {MockPlayerApi::json(paddedTo(kSeriesReply, 8192)), MockPlayerApi::json(paddedTo(kSeriesReply, 8193))});
    const QStringList inline8192 = describe(fetchSeries());
    const QStringList worker8193 = describe(fetchSeries());
    EXPECT_EQ(inline8192, worker8193);
    // Two equal lists could both be wrong, so one value known from the reply is checked as well.
    EXPECT_EQ(inline8192.value(0), u"Reply plot"_s);

    api.script(u"get_vod_info"_s,
               {MockPlayerApi::json(paddedTo(kMovieReply, 8192)), MockPlayerApi::json(paddedTo(kMovieReply, 8193))});
    const QStringList movieInline = describe(fetchMovie());
    EXPECT_EQ(movieInline, describe(fetchMovie()));
    EXPECT_EQ(movieInline.value(1), u"2019"_s);
}

TEST_F(XtreamDetailsClientTest, ParseFailuresAreTheSameOnAWorker) {
    // Blanks inside the brackets keep this a valid list, of 9003 characters, which is past the
    // limit for parsing in place.
    const QByteArray longList = "[" + QByteArray(9000, ' ') + "1]";
    // A string that is never closed, 9009 characters long, so the decoding itself fails on the
    // worker.
    const QByteArray longBroken = "{\"info\":\"" + QByteArray(9000, 'x');
    struct Case {
        QByteArray body;
        const char *seriesTitle;
        const char *movieTitle;
    };
    // Both kinds of failure appear once short and once long. An exception thrown on the worker has
    // to reach the caller with the same type and title as one thrown in place. A list is valid
    // JSON of the wrong shape, hence "Unexpected"; text that does not decode is "Invalid".
    const Case cases[] = {
        {"[]", "Unexpected Series Info Format", "Unexpected Movie Info Format"},
        {longList, "Unexpected Series Info Format", "Unexpected Movie Info Format"},
        {"{\"info\":", "Invalid Series Details Response", "Invalid Movie Details Response"},
        {longBroken, "Invalid Series Details Response", "Invalid Movie Details Response"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.size());
        api.reply(u"get_series_info"_s, c.body);
        api.reply(u"get_vod_info"_s, c.body);
        EXPECT_EQ(failureOf<XtreamException>([&] { fetchSeries(); }).title(), QString::fromUtf8(c.seriesTitle));
        EXPECT_EQ(failureOf<XtreamException>([&] { fetchMovie(); }).title(), QString::fromUtf8(c.movieTitle));
    }
}

TEST_F(XtreamDetailsClientTest, InvalidServerFailsBeforeAnyRequest) {
    // An empty address, one of blanks only and one with a scheme other than http or https are
    // refused alike.
    for (const QString &server : {u""_s, u"   "_s, u"ftp://tv.example"_s}) {
        SCOPED_TRACE(server.toStdString());
        // A fresh copy for each round, changed only in its server address, so nothing but that
        // address can cause the failure.
        XtreamCredentials typed = credentials();
        typed.serverUrl = server;
        const XtreamException series = failureOf<XtreamException>([&] { fetchSeries(typed); });
        EXPECT_EQ(series.title(), u"Invalid Xtream Server URL"_s);
        EXPECT_EQ(series.message(), u"Cannot fetch series episodes without a valid server URL."_s);
        const XtreamException movie = failureOf<XtreamException>([&] { fetchMovie(makeBareMovie(u"9"_s), typed); });
        EXPECT_EQ(movie.title(), u"Invalid Xtream Server URL"_s);
        EXPECT_EQ(movie.message(), u"Cannot fetch movie details without a valid server URL."_s);
    }
    // Checked after all three addresses have gone through both fetches, so neither path may send a
    // request first and validate later.
    EXPECT_TRUE(api.server.requests().isEmpty());
}

TEST_F(XtreamDetailsClientTest, RequestFailuresPassThrough) {
    api.script(u"get_series_info"_s, {MockPlayerApi::json("{}", 404)});
    EXPECT_EQ(failureOf<XtreamException>([&] { fetchSeries(); }).title(),
              u"Xtream API Endpoint Not Found (HTTP 404)"_s);
    // A body of blanks counts as empty, and is reported as such before it could fail as broken
    // JSON.
    api.reply(u"get_vod_info"_s, "   ");
    const XtreamException empty = failureOf<XtreamException>([&] { fetchMovie(); });
    EXPECT_EQ(empty.title(), u"Empty Server Response"_s);
    // The provider's title goes into the sentence between isolates.
    EXPECT_EQ(empty.message(),
              u"The Xtream server returned an empty response during Movie details ("_s + isolated(u"Film"_s) + u")."_s);
    // A server error names the request and the item in its message, where the 404 above is
    // recognised by a title of its own.
    api.script(u"get_series_info"_s, {MockPlayerApi::json("{}", 500)});
    EXPECT_EQ(failureOf<XtreamException>([&] { fetchSeries(); }).message(),
              u"The server returned HTTP 500 while requesting Series episodes ("_s + isolated(u"Show"_s) + u")."_s);
}

// A reply cut short or broken is the client's own failure, passed through: never details read from part
// of a reply.
TEST_F(XtreamDetailsClientTest, CutRepliesAreRequestFailures) {
    const ScriptedResponse series = MockPlayerApi::json(kSeriesReply);
    // The series fetches below take these two in order: the cut body is reported as Other, the
    // broken status line as Malformed.
    api.script(u"get_series_info"_s,
               {testing::cutByLength(series, 4000), testing::withStatusLine(series, "THIS IS NOT HTTP")});
    api.script(u"get_vod_info"_s, {testing::cutBeforeLastChunk(MockPlayerApi::json(kMovieReply))});

    EXPECT_EQ(failureOf<net::HttpTransportException>([&] { fetchSeries(); }).kind(), net::HttpFailureKind::Other);
    EXPECT_EQ(failureOf<net::HttpTransportException>([&] { fetchMovie(); }).kind(), net::HttpFailureKind::Other);
    EXPECT_EQ(failureOf<net::HttpTransportException>([&] { fetchSeries(); }).kind(), net::HttpFailureKind::Malformed);
    // Three fetches, three requests: a cut or broken reply is not asked for again.
    EXPECT_EQ(api.server.requests().size(), 3);
}

// A stranger's lists and texts are kept within the outside-data bounds where the reply is read, on whichever
// thread the parse runs; the log says once per read what went, from the UI thread (the logger checks it).
TEST_F(XtreamDetailsClientTest, RepliesKeepBoundedListsAndTextsAndTheLogSaysWhatWentOnce) {
    // The first member's photo address is over 9000 characters long. The address has to go while
    // the member stays, in first place.
    QByteArray members = R"({"name":"Lead","profile_path":"https://img.example/)" + QByteArray(9000, 'a') + R"(.jpg"})";
    // With the lead this makes 2001 members, the total the log line has to name.
    for (int n = 0; n < 2000; ++n)
        members += R"(,{"name":"Actor )" + QByteArray::number(n) + R"("})";
    QByteArray genres;
    for (int n = 0; n < 30; ++n)
        genres += (n > 0 ? "," : "") + QByteArray("Genre ") + QByteArray::number(n);
    // An unknown codec's badge and an unknown layout's show the provider's names as written.
    const QByteArray name(100'000, 'c');
    // Both replies carry this same info text, so movie and series details are held to the same
    // bounds by the same checks.
    const QByteArray info = R"("plot":")" + QByteArray(5000, 'p') + R"(","genre":")" + genres +
                            R"(","credits":{"cast":[)" + members + R"(]},"video":{"codec_name":")" + name +
                            R"("},"audio":{"codec_name":")" + name + R"(","channel_layout":")" + name + R"("})";
    QByteArray seasons;
    // 250 seasons of one episode each, more than are kept. Only the series reply has them, so only
    // its warning may mention seasons.
    for (int n = 1; n <= 250; ++n)
        seasons += (n > 1 ? "," : "") + QByteArray("\"") + QByteArray::number(n) + R"(":[{"id":")" +
                   QByteArray::number(n) + R"("}])";
    api.reply(u"get_vod_info"_s, "{\"info\":{" + info + "}}");
    api.reply(u"get_series_info"_s, "{\"info\":{" + info + R"(},"episodes":{)" + seasons + "}}");

    const VodDetails movie = fetchMovie();
    const SeriesDetails series = fetchSeries();
    // The loop goes over pointers, so it reads the lists inside the two records without copying
    // them.
    for (const CastMemberList *cast : {&movie.castMembers(), &series.castMembers()}) {
        ASSERT_EQ(cast->size(), text::kKeptCastMembers);
        EXPECT_EQ(cast->front().name(), u"Lead"_s);
        EXPECT_EQ(cast->front().photoUrl(), std::nullopt) << "an overlong address is none";
        // The lead takes the first place and the actors count from 0, so the last one kept is
        // numbered two below the size: with 500 kept it is "Actor 498".
        EXPECT_EQ(cast->back().name(), u"Actor "_s + QString::number(text::kKeptCastMembers - 2));
    }
    for (const std::optional<QString> *plot : {&movie.plot(), &series.plot()}) {
        ASSERT_TRUE(plot->has_value());
        // The mark of a cut comes on top of the limit: the text keeps the full number of
        // characters and then gains one ellipsis.
        EXPECT_EQ(**plot, QString(text::kShownParagraphLimit, u'p') + QChar(0x2026));
    }
    EXPECT_EQ(movie.genreList().size(), text::kKeptGenres);
    EXPECT_EQ(series.genreList().last(), u"Genre "_s + QString::number(text::kKeptGenres - 1));
    EXPECT_EQ(series.seasons().size(), text::kKeptSeasons);
    // The expected text comes from the same bounding function, so the check follows the limit if
    // that changes.
    const QString cutName = text::boundForDisplay(QString::fromLatin1(name), text::kShownNameLimit);
    for (const std::optional<MediaTechnicalSpecs> *specs : {&movie.technicalSpecs(), &series.technicalSpecs()}) {
        ASSERT_TRUE(specs->has_value());
        // Codec names are shown in upper case and the layout as written, so the audio badge holds
        // the same cut name twice, in two forms.
        testing::expectKept({
            {"a video codec", (*specs)->videoCodecBadge().value_or(QString()), cutName.toUpper()},
            {"an audio codec and layout", (*specs)->audioBadge().value_or(QString()),
             cutName.toUpper() + u' ' + cutName},
        });
    }

    const QString cast = u"kept 500 of 2001 cast members; "_s;
    // The four texts are the plot, the video codec, the audio codec and the channel layout. The
    // one address is the lead's photo.
    const QString rest =
        u"kept 12 of 30 genres; cut 4 text(s) to their length bound; dropped 1 overlong address(es)."_s;
    QStringList warnings;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.level() == LogLevel::warning) warnings << entry.message();
    // One warning for each reply, with its parts joined in a fixed order. The movie comes first
    // because it was fetched first.
    EXPECT_EQ(warnings, (QStringList{u"Movie details (Film): "_s + cast + rest,
                                     u"Series details (Show): "_s + cast + u"kept 200 of 250 seasons; "_s + rest}));
}

// The seasons and episodes of a series are cut where the reply is read, so the episode rows show them as they
// are; an episode whose id or extension no stream address can hold is left out, never cut into another
// episode's address.
TEST_F(XtreamDetailsClientTest, ASeriesReplyKeepsBoundedSeasonsAndEpisodesAndTheLogSaysWhatWentOnce) {
    const QByteArray megabyte(1024 * 1024, 'N');
    const QByteArray longAddress = "https://img.example/" + QByteArray(9000, 'a') + ".jpg";
    // Season 1 has an overlong overview and cover, and season 0 an overlong name.
    const QByteArray seasons = R"([{"season_number":1,"overview":")" + megabyte + R"(","cover":")" + longAddress +
                               R"("},{"season_number":0,"name":")" + megabyte + R"("}])";
    // All the free texts of this episode are too long, and so is its first image address, but
    // "thumb" holds a usable one. The episode itself has to be kept.
    const QByteArray hostile = R"({"id":"11","title":")" + megabyte + R"(","info":{"plot":")" + QByteArray(5000, 'p') +
                               R"(","duration":")" + megabyte + R"(","movie_image":")" + longAddress +
                               R"(","thumb":"https://img.example/11.jpg","video":{"codec_name":")" + megabyte +
                               R"("}}})";
    // Two episodes that must go, one for its id and one for its extension, are followed by a plain
    // one, which shows that reading goes on after a refusal.
    const QByteArray refused = R"({"id":")" + QByteArray(9000, '7') + R"(","title":"Long id"},)" +
                               R"({"id":"13","title":"Long extension","container_extension":")" +
                               QByteArray(9000, 'x') + R"("},{"id":"12","title":"Kept"})";
    api.reply(u"get_series_info"_s, R"({"seasons":)" + seasons + R"(,"episodes":{"1":[)" + hostile + "," + refused +
                                        R"(],"0":[{"id":"1"}]}})");

    const SeriesDetails details = fetchSeries();

    // The specials, season 0, are expected after season 1.
    ASSERT_EQ(details.seasons().size(), 2u);
    const SeriesSeason &first = details.seasons()[0];
    // Four episodes were sent for this season: the first and the last stay, and the two between
    // them are left out.
    ASSERT_EQ(first.episodes().size(), 2u);
    const SeriesEpisode &episode = first.episodes()[0];
    const QString cut = text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownNameLimit);
    testing::expectKept({
        {"an episode title", episode.title(), cut},
        {"an episode plot", episode.plot().value_or(QString()), QString(text::kShownParagraphLimit, u'p') + u'\u2026'},
        {"an episode duration", episode.durationLabel().value_or(QString()), cut},
        {"an episode image past its bound gives way to the next", episode.posterUrl().value_or(u"none"_s),
         u"https://img.example/11.jpg"_s},
        {"the episode after those left out", first.episodes()[1].title(), u"Kept"_s},
        {"a season overview", first.overview().value_or(QString()),
         text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownParagraphLimit)},
        {"a season cover past its bound", first.coverUrl().value_or(u"none"_s), u"none"_s},
        {"the name of the specials", details.seasons()[1].name(), cut},
        {"an episode's codec",
         episode.technicalSpecs() ? episode.technicalSpecs()->videoCodecBadge().value_or(QString()) : QString(),
         cut.toUpper()},
    });

    QStringList warnings;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.level() == LogLevel::warning) warnings << entry.message();
    // The six texts are the season overview, the specials' name and the episode's title, plot,
    // duration and codec. The four addresses are the season cover and the episode image, plus the
    // id and the extension that cost two episodes their place.
    EXPECT_EQ(warnings, QStringList{u"Series details (Show): cut 6 text(s) to their length bound; dropped 4 "
                                    u"overlong address(es)."_s});
}

TEST_F(XtreamDetailsClientTest, CanceledTokenStopsTheFetch) {
    // Cancelled before the fetch starts, so no request may reach the server at all.
    token->cancel();
    // The returned exception is not needed here: failureOf itself throws if the fetch succeeds.
    failureOf<OperationCanceledException>([&] { fetchSeries(); });
    failureOf<OperationCanceledException>([&] { fetchMovie(); });
    EXPECT_TRUE(api.server.requests().isEmpty());

    // A cancellation while the server is silent closes the request at once.
    token = std::make_shared<OperationToken>(2);
    api.script(u"get_series_info"_s, {MockPlayerApi::silent()});
    // The callback keeps its own pointer to the token and cancels once the server has the request.
    // The server never answers, so the fetch can end only by the cancellation or by its timeout,
    // which would not be an OperationCanceledException.
    api.server.onRequest = [token = token](const testing::RecordedRequest &) { token->cancel(); };
    failureOf<OperationCanceledException>([&] { fetchSeries(); });
    EXPECT_EQ(api.server.requests().size(), 1);
}

// A movie reply of a million members whose end is broken: read to its end it fails as broken, so only a parse that
// stopped when the token was cancelled fails as cancelled. The parse has a thread of its own: the shared workers,
// here as few as on a machine of one core, stay free for other work meanwhile.
TEST_F(XtreamDetailsClientTest, LeavingAReadStopsItsParseOnItsOwnThreadWhileTheSharedWorkersStayFree) {
    QByteArray body = R"({"movie_data":{},"info":{)";
    for (int i = 0; i < 1'000'000; ++i)
        body += "\"member" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    // The last member has no value and neither object is closed.
    body += R"("end":)";
    api.reply(u"get_vod_info"_s, body);
    // Cuts the global pool to one thread for this test. The old limit is read by the member
    // initializer before the constructor body changes it, and the destructor puts it back even
    // when an ASSERT leaves the test early.
    struct OneSharedWorker {
        QThreadPool *pool = QThreadPool::globalInstance();
        int was = pool->maxThreadCount();
        OneSharedWorker() { pool->setMaxThreadCount(1); }
        ~OneSharedWorker() { pool->setMaxThreadCount(was); }
    } oneSharedWorker;
    const QThreadPool &parses = XtreamDetailsClient::parseThread();
    const XtreamDetailsClient client(logger, settings);

    // A QCoro task starts when it is called, so the request is already on its way while the test
    // waits below.
    QCoro::Task<VodDetails> fetching = client.fetchVodDetails(credentials(), makeBareMovie(u"9"_s), token);
    // The cancellation must hit a running parse. If it came sooner it would stop the request
    // instead, and the test would say nothing about the parser.
    ASSERT_TRUE(testing::spinUntil([&parses] { return parses.activeThreadCount() > 0; }));
    // With a single shared thread this small job could not finish during the parse if the parse
    // had taken that thread.
    QCoro::Task<int> other = async::onWorker([] { return 7; });
    EXPECT_EQ(runTask(std::move(other)), 7);
    token->cancel();
    // The task can only be moved, so the lambda captures it by reference and gives it up to
    // runTask.
    failureOf<OperationCanceledException>([&fetching] { runTask(std::move(fetching)); });
    // The exception shows only that the waiting fetch gave up. The thread going idle shows that
    // the parse behind it has ended too.
    EXPECT_TRUE(testing::spinUntil([&parses] { return parses.activeThreadCount() == 0; }));
}

} // namespace
} // namespace nimbral
