/*
 * Feeds small hand-written category and item replies to the library builder and checks the
 * documents that come out. Most tests start from common inputs, fill in just the replies they
 * need, run the full synchronous build and compare items, category counts, errors and labels. The
 * later tests call single steps directly, such as category ordering, artwork addresses, backdrops
 * and stream id recovery, with tables of edge cases. No test depends on another, since each makes
 * its own inputs.
 */
#include <gtest/gtest.h>

#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "infrastructure/xtream/xtream_library_builder.h"
#include "support/qstring_print.h"

#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace nimbral {
namespace {

using json::Json;

// Fills in only the status text and the format list, so a test that varies the formats changes
// nothing else about the account.
XtreamAccountInfo accountAllowing(QStringList formats) {
    return XtreamAccountInfo(u"Active"_s, std::nullopt, false, std::nullopt, std::nullopt, false, std::move(formats),
                             std::nullopt);
}

// Leaves all reply bodies empty, which the builder accepts as sections without items. The server
// address ends in a slash on purpose: the expected stream addresses have a single slash before
// live or movie, so the two must be joined without doubling it.
XtreamLibraryInputs baseInputs() {
    XtreamLibraryInputs inputs;
    inputs.accountInfo = accountAllowing({});
    inputs.serverUrl = u"http://tv.example:8080/"_s;
    inputs.username = u"user"_s;
    inputs.password = u"pass"_s;
    inputs.hostSummary = u"http://tv.example:8080"_s;
    return inputs;
}

// Writes each category as id=count in list order, so one comparison checks ids, counts and
// ordering together, as in "News=2".
QStringList categoryIds(const PlaylistCategoryList &categories) {
    QStringList ids;
    for (const auto &category : categories)
        ids << category->id() + u'=' + QString::number(category->itemCount());
    return ids;
}

TEST(XtreamLibraryBuilderTest, BuildsLiveChannelsWithIdsNumbersFallbacksAndCategories) {
    XtreamLibraryInputs inputs = baseInputs();
    inputs.liveCategoriesBody = R"([{"category_id":"7","category_name":"News"},
                                   {"category_id":"8","category_name":"Empty"}])";
    // Five entries survive. The number, the text, the list and the blank id are malformed, and the
    // text "101" repeats the numeric 101. A null stream_id falls back to id, and a missing name to
    // title. An empty name counts as present, so channel 105 gets a made-up name and its title is
    // ignored.
    inputs.liveStreamsBody = R"([
        {"stream_id":101,"name":"One","category_id":"7","stream_icon":"//cdn.example/1.png","epg_channel_id":"one.de"},
        {"id":"102","name":"Two","category_id":99,"epg_channel_id":"  "},
        {"stream_id":null,"id":"103","title":"Three"},
        5, "text", [1], {"stream_id":"  ","name":"Blank id"},
        {"stream_id":"101","name":"Repeat"},
        {"stream_id":"104","category_id":"7"},
        {"stream_id":"105","name":"","title":"Unused"}
    ])";
    // Repeats are looked for within a section, so this movie is kept and does not raise the
    // duplicate count.
    inputs.vodStreamsBody = R"([{"stream_id":"101","name":"Same id as a channel"}])";

    const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);

    struct Expected {
        QString id;
        int64_t number;
        QString name;
        QString group;
        std::optional<QString> logo;
        std::optional<QString> tvgId;
    };
    // Numbers count the kept channels, not the positions in the reply: 104 is the ninth entry but
    // gets number 4, which its fallback name also uses. An id without a matching category gives
    // "Category 99", while a missing id gives "Live TV".
    const Expected expected[] = {
        {"xtream_live_101", 1, "One", "News", "https://cdn.example/1.png", "one.de"},
        {"xtream_live_102", 2, "Two", "Category 99", std::nullopt, std::nullopt},
        {"xtream_live_103", 3, "Three", "Live TV", std::nullopt, std::nullopt},
        {"xtream_live_104", 4, "Live Channel 4", "News", std::nullopt, std::nullopt},
        {"xtream_live_105", 5, "Live Channel 5", "Live TV", std::nullopt, std::nullopt},
    };
    const ChannelList &channels = document->channels();
    ASSERT_EQ(channels.size(), std::size(expected));
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(expected[i].id.toStdString());
        const Channel &channel = *channels[i];
        EXPECT_EQ(channel.id(), expected[i].id);
        EXPECT_EQ(channel.number(), expected[i].number);
        EXPECT_EQ(channel.name(), expected[i].name);
        EXPECT_EQ(channel.tvgName(), expected[i].name);
        EXPECT_EQ(channel.group(), expected[i].group);
        EXPECT_EQ(channel.logoUrl(), expected[i].logo);
        EXPECT_EQ(channel.tvgId(), expected[i].tvgId);
        // The prefix xtream_live_ has 12 characters, so mid(12) leaves the provider's own id:
        // xtream_live_101 gives 101.
        EXPECT_EQ(channel.streamUrl(), u"http://tv.example:8080/live/user/pass/"_s + expected[i].id.mid(12) + u".ts"_s);
    }
    EXPECT_EQ(document->malformedLineCount(), 4);
    EXPECT_EQ(document->duplicateRemovedCount(), 1);
    EXPECT_EQ(document->movies().size(), 1u);
    // The server's "Empty" category has no channels and is dropped. Groups the server did not name
    // follow in order of first use, after the two built-in entries.
    EXPECT_EQ(categoryIds(document->channelCategories()),
              QStringList({"__all__=5", "__favorites__=0", "News=2", "Category 99=1", "Live TV=2"}));
    EXPECT_EQ(document->channelCategories()[0]->name(), "All");
    EXPECT_EQ(document->channelCategories()[1]->name(), "Favorites");
    EXPECT_TRUE(document->channelCategories()[1]->isVirtual());
    EXPECT_FALSE(document->channelCategories()[2]->isVirtual());
    // The lookup gives a pointer to the stored list, null when the group is absent, so it has to
    // be checked before it is followed.
    const ChannelListPtr *news = document->channelsByCategory().find(u"News"_s);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ((*news)->at(1)->id(), "xtream_live_104");
    // The map holds the three real groups but not the two built-in entries shown in the category
    // list.
    EXPECT_EQ(document->channelsByCategory().size(), 3u);
    EXPECT_EQ(document->unclassifiedLiveCount(), 0);
    EXPECT_TRUE(document->sectionErrors().empty());
}

