/*
 * Plays the part of an Xtream provider with fixed data. MockXtreamFixtureSet::answer reads the
 * `action` parameter of a request, passes it to the reply function of its set and serialises the
 * JSON that comes back; when a set has nothing for an action, the function returns nullopt and the
 * account is sent instead. Compact row tables and small builders produce the provider's field
 * names, so most sets list only their values. The guide set alone carries state: its factory works
 * out the programme boundaries from the given time and stores the address that live streams
 * redirect to.
 */
#include "harness/mock_xtream_sets.h"

#include "core/json/json.h"

#include <QUrl>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace nimbral {

namespace {

using json::Json;
using Action = std::string_view;

// --- Rows of the provider's lists; an empty optional member is left out of the object. ---

struct CategoryRow {
    std::string_view id;
    std::string_view name;
};

// Name, category and guide id are owned strings because homeReply composes them from numbers. The
// guide id is not optional: a channel without a guide sends "".
struct LiveRow {
    int num;
    std::string name;
    int streamId;
    std::string categoryId;
    std::string epgChannelId;
};

// Only the members that homeReply composes at run time are owned strings. The views must point to
// text that outlives the row, which holds for the string literals used here.
struct MovieRow {
    int num;
    std::string name;
    int streamId;
    std::string categoryId;
    std::string_view extension;
    std::string_view rating;
    std::optional<std::string_view> year;
};

// The category id can stay a view, unlike in MovieRow, because homeReply picks it from two
// literals instead of building it.
struct SeriesRow {
    int num;
    std::string name;
    int seriesId;
    std::string_view categoryId;
    std::string_view rating;
    std::optional<std::string_view> releaseDate;
    std::optional<std::string_view> genre;
    std::optional<std::string_view> plot;
};

// Copies the characters, so the JSON value does not depend on the lifetime of the view.
Json text(std::string_view value) {
    return Json(std::string(value));
}

Json categories(std::initializer_list<CategoryRow> rows) {
    Json list = Json::array();
    for (const CategoryRow &row : rows)
        list.push_back(Json{{"category_id", text(row.id)}, {"category_name", text(row.name)}});
    return list;
}

Json liveStream(const LiveRow &row) {
    return Json{{"num", row.num},
                {"name", row.name},
                {"stream_id", row.streamId},
                {"category_id", row.categoryId},
                {"epg_channel_id", row.epgChannelId}};
}

Json movie(const MovieRow &row) {
    Json item{{"num", row.num},
              {"name", row.name},
              {"stream_id", row.streamId},
              {"category_id", row.categoryId},
              {"container_extension", text(row.extension)},
              {"rating", text(row.rating)}};
    // Added after the fixed members, so a movie without a year has no "year" key at all, rather
    // than an empty or null one.
    if (row.year) item["year"] = text(*row.year);
    return item;
}

Json series(const SeriesRow &row) {
    Json item{{"num", row.num},
              {"name", row.name},
              {"series_id", row.seriesId},
              {"category_id", text(row.categoryId)},
              {"rating", text(row.rating)}};
    if (row.releaseDate) item["releaseDate"] = text(*row.releaseDate);
    if (row.genre) item["genre"] = text(*row.genre);
    if (row.plot) item["plot"] = text(*row.plot);
    return item;
}

// Builds one object per row in table order, which is the order the client receives. `build` is a
// plain function pointer, so liveStream, movie or series can be passed by name.
template <typename Row> Json listOf(std::initializer_list<Row> rows, Json (*build)(const Row &)) {
    Json list = Json::array();
    for (const Row &row : rows)
        list.push_back(build(row));
    return list;
}

// --- Accounts ---

const MockXtreamAccount &accountOf(MockXtreamFixtureSet::Kind kind) {
    // In the order of Kind.
    static const MockXtreamAccount accounts[] = {
        {u"xtream_sub_user"_s,
         u"panel_mega_hidden_cipherkeys_418"_s,
         XtreamStreamFormat::mpegTs,
         u"1893456000"_s,
         u"2"_s,
         {u"m3u8"_s, u"ts"_s}},
        {u"xtream_sub_user"_s,
         u"panel_mega_hidden_cipherkeys_418"_s,
         XtreamStreamFormat::mpegTs,
         u"1893456000"_s,
         u"3"_s,
         {u"m3u8"_s, u"ts"_s}},
        {u"synth_demo_user"_s,
         u"fake_samples_cipher_7352"_s,
         XtreamStreamFormat::mpegTs,
         u"1830297600"_s,
         u"4"_s,
         {u"ts"_s, u"m3u8"_s}},
        {u"synth_epg_user"_s,
         u"mock_guides_cipher_5813"_s,
         XtreamStreamFormat::hls,
         u"1830297600"_s,
         u"4"_s,
         {u"m3u8"_s, u"ts"_s}},
        {u"cinema_family_hd"_s,
         u"mock_reviewers_cipher_4719"_s,
         XtreamStreamFormat::hls,
         u"1861920000"_s,
         u"4"_s,
         {u"m3u8"_s, u"ts"_s}},
    };
    // The kind is used directly as the index, with no range check: a new Kind needs an account at
    // the same position, and reordering one list without the other would hand out the wrong
    // sign-in.
    return accounts[static_cast<size_t>(kind)];
}

// Answers a sign-in. Expiry date, connection counts and port go out as text while "auth" is a
// number. The port is the one the running server was given, so a client that builds addresses from
// server_info comes back to the same server.
Json accountReply(const MockXtreamAccount &account, quint16 port) {
    Json formats = Json::array();
    for (const QString &format : account.allowedOutputFormats)
        formats.push_back(json::fromText(format));
    return Json{{"user_info",
                 {{"username", json::fromText(account.username)},
                  {"status", "Active"},
                  {"auth", 1},
                  {"exp_date", json::fromText(account.expDate)},
                  {"active_cons", "1"},
                  {"max_connections", json::fromText(account.maxConnections)},
                  {"allowed_output_formats", formats}}},
                {"server_info",
                 {{"url", json::fromText(kMockXtreamHost)},
                  {"port", std::to_string(port)},
                  {"server_protocol", "http"},
                  {"timezone", "UTC"}}}};
}

// --- Runtime set ---

constexpr std::string_view kChroniclesPlot = "Anthology of open-movie short films.";

// Compares the action with each name in turn. Returning nullopt is not an error: it tells answer
// to send the account, which is how a sign-in request without an action is served.
std::optional<Json> runtimeReply(Action action) {
    if (action == "get_live_categories")
        return Json::array({{{"category_id", "10"}, {"category_name", "Live Sports HD"}, {"parent_id", 0}},
                            {{"category_id", "20"}, {"category_name", "World News"}, {"parent_id", 0}}});
    if (action == "get_live_streams") {
        // This set has its own builder because its channels carry "stream_type" and "stream_icon",
        // which liveStream does not write.
        auto stream = [](int num, const char *name, int id, const char *epgId, const char *categoryId) {
            return Json{{"num", num},
                        {"name", name},
                        {"stream_type", "live"},
                        {"stream_id", id},
                        {"stream_icon", ""},
                        {"epg_channel_id", epgId},
                        {"category_id", categoryId}};
        };
        return Json::array({stream(1, "Sports 1 FHD", 10101, "sports1.uk", "10"),
                            stream(2, "Global News 24", 20202, "news24.us", "20")});
    }
    if (action == "get_vod_categories") return categories({{"30", "Sci-Fi & Action"}});
    // The missing year is passed as nullopt, so this movie has no "year" key.
    if (action == "get_vod_streams")
        return Json::array({movie({1, "Tears of Steel (4K Remaster)", 30301, "30", "mp4", "8.4", std::nullopt})});
    if (action == "get_series_categories") return categories({{"40", "Original Series"}});
    if (action == "get_series")
        return Json::array(
            {series({1, "Blender Open Chronicles", 40401, "40", "9.1", std::nullopt, std::nullopt, kChroniclesPlot})});
    if (action == "get_series_info") {
        auto episode = [](const char *id, int num, const char *title) {
            return Json{
                {"id", id}, {"episode_num", num}, {"title", title}, {"container_extension", "mp4"}, {"season", 1}};
        };
        // Episodes form an object whose keys are season numbers as text and whose values are
        // arrays, here one season "1" with two episodes. The season is repeated as a number inside
        // each episode.
        return Json{{"info", {{"name", "Blender Open Chronicles"}, {"plot", text(kChroniclesPlot)}}},
                    {"episodes",
                     {{"1", Json::array({episode("5001", 1, "Episode 1: Big Buck Bunny"),
                                         episode("5002", 2, "Episode 2: Sintel")})}}}};
    }
    return std::nullopt;
}

// --- UI-upgrades set ---

constexpr std::string_view kAnthologySynopsis = "Open-movie heroes cross paths in an anthology that moves from a robot "
                                                "siege in Amsterdam to a dragon hunt in the northern peaks.";

// The season is text because it becomes an object key. Numbers restart in each season, so season 2
// begins again at 1, while the ids stay unique over the whole table.
struct EpisodeRow {
    std::string_view season;
    std::string_view id;
    int num;
    std::string_view title;
    std::string_view extension;
    std::string_view duration;
    std::string_view plot;
};

constexpr EpisodeRow kUiUpgradesEpisodes[] = {
    {"1", "5001", 1, "The Oude Kerk Experiment (Tears of Steel)", "mp4", "00:12:14",
     "Scientists in Amsterdam make a last stand against an army of robots to rewrite a bleak future."},
    {"1", "5002", 2, "Scales of the Northern Peaks (Sintel)", "mkv", "00:14:48",
     "A lonely girl crosses frozen mountains in search of the baby dragon she once rescued."},
    {"1", "5003", 3, "First Cycle on Franck Island (Cosmos Laundromat)", "mp4", "00:12:10",
     "A weary sheep meets a salesman who offers him every life but his own."},
    {"1", "5004", 4, "High Voltage Substation (Charge)", "mp4", "00:03:45",
     "A lone thief slips into a guarded substation to steal the power her city is denied."},
    {"2", "6001", 1, "Operation Barbershop (Agent 327)", "mp4", "00:03:51",
     "Agent 327 follows a trail of clues into a barbershop that hides far more than haircuts."},
    {"2", "6002", 2, "Awakening the Ancient Grove (Spring)", "mkv", "00:07:44",
     "A shepherd girl and her dog face ancient spirits to bring spring back to the forest."},
};

// Groups the flat episode table by season. The reply depends on no request parameter, so each
// series of the set is described by the same details and episodes.
Json uiUpgradesSeriesInfo() {
    Json episodes = Json::object();
    for (const EpisodeRow &row : kUiUpgradesEpisodes) {
        // The first row of a season creates its entry, and appending to the new null value turns
        // it into an array. The six rows end up as four episodes under "1" and two under "2", and
        // stoi turns the key "2" into the number 2 for the episode's own field.
        episodes[std::string(row.season)].push_back(
            Json{{"id", text(row.id)},
                 {"episode_num", row.num},
                 {"title", text(row.title)},
                 {"container_extension", text(row.extension)},
                 {"season", std::stoi(std::string(row.season))},
                 {"info", {{"duration", text(row.duration)}, {"plot", text(row.plot)}}}});
    }
    return Json{{"info",
                 {{"name", "Blender Open Chronicles"},
                  {"releaseDate", "2023"},
                  {"rating", "9.2"},
                  {"genre", "Sci-Fi / Animation / Action"},
                  {"plot", text(kAnthologySynopsis)}}},
                {"episodes", episodes}};
}

std::optional<Json> uiUpgradesReply(Action action) {
    if (action == "get_live_categories")
        return categories({{"10", "UK Entertainment HD"}, {"20", "Live Sports 4K"}, {"30", "Global News 24/7"}});
    // The channels belong to categories 10 and 20, which leaves category 30 listed but without a
    // channel.
    if (action == "get_live_streams")
        return listOf<LiveRow>({{1, "Big Buck Bunny 1080p FHD", 10101, "10", "bbb.hd"},
                                {2, "Apple BipBop Multi-Audio HLS", 10102, "20", "apple.bipbop"}},
                               liveStream);
    if (action == "get_vod_categories")
        return categories({{"100", "Sci-Fi & Cyberpunk"},
                           {"101", "4K UHD Cinema"},
                           {"102", "Action & Thriller"},
                           {"103", "Documentaries"},
                           {"104", "Animation Studios"}});
    // Each category id must occur among the movie categories above. The twelve films cover all
    // five: three in 100, two in 101, two in 102, one in 103 and four in 104.
    if (action == "get_vod_streams")
        return listOf<MovieRow>(
            {
                {1, "Tears of Steel (2012)", 30001, "100", "mp4", "8.6", "2012"},
                {2, "Sintel: The Dragon Quest (2010)", 30002, "104", "mkv", "8.9", "2010"},
                {3, "Cosmos Laundromat (2015)", 30003, "100", "mp4", "8.2", "2015"},
                {4, "Spring: Poetic Fantasy (2019)", 30004, "104", "mkv", "8.7", "2019"},
                {5, "Charge: Cyberpunk Heist (2022)", 30005, "101", "mp4", "9.0", "2022"},
                {6, "Agent 327: Operation Barbershop (2017)", 30006, "102", "mp4", "8.5", "2017"},
                {7, "Wing It! Space Mechanics (2023)", 30007, "104", "mp4", "8.1", "2023"},
                {8, "Big Buck Bunny Remastered (2008)", 30008, "101", "mp4", "8.4", "2008"},
                {9, "Elephants Dream: Machine World (2006)", 30009, "100", "mkv", "7.9", "2006"},
                {10, "Glass Half: Abstract Art (2015)", 30010, "103", "mp4", "7.8", "2015"},
                {11, "Coffee Run: Memories (2020)", 30011, "104", "mp4", "8.3", "2020"},
                {12, "Sprite Fright: Forest Horror (2021)", 30012, "102", "mkv", "8.8", "2021"},
            },
            movie);
    if (action == "get_series_categories")
        return categories(
            {{"200", "Original Sci-Fi Series"}, {"201", "World Documentaries"}, {"202", "Animated Anthologies"}});
    // Here the three optional members are filled in for each series, and the rows spread over all
    // three categories, one series in each.
    if (action == "get_series")
        return listOf<SeriesRow>(
            {
                {1, "Blender Open Chronicles", 40401, "200", "9.2", "2023-10-14", "Sci-Fi / Animation / Action",
                 kAnthologySynopsis},
                {2, "Caminandes: Llama Adventures", 40402, "202", "8.8", "2016-05-01", "Comedy / Family",
                 "A stubborn Patagonian llama keeps finding new ways to reach the grass beyond the fence."},
                {3, "Orbital Horizons: Deep Space", 40403, "201", "9.0", "2024-02-19", "Documentary / Science",
                 "The missions, telescopes and people that carry human curiosity into deep space."},
            },
            series);
    if (action == "get_series_info") return uiUpgradesSeriesInfo();
    return std::nullopt;
}

// --- Home set ---

std::optional<Json> homeReply(Action action) {
    if (action == "get_live_categories")
        return categories({{"10", "UK Entertainment HD"},
                           {"20", "Live Sports 4K"},
                           {"30", "Global News 24/7"},
                           {"40", "Documentary Channels"}});
    if (action == "get_live_streams") {
        Json list = Json::array();
        // i % 4 + 1 runs through 1 to 4, so channel 1 lands in category 20, channel 2 in 30,
        // channel 3 in 40 and channel 4 in 10. The 48 channels give twelve to each category, with
        // stream ids 10001 to 10048.
        for (int i = 1; i <= 48; ++i)
            list.push_back(liveStream({i, "Synthetic Broadcast HD #" + std::to_string(i), 10000 + i,
                                       std::to_string((i % 4 + 1) * 10), "synth.ch." + std::to_string(i)}));
        return list;
    }
    if (action == "get_vod_categories")
        return categories({{"100", "4K UHD Cinema"}, {"101", "Sci-Fi & Cyberpunk"}, {"102", "Action & Thriller"}});
    if (action == "get_vod_streams") {
        // The two named films take numbers 1 and 2 and ids 30001 and 30002; the loop below has to
        // start at 3 so that neither repeats.
        Json list = listOf<MovieRow>({{1, "Tears of Steel (4K Remaster)", 30001, "100", "mp4", "8.8", "2012"},
                                      {2, "Sintel: The Dragon Quest", 30002, "101", "mkv", "8.9", "2010"}},
                                     movie);
        // Adds 22 films with ids 30003 to 30024. The remainder by 3 picks the category: film 3
        // goes to 100, film 4 to 101 and film 5 to 102. With the two named films, the categories
        // hold nine, eight and seven of the 24.
        for (int i = 3; i <= 24; ++i)
            list.push_back(movie({i, "Synthetic Feature Film #" + std::to_string(i), 30000 + i,
                                  std::to_string(100 + i % 3), "mp4", "8.4", "2024"}));
        return list;
    }
    if (action == "get_series_categories")
        return categories({{"200", "Original Sci-Fi Series"}, {"201", "World Documentaries"}});
    if (action == "get_series") {
        Json list = Json::array({series(
            {1, "Blender Open Chronicles", 40401, "200", "9.2", "2024-03-15", "Sci-Fi / Animation", kChroniclesPlot})});
        // Odd numbers go to category 201 and even ones to 200, so series 3 is in 201 and series 4
        // in 200. With the named series, that makes seven in 200 and five in 201. The generated
        // ones have no release date, genre or plot key.
        for (int i = 2; i <= 12; ++i)
            list.push_back(series({i, "Synthetic Anthology Series #" + std::to_string(i), 40400 + i,
                                   i % 2 == 1 ? "201" : "200", "8.7", std::nullopt, std::nullopt, std::nullopt}));
        return list;
    }
    return std::nullopt;
}

// --- Guide set ---

struct ListingRow {
    // The stream id is matched as text against the one in the request. Start and end are sent as
    // they stand, while the timestamps of a listing come from the boundaries and not from these
    // two fields.
    std::string_view streamId;
    std::string_view id;
    std::string_view epgId;
    std::string_view title;
    std::string_view description;
    std::string_view start;
    std::string_view end;
};

// Listing k of a channel runs from boundary k - 1 to boundary k.
constexpr ListingRow kGuideListings[] = {
    {"10101", "9001", "sky.main.uk", "UEFA Champions League: Quarter-Final Live",
     "Live coverage of a Champions League quarter-final, with build-up from the stadium.", "2026-10-23 06:30:00",
     "2026-10-23 07:30:00"},
    {"10101", "9002", "sky.main.uk", "Post-Match Studio & Tactical Breakdown",
     "Pundits take apart the key moments, tactics and turning points of the night's match.", "2026-10-23 07:30:00",
     "2026-10-23 08:30:00"},
    {"10101", "9003", "sky.main.uk", "Premier League Classics: Invincibles",
     "A look back at the unbeaten season that made league history.", "2026-10-23 08:30:00", "2026-10-23 09:30:00"},
    {"10101", "9004", "sky.main.uk", "Late Night Sports Desk",
     "The day's results, headlines and interviews in one late bulletin.", "2026-10-23 09:30:00", "2026-10-23 10:30:00"},
    {"10102", "9101", "cinema.action.uk", "Edge of Tomorrow: 4K UHD Remaster",
     "A soldier caught in a time loop relives the same battle until he learns how to win it.", "2026-10-23 06:30:00",
     "2026-10-23 07:30:00"},
    {"10102", "9102", "cinema.action.uk", "Behind the Lens: Sci-Fi Visual Effects",
     "Effects artists show how the worlds of modern science fiction are built shot by shot.", "2026-10-23 07:30:00",
     "2026-10-23 08:30:00"},
    {"10102", "9103", "cinema.action.uk", "Cyberpunk Horizons: Director Cut",
     "The director's cut of a neon-lit thriller set in a city run by machines.", "2026-10-23 08:30:00",
     "2026-10-23 09:30:00"},
    {"10103", "9201", "gnn.hd", "World Business & Markets Live",
     "Markets, earnings and the business stories moving the world today.", "2026-10-23 06:30:00",
     "2026-10-23 07:30:00"},
    {"10103", "9202", "gnn.hd", "Global Tech & Science Briefing",
     "The week's main developments in technology and science, explained.", "2026-10-23 07:30:00",
     "2026-10-23 08:30:00"},
};

// Seconds from now to each boundary: the first programme began 22 minutes ago, each lasts an hour.
constexpr int64_t kGuideBoundaryOffsets[] = {-1320, 2280, 5880, 9480, 13080};

// Guide titles and descriptions travel as Base64 of their UTF-8 bytes, so "Sky" would become
// "U2t5". fromRawData only points at the characters, which is enough because toBase64 makes its
// own copy before the view can go away.
Json base64Text(std::string_view utf8) {
    const QByteArray encoded = QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size())).toBase64();
    return Json(encoded.toStdString());
}