TEST(XtreamLibraryBuilderTest, BuildsMoviesWithContainersArtworkRatingsAndYears) {
    XtreamLibraryInputs inputs = baseInputs();
    inputs.vodCategoriesBody = R"([{"category_id":"3","category_name":"Drama"}])";
    // Covers the fallbacks for each field. The container is lower-cased, taken from after the
    // slash in video/mp4, or set to mp4 when empty. A null stream_icon leads to cover, and N/A
    // gives no poster. A rating of "0" or an empty one becomes none, while the number 7.5 becomes
    // text.
    inputs.vodStreamsBody = R"([
        {"stream_id":1,"name":"Alpha","category_id":"3","container_extension":"MKV","stream_icon":"/poster.jpg",
         "backdrop_path":["http://img.example/b1.jpg","https://img.example/b2.jpg"],"rating":"0","year":"1999"},
        {"stream_id":2,"container_extension":"video/mp4","stream_icon":null,"cover":"https://img.example/c.png",
         "backdrop":"https://img.example/c.png","rating":7.5,"releaseDate":"2001-02-03"},
        {"stream_id":3,"container_extension":"","stream_icon":"N/A","rating":"","release_date":"2002"}
    ])";

    const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);

    struct Expected {
        QString name;
        QString category;
        QString url;
        std::optional<QString> poster;
        std::optional<QString> backdrop;
        std::optional<QString> rating;
        std::optional<QString> year;
    };
    // Alpha's backdrop is b2 although b1 comes first, because https addresses are preferred. The
    // second movie has no backdrop, since its only candidate is the poster itself. Release dates
    // are kept whole, so the year field can hold "2001-02-03".
    const Expected expected[] = {
        {"Alpha", "Drama", "http://tv.example:8080/movie/user/pass/1.mkv", "https://image.tmdb.org/t/p/w500/poster.jpg",
         "https://img.example/b2.jpg", std::nullopt, "1999"},
        {"Movie 2", "Movies", "http://tv.example:8080/movie/user/pass/2.mp4", "https://img.example/c.png", std::nullopt,
         "7.5", "2001-02-03"},
        {"Movie 3", "Movies", "http://tv.example:8080/movie/user/pass/3.mp4", std::nullopt, std::nullopt, std::nullopt,
         "2002"},
    };
    const VodItemList &movies = document->movies();
    ASSERT_EQ(movies.size(), std::size(expected));
    for (std::size_t i = 0; i < movies.size(); ++i) {
        SCOPED_TRACE(i);
        const VodItem &movie = *movies[i];
        // The ids in the reply run from 1 to 3 in order, so the loop index gives the id, the
        // stream id and the number alike.
        EXPECT_EQ(movie.id(), u"xtream_vod_"_s + QString::number(i + 1));
        EXPECT_EQ(movie.vodStreamId(), QString::number(i + 1));
        EXPECT_EQ(movie.number(), static_cast<int64_t>(i + 1));
        EXPECT_EQ(movie.name(), expected[i].name);
        EXPECT_EQ(movie.category(), expected[i].category);
        EXPECT_EQ(movie.streamUrl(), expected[i].url);
        // The text after the last dot of the address is the extension, which ties the stored field
        // to the address actually built.
        EXPECT_EQ(movie.containerExtension(), expected[i].url.section(u'.', -1));
        EXPECT_EQ(movie.posterUrl(), expected[i].poster);
        EXPECT_EQ(movie.backdropUrl(), expected[i].backdrop);
        EXPECT_EQ(movie.rating(), expected[i].rating);
        EXPECT_EQ(movie.releaseYear(), expected[i].year);
        EXPECT_TRUE(movie.isXtream());
    }
    EXPECT_EQ(categoryIds(document->movieCategories()), QStringList({"__all__=3", "Drama=1", "Movies=2"}));
}

TEST(XtreamLibraryBuilderTest, BuildsSeriesWithCoverFirstArtworkAndOptionalTexts) {
    XtreamLibraryInputs inputs = baseInputs();
    // The categories arrive as an object instead of a list; its values are read as entries and the
    // key "x" plays no part.
    inputs.seriesCategoriesBody = R"({"x":{"category_id":"5","category_name":"Crime"}})";
    // The first entry has both images and must take cover, unlike movies, where stream_icon was
    // used first. The second has only stream_icon, an id in place of series_id, and blank texts
    // that must become none instead of empty strings.
    inputs.seriesBody = R"([
        {"series_id":"s1","name":"Show","category_id":"5","cover":"https://img.example/cover.jpg",
         "stream_icon":"https://img.example/icon.jpg","plot":"  A plot ","genre":"Crime","releaseDate":"2020",
         "rating":"8.1","backdrop_path":"https://img.example/cover.jpg"},
        {"id":9,"stream_icon":"https://img.example/icon.jpg","plot":"","genre":" ","release_date":"2019-01-01",
         "rating":"0"}
    ])";

    const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);

    const SeriesItemList &series = document->series();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0]->id(), "xtream_series_s1");
    EXPECT_EQ(series[0]->seriesId(), "s1");
    EXPECT_EQ(series[0]->category(), "Crime");
    EXPECT_EQ(series[0]->posterUrl(), u"https://img.example/cover.jpg"_s);
    EXPECT_EQ(series[0]->backdropUrl(), std::nullopt); // the poster's own artwork is no backdrop
    EXPECT_EQ(series[0]->plot(), u"A plot"_s);
    EXPECT_EQ(series[0]->genre(), u"Crime"_s);
    EXPECT_EQ(series[0]->releaseDate(), u"2020"_s);
    EXPECT_EQ(series[0]->rating(), u"8.1"_s);
    EXPECT_TRUE(series[0]->isXtream());

    EXPECT_EQ(series[1]->id(), "xtream_series_9");
    // With no name in the reply, the name is built from the position in the section, not from the
    // provider's id 9.
    EXPECT_EQ(series[1]->name(), "Series 2");
    EXPECT_EQ(series[1]->category(), "Series");
    EXPECT_EQ(series[1]->posterUrl(), u"https://img.example/icon.jpg"_s);
    EXPECT_EQ(series[1]->plot(), std::nullopt);
    EXPECT_EQ(series[1]->genre(), std::nullopt);
    EXPECT_EQ(series[1]->releaseDate(), u"2019-01-01"_s);
    EXPECT_EQ(series[1]->rating(), std::nullopt);
    // Series lists have no favorites entry, unlike channel lists.
    EXPECT_EQ(categoryIds(document->seriesCategories()), QStringList({"__all__=2", "Crime=1", "Series=1"}));
}