// Picks the rows of one channel and gives them consecutive time slots. A stream id without rows
// yields an object with an empty list, not a failure.
Json guideListings(const QString &streamId, std::span<const int64_t, 5> boundaries) {
    Json listings = Json::array();
    const std::string wanted = streamId.toStdString();
    // Counts only the rows that match, so each channel starts again at the first boundary. Row
    // 9102 is the second of its channel: k is 2, and it runs from boundaries[1], 2280 seconds
    // after the set's time, to boundaries[2] at 5880. Five boundaries allow four listings for a
    // channel; a fifth row would read past the end. Rows of a channel must stand in time order in
    // the table.
    size_t k = 0;
    for (const ListingRow &row : kGuideListings) {
        if (row.streamId != wanted) continue;
        ++k;
        listings.push_back(Json{{"id", text(row.id)},
                                {"epg_id", text(row.epgId)},
                                {"title", base64Text(row.title)},
                                {"description", base64Text(row.description)},
                                {"lang", "en"},
                                {"start", text(row.start)},
                                {"end", text(row.end)},
                                {"start_timestamp", std::to_string(boundaries[k - 1])},
                                {"stop_timestamp", std::to_string(boundaries[k])}});
    }
    return Json{{"epg_listings", listings}};
}

std::optional<Json> guideReply(Action action, const QUrlQuery &query, std::span<const int64_t, 5> boundaries) {
    if (action == "get_live_categories")
        return categories({{"10", "UK Sports & Cinema HD"}, {"20", "World News 24/7"}, {"30", "Documentary 4K"}});
    // The stream ids tie the channels to the listing table. The fourth channel has an empty guide
    // id and no rows there, so it stands for a channel without programmes.
    if (action == "get_live_streams")
        return listOf<LiveRow>({{1, "Sky Sports Main Event FHD", 10101, "10", "sky.main.uk"},
                                {2, "Premier Cinema Action 4K", 10102, "10", "cinema.action.uk"},
                                {3, "Global News Network HD", 10103, "20", "gnn.hd"},
                                {4, "Special Event Feed (Unmapped)", 10104, "10", ""}},
                               liveStream);
    // Answers with an explicit empty list. Falling through to nullopt would send the account
    // object where the client asked for a list.
    if (action == "get_vod_categories" || action == "get_vod_streams" || action == "get_series_categories" ||
        action == "get_series")
        return Json::array();
    // Both guide actions give the same full listings. The stream id is the only parameter read,
    // and a request without it matches no row and gets an empty list.
    if (action == "get_simple_data_table" || action == "get_short_epg")
        return guideListings(query.queryItemValue(u"stream_id"_s, QUrl::FullyDecoded), boundaries);
    return std::nullopt;
}