TEST(XtreamLibraryBuilderTest, ChoosesTheLiveExtensionFromTheAllowedFormats) {
    struct Case {
        const char *name;
        std::optional<QStringList> allowed; // none: no account information
        XtreamStreamFormat preferred;
        const char *extension;
    };
    // The preferred format wins when it is listed, or when the list or the account is absent. If
    // just the other of ts and m3u8 is listed, that one is taken: an hls preference with rtmp and
    // ts gives ts. With neither listed, the hls preference still gives m3u8.
    const Case cases[] = {
        {"no formats listed", QStringList{}, XtreamStreamFormat::hls, "m3u8"},
        {"preferred allowed", QStringList{"ts", "m3u8"}, XtreamStreamFormat::hls, "m3u8"},
        {"only m3u8 allowed", QStringList{"m3u8"}, XtreamStreamFormat::mpegTs, "m3u8"},
        {"only ts allowed", QStringList{"rtmp", "ts"}, XtreamStreamFormat::hls, "ts"},
        {"neither allowed", QStringList{"rtmp"}, XtreamStreamFormat::hls, "m3u8"},
        {"no account information", std::nullopt, XtreamStreamFormat::hls, "m3u8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XtreamLibraryInputs inputs = baseInputs();
        // No value here removes the account altogether, which is a different case from an account
        // with an empty format list.
        inputs.accountInfo = c.allowed ? std::optional(accountAllowing(*c.allowed)) : std::nullopt;
        inputs.preferredFormat = c.preferred;
        inputs.liveStreamsBody = R"([{"stream_id":1}])";
        const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);
        // Including the stream id and the dot in the expected ending makes the whole extension
        // count, not just its last letters.
        EXPECT_TRUE(document->channels().front()->streamUrl().endsWith(u"/1."_s + QString::fromUtf8(c.extension)));
        EXPECT_EQ(document->xtreamAccountInfo(), inputs.accountInfo);
    }
}

TEST(XtreamLibraryBuilderTest, PercentEncodesCredentialsInStreamAddresses) {
    XtreamLibraryInputs inputs = baseInputs();
    // This address has a path and no final slash; the path must be kept and a slash added after
    // it.
    inputs.serverUrl = u"https://tv.example/path"_s;
    inputs.username = u"jo hn"_s;
    // The slash must become %2F, or it would split the password into two path segments. The é is
    // encoded as its two UTF-8 bytes, %C3%A9, while the marks -_.!~*'() stay as they are.
    inputs.password = u"a@b/c-9_.!~*'()\u00e9"_s;
    inputs.liveStreamsBody = R"([{"stream_id":1}])";
    inputs.vodStreamsBody = R"([{"stream_id":2,"container_extension":"avi"}])";
    const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);
    EXPECT_EQ(document->channels().front()->streamUrl(),
              "https://tv.example/path/live/jo%20hn/a%40b%2Fc-9_.!~*'()%C3%A9/1.ts");
    EXPECT_EQ(document->movies().front()->streamUrl(),
              "https://tv.example/path/movie/jo%20hn/a%40b%2Fc-9_.!~*'()%C3%A9/2.avi");
}

TEST(XtreamLibraryBuilderTest, FlagsSectionsWithCategoriesButNoItems) {
    XtreamLibraryInputs inputs = baseInputs();
    QString twelve = u"["_s;
    // Builds twelve categories, C1 to C12, with a comma before each but the first. A single arg
    // call replaces both %1 places in an entry.
    for (int i = 1; i <= 12; ++i)
        twelve += (i > 1 ? u","_s : QString()) + u"{\"category_id\":\"%1\",\"category_name\":\"C%1\"}"_s.arg(i);
    twelve += u']';
    inputs.liveCategoriesBody = twelve;
    // The one entry has no id, so it counts as malformed and the section still ends up with 0
    // channels.
    inputs.liveStreamsBody = R"([{"name":"no id"}])";
    inputs.vodCategoriesBody = twelve;
    inputs.seriesCategoriesBody = twelve;
    // Series already has an error before the build, and its twelve categories are empty as well.
    // The earlier error must stay and not be replaced by the message about missing items.
    inputs.sectionErrors.insertOrAssign(ContentSection::series, u"Request timed out waiting for server response."_s);

    const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);

    // Entries keep the order in which they were added: the series error was there before the
    // build, then live and movies follow. The warnings repeat this order with a section label in
    // front.
    const std::vector<std::pair<ContentSection, QString>> errors{
        {ContentSection::series, "Request timed out waiting for server response."},
        {ContentSection::liveTv, "The server reported 12 Live TV categories but returned 0 channels."},
        {ContentSection::movies, "The server reported 12 movie categories but returned 0 movies."},
    };
    EXPECT_EQ(document->sectionErrors().entries(), errors);
    EXPECT_EQ(document->warnings(),
              QStringList({"Series: Request timed out waiting for server response.",
                           "Live TV: The server reported 12 Live TV categories but returned 0 channels.",
                           "Movies: The server reported 12 movie categories but returned 0 movies."}));
    // All twelve categories lack channels, so only the built-in entries remain.
    EXPECT_EQ(categoryIds(document->channelCategories()), QStringList({"__all__=0", "__favorites__=0"}));
    EXPECT_EQ(document->malformedLineCount(), 1);
}

TEST(XtreamLibraryBuilderTest, NamesTimesAndLabelsTheDocument) {
    XtreamLibraryInputs inputs = baseInputs();
    const auto start = std::chrono::steady_clock::time_point() + 1h;
    // Each reading is 37 ms after the one before, so a duration of 37 means the builder took the
    // difference of two neighbouring readings. One more reading in between would give 74.
    inputs.monotonicNow = [start, readings = 0]() mutable { return start + 37ms * readings++; };
    const Instant loadedAt = Instant::fromUtcFields(2026, 3, 9, 12, 30);
    inputs.clock = std::make_shared<FakeClock>(loadedAt);
    struct Case {
        QString title;
        QString expected;
    };
    // Titles are trimmed. The ideographic space U+3000 counts as white space too, so the second
    // title is blank and the name is made from the host summary.
    const Case cases[] = {{"  My TV  ", "My TV"}, {" \u3000", "Xtream (http://tv.example:8080)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        inputs.title = c.title;
        const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs);
        EXPECT_EQ(document->title(), c.expected);
        EXPECT_EQ(document->sourceType(), PlaylistSourceType::xtreamCodes);
        EXPECT_EQ(document->sanitizedSourceLabel(), "http://tv.example:8080");
        EXPECT_EQ(document->parseDurationMs(), 37);
        // The load time comes from the injected clock and is stored as local time, so the expected
        // value is converted in the same way.
        EXPECT_EQ(document->loadedAt(), loadedAt.toLocal());
        EXPECT_EQ(document->detectedXmltvUrl(), std::nullopt);
    }
}

TEST(XtreamLibraryBuilderTest, OrdersCategoriesServerFirstThenByFirstUse) {
    // Films is counted before Kids here, so the expected result can put Kids first only by
    // following the server's list.
    const OrderedMap<QString, int64_t> counts{{"Category 9", 1}, {"Films", 2}, {"Live TV", 1}, {"Kids", 3}};
    // Kids is listed twice but must appear once, and Empty has no count and is left out. Category
    // 9 and Live TV are unknown to the server, so they come last in counting order. The total 7 is
    // passed in and equals 1 + 2 + 1 + 3.
    const QStringList server{"Kids", "Empty", "Films", "Kids"};
    EXPECT_EQ(categoryIds(*XtreamLibraryBuilder::_buildOrderedCategoryList(counts, false, server, 7)),
              QStringList({"__all__=7", "Kids=3", "Films=2", "Category 9=1", "Live TV=1"}));
}

TEST(XtreamLogoTest, NormalisesArtworkAddresses) {
    struct Case {
        std::optional<QString> raw;
        const char *size;
        std::optional<QString> expected;
    };
    // Placeholder words mean no image, whatever their case. An address starting with two slashes
    // gets https, while one slash and an image name is taken as a TMDB path in the requested size.
    // A .gif is refused as such a path but accepted in a full http address. Other schemes, bare
    // host names and an address without a host give none.
    const Case cases[] = {
        {std::nullopt, "w500", std::nullopt},
        {"   ", "w500", std::nullopt},
        {" NULL ", "w500", std::nullopt},
        {"none", "w500", std::nullopt},
        {"N/A", "w500", std::nullopt},
        {"0", "w500", std::nullopt},
        {"False", "w500", std::nullopt},
        {" //cdn.example/a.png ", "w500", "https://cdn.example/a.png"},
        {"/Poster.JPG", "w500", "https://image.tmdb.org/t/p/w500/Poster.JPG"},
        {"/b.webp", "w1280", "https://image.tmdb.org/t/p/w1280/b.webp"},
        {"/a.jpeg", "w300", "https://image.tmdb.org/t/p/w300/a.jpeg"},
        {"/anim.gif", "w500", std::nullopt},
        {"http://img.example/x.gif", "w500", "http://img.example/x.gif"},
        {"HTTPS://img.example/x", "w500", "HTTPS://img.example/x"},
        {"ftp://img.example/x.jpg", "w500", std::nullopt},
        {"data:image/png;base64,AAAA", "w500", std::nullopt},
        {"img.example/x.jpg", "w500", std::nullopt},
        {"http:///x.jpg", "w500", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.value_or(u"<none>"_s).toStdString());
        EXPECT_EQ(XtreamLibraryBuilder::_normalizeLogo(c.raw, QString::fromUtf8(c.size)), c.expected);
    }
}