// --- Settings set ---

std::optional<Json> settingsReply(Action action) {
    if (action == "get_live_categories") return categories({{"10", "Global News & العربية"}});
    // Latin and Arabic text share one name here. The names are held as UTF-8 bytes in std::string
    // and pass through the builders unchanged, so the source has to stay UTF-8 encoded.
    if (action == "get_live_streams")
        return listOf<LiveRow>({{1, "Al Jazeera Documentary • الجزيرة الوثائقية HD", 10101, "10", "aljazeera.doc.ar"},
                                {2, "Sky Sports Main Event FHD", 10102, "10", "sky.main.uk"}},
                               liveStream);
    if (action == "get_vod_categories") return categories({{"20", "4K Cinema • أفلام سينمائية"}});
    if (action == "get_vod_streams")
        return Json::array({movie({1, "Dune: Part Two (2024)", 20101, "20", "mp4", "8.8", std::nullopt})});
    if (action == "get_series_categories") return categories({{"30", "Drama Series • مسلسلات درامية"}});
    if (action == "get_series")
        return Json::array(
            {series({1, "Severance (2022)", 30101, "30", "8.7", std::nullopt, std::nullopt, std::nullopt})});
    return std::nullopt;
}

// Fills in only the body; the status keeps the default of MockXtreamReply, and the location is
// left for redirects.
MockXtreamReply jsonReply(const Json &value) {
    MockXtreamReply reply;
    reply.body = json::dump(value);
    return reply;
}

} // namespace