TEST(XtreamBackdropTest, CollectsBackdropsFromEveryShape) {
    struct Case {
        const char *name;
        std::optional<QByteArray> raw; // JSON; none means no value
        std::optional<QString> poster;
        QStringList expected;
    };
    // Addresses with https come before http ones in either input order, and repeats appear once. A
    // text holding a JSON list is read as that list, but bracketed text that does not parse gives
    // nothing. The poster is left out even in another size: /p.jpg becomes the w1280 address,
    // which differs from the w500 poster only by its size part.
    const Case cases[] = {
        {"no value", std::nullopt, std::nullopt, {}},
        {"null", "null", std::nullopt, {}},
        {"plain and secure in one text",
         R"("http://a.example/1.jpg, https://b.example/2.jpg")",
         std::nullopt,
         {"https://b.example/2.jpg", "http://a.example/1.jpg"}},
        {"secure and plain in one text",
         R"("https://b.example/2.jpg,http://a.example/1.jpg")",
         std::nullopt,
         {"https://b.example/2.jpg", "http://a.example/1.jpg"}},
        {"JSON list in a text", R"("[\"/bd.jpg\"]")", std::nullopt, {"https://image.tmdb.org/t/p/w1280/bd.jpg"}},
        {"bracketed text that is no JSON", R"("[not json]")", std::nullopt, {}},
        {"list with nulls and repeats",
         R"(["https://c.example/1.jpg",null,"https://c.example/1.jpg",5])",
         std::nullopt,
         {"https://c.example/1.jpg"}},
        {"the poster itself", R"("https://img.example/p.jpg")", "https://img.example/p.jpg", {}},
        {"the poster in another size", R"("/p.jpg")", "https://image.tmdb.org/t/p/w500/p.jpg", {}},
        {"number", "42", std::nullopt, {}},
        {"object", R"({"url":"https://x.example/a.jpg"})", std::nullopt, {}},
        {"comma without address", R"("a.jpg,b.jpg")", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The parsed value is held in a local so that the pointer passed below stays valid during
        // the call. No raw text becomes a null pointer, which is tested apart from a JSON null.
        const std::optional<Json> raw = c.raw ? std::optional(Json::parse(c.raw->toStdString())) : std::nullopt;
        EXPECT_EQ(XtreamLibraryBuilder::_extractBackdropUrls(raw ? &*raw : nullptr, c.poster), c.expected);
    }
}

TEST(XtreamStreamIdTest, RecoversTheProviderStreamIdOfALiveChannel) {
    struct Case {
        const char *id;
        const char *url;
        std::optional<QString> expected;
    };
    // The text after the xtream_live_ prefix wins and is trimmed, so 123 is taken although the
    // address says 999. If it is empty, or the id has another prefix, the last path segment is
    // used without its extension and query: 456.m3u8?token=1 gives 456. Segments such as abc.ts,
    // .ts and 1.2.ts give none.
    const Case cases[] = {
        {"xtream_live_123", "http://h/live/u/p/999.ts", "123"},
        {"xtream_live_ 77 ", "", "77"},
        {"xtream_live_", "http://h/live/u/p/456.ts", "456"},
        {"m3u_1", "http://h/live/u/p/456.ts", "456"},
        {"m3u_2", "http://h/live/u/p/456", "456"},
        {"m3u_3", "http://h/live/u/p/456.m3u8?token=1", "456"},
        {"m3u_4", "http://h/live/u/p/abc.ts", std::nullopt},
        {"m3u_5", "http://h/live/u/p/.ts", std::nullopt},
        {"m3u_6", "http://h/", std::nullopt},
        {"m3u_7", "http://h/1.2.ts", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Sets just the id and the address, the two fields the cases vary; the rest keep their
        // defaults.
        const Channel channel(Channel::Fields{.id = QString::fromUtf8(c.id), .streamUrl = QString::fromUtf8(c.url)});
        EXPECT_EQ(XtreamLibraryBuilder::extractXtreamStreamId(channel), c.expected);
    }
}

} // namespace
} // namespace nimbral