MockXtreamFixtureSet MockXtreamFixtureSet::runtime() {
    return MockXtreamFixtureSet(Kind::runtime);
}

MockXtreamFixtureSet MockXtreamFixtureSet::uiUpgrades() {
    return MockXtreamFixtureSet(Kind::uiUpgrades);
}

MockXtreamFixtureSet MockXtreamFixtureSet::home() {
    return MockXtreamFixtureSet(Kind::home);
}

// Fixes the guide relative to `now` once, so repeated requests get the same times however long the
// set is served. With `now` at second 1000000 the boundaries are 998680, 1002280, 1005880, 1009480
// and 1013080, which puts the first programme of each channel on air.
MockXtreamFixtureSet MockXtreamFixtureSet::guide(Instant now, QString testStreamAddress) {
    MockXtreamFixtureSet set(Kind::guide);
    // Cutting to whole seconds first makes the division exact, as the guide's timestamps are whole
    // seconds.
    const int64_t nowSeconds = now.truncSeconds().micros() / 1'000'000;
    for (size_t i = 0; i < set.m_guideBoundaries.size(); ++i)
        set.m_guideBoundaries[i] = nowSeconds + kGuideBoundaryOffsets[i];
    set.m_testStreamAddress = std::move(testStreamAddress);
    return set;
}

MockXtreamFixtureSet MockXtreamFixtureSet::settings() {
    return MockXtreamFixtureSet(Kind::settings);
}

const MockXtreamAccount &MockXtreamFixtureSet::account() const {
    return accountOf(m_kind);
}

// Gives each request a reply, whatever its path or parameters. The port is passed in with the call
// because the set exists before the server has one.
MockXtreamReply MockXtreamFixtureSet::answer(quint16 port, QStringView path, const QUrlQuery &query) const {
    // Tested before the action, since a stream is requested by its path. Only the guide set looks
    // at the path; the others choose by action alone, so a live address there would get the
    // account.
    if (m_kind == Kind::guide && path.startsWith(u"/live/")) {
        MockXtreamReply redirect;
        redirect.status = MockXtreamReply::kFound;
        redirect.location = m_testStreamAddress;
        return redirect;
    }
    // Percent escapes are decoded before the comparison. The string has a name because the reply
    // functions take it as a view and need it alive during the call. Without an action it is empty
    // and matches no branch.
    const std::string action = query.queryItemValue(u"action"_s, QUrl::FullyDecoded).toStdString();
    std::optional<Json> listed;
    // Without a default case, compilers can warn when a new Kind is not handled. Such a kind would
    // leave `listed` empty and send the account for each action.
    switch (m_kind) {
    case Kind::runtime: listed = runtimeReply(action); break;
    case Kind::uiUpgrades: listed = uiUpgradesReply(action); break;
    case Kind::home: listed = homeReply(action); break;
    case Kind::guide: listed = guideReply(action, query, m_guideBoundaries); break;
    case Kind::settings: listed = settingsReply(action); break;
    }
    return jsonReply(listed ? *listed : accountReply(account(), port));
}

} // namespace nimbral
