/*
 * Checks the replies of the five fixture sets in process, without a socket: setOf() builds a set,
 * answer() puts one path and query to it, and bodyOf() and listOf() parse the result. The tests
 * are tables of cases, each naming a set, a query and often a JSON pointer, with a trace that
 * identifies the failing row. Exact bytes are compared where the text is short enough to write
 * out; elsewhere key order, item counts and single values are checked separately. The port and the
 * current time are constants, so the expected values can be written down in full.
 */
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "harness/mock_xtream_sets.h"
#include "mock_test_stream.h"
#include "support/json_keys.h"
#include "support/qstring_print.h"

#include <QByteArray>
#include <QUrlQuery>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace nimbral {
namespace {

using json::Json;
using testing::keysOf;
using testing::kTestStream;
using Kind = MockXtreamFixtureSet::Kind;

// Nothing listens on it; it only has to turn up in the account reply. accountText() and the port
// case below spell it out as text, so they change together with it.
constexpr quint16 kPort = 41873;
// 2026-10-23T06:52:00Z and half a second: the boundaries count whole seconds.
const Instant kNow = Instant::fromUtcFields(2026, 10, 23, 6, 52, 0, 500'000);
// The whole seconds of kNow as a Unix time. The listing offsets are added to it, so the two
// constants must be changed together.
constexpr int64_t kNowSeconds = 1'792'738'320;

// Builds a new set on each call, so no case can affect the next one. Only the guide set needs
// arguments: the time its listings are laid around and the address it redirects to.
MockXtreamFixtureSet setOf(Kind kind) {
    switch (kind) {
    case Kind::runtime: return MockXtreamFixtureSet::runtime();
    case Kind::uiUpgrades: return MockXtreamFixtureSet::uiUpgrades();
    case Kind::home: return MockXtreamFixtureSet::home();
    case Kind::guide: return MockXtreamFixtureSet::guide(kNow, kTestStream);
    case Kind::settings: return MockXtreamFixtureSet::settings();
    }
    // Reached only by a value outside the named kinds. The switch has no default, which lets a
    // compiler warn when a new kind is added without a case.
    return MockXtreamFixtureSet::runtime();
}

// Labels for the failure traces; nothing is matched against them.
const char *nameOf(Kind kind) {
    switch (kind) {
    case Kind::runtime: return "runtime";
    case Kind::uiUpgrades: return "ui-upgrades";
    case Kind::home: return "home";
    case Kind::guide: return "guide";
    case Kind::settings: return "settings";
    }
    return "?";
}

QUrlQuery queryOf(const QString &text) {
    return QUrlQuery(text);
}

// The path defaults to the API endpoint, so only the redirect test passes one of its own.
MockXtreamReply answer(Kind kind, const QString &query, const QString &path = u"/player_api.php"_s) {
    return setOf(kind).answer(kPort, path, queryOf(query));
}

// The checks here do not stop the test, so a bad reply is recorded and whatever the parser gave is
// returned. Callers therefore check that a member exists, or that a list is one, before they read
// it.
Json bodyOf(Kind kind, const QString &query) {
    const MockXtreamReply reply = answer(kind, query);
    EXPECT_EQ(reply.status, 200);
    const json::ParseResult parsed = json::parse(reply.body);
    EXPECT_TRUE(parsed.ok()) << reply.body.toStdString();
    return parsed.value;
}

// Sends made-up credentials, so the lists must come back whatever user name the query carries.
Json listOf(Kind kind, const char *action) {
    return bodyOf(kind, u"username=u&password=p&action="_s + QString::fromLatin1(action));
}

// Spells out the account reply byte by byte, so comparing with it fixes the member order, the
// compact form and the quoting all at once. Note that "auth" is a bare number while the dates,
// counts and port are quoted. The formats are passed as ready JSON because their order differs
// between sets.
QByteArray accountText(const char *user, const char *expDate, const char *maxConnections, const char *formats) {
    return QByteArray(R"({"user_info":{"username":")") + user + R"(","status":"Active","auth":1,"exp_date":")" +
           expDate + R"(","active_cons":"1","max_connections":")" + maxConnections + R"(","allowed_output_formats":)" +
           formats + R"(},"server_info":{"url":"127.0.0.1","port":"41873","server_protocol":"http","timezone":"UTC"}})";
}

// Compares the whole credentials value, including the server address, which must come through just
// as it was given, and the stream format, which is HLS for the guide and settings sets and MPEG-TS
// for the others.
TEST(MockXtreamSetsTest, AccountsOfTheFiveSets) {
    struct Case {
        Kind kind;
        const char *username;
        const char *password;
        XtreamStreamFormat format;
    };
    const Case cases[] = {
        {Kind::runtime, "xtream_sub_user", "panel_mega_hidden_cipherkeys_418", XtreamStreamFormat::mpegTs},
        {Kind::uiUpgrades, "xtream_sub_user", "panel_mega_hidden_cipherkeys_418", XtreamStreamFormat::mpegTs},
        {Kind::home, "synth_demo_user", "fake_samples_cipher_7352", XtreamStreamFormat::mpegTs},
        {Kind::guide, "synth_epg_user", "mock_guides_cipher_5813", XtreamStreamFormat::hls},
        {Kind::settings, "cinema_family_hd", "mock_reviewers_cipher_4719", XtreamStreamFormat::hls},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        const XtreamCredentials credentials = setOf(c.kind).account().credentials(u"http://127.0.0.1:5"_s);
        EXPECT_EQ(credentials, (XtreamCredentials{u"http://127.0.0.1:5"_s, QString::fromLatin1(c.username),
                                                  QString::fromLatin1(c.password), c.format}));
    }
}

// An action that a set does not know is no error: it gets status 200 and the account reply. What
// counts as known depends on the set. get_series_info, for instance, is answered with episodes by
// the runtime and ui-upgrades sets, but falls through to the account in home and settings.
TEST(MockXtreamSetsTest, NoActionOrAnUnlistedOneGetsTheAccountReply) {
    struct Case {
        Kind kind;
        const char *query;
        QByteArray expected;
    };
    // Shared by the five runtime rows, which cover a missing query, a missing, empty and unknown
    // action, and one in the wrong case.
    const QByteArray runtime = accountText("xtream_sub_user", "1893456000", "2", R"(["m3u8","ts"])");
    const Case cases[] = {
        {Kind::runtime, "username=u&password=p", runtime},
        {Kind::runtime, "", runtime},
        {Kind::runtime, "action=get_account_info", runtime},
        {Kind::runtime, "action=", runtime},
        {Kind::runtime, "action=GET_LIVE_STREAMS", runtime}, // actions are matched exactly
        {Kind::uiUpgrades, "action=get_vod_info&vod_id=30001",
         accountText("xtream_sub_user", "1893456000", "3", R"(["m3u8","ts"])")},
        {Kind::home, "action=get_series_info&series_id=40401",
         accountText("synth_demo_user", "1830297600", "4", R"(["ts","m3u8"])")},
        {Kind::guide, "username=u&password=p", accountText("synth_epg_user", "1830297600", "4", R"(["m3u8","ts"])")},
        {Kind::settings, "action=get_series_info&series_id=30101",
         accountText("cinema_family_hd", "1861920000", "4", R"(["m3u8","ts"])")},
        {Kind::settings, "action=get_short_epg&stream_id=10101",
         accountText("cinema_family_hd", "1861920000", "4", R"(["m3u8","ts"])")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " ?" + c.query);
        const MockXtreamReply reply = answer(c.kind, QString::fromLatin1(c.query));
        EXPECT_EQ(reply.status, 200);
        // Compares raw bytes and not parsed JSON, so a change in spacing or member order fails
        // here as well.
        EXPECT_EQ(reply.body, c.expected);
    }
}

// The guide set appears with its live lists only; its film and series lists are empty and have a
// test of their own.
TEST(MockXtreamSetsTest, ListsHoldTheirItemsInOrder) {
    struct Case {
        Kind kind;
        const char *action;
        size_t size;
    };
    const Case cases[] = {
        {Kind::runtime, "get_live_categories", 2},      {Kind::runtime, "get_live_streams", 2},
        {Kind::runtime, "get_vod_categories", 1},       {Kind::runtime, "get_vod_streams", 1},
        {Kind::runtime, "get_series_categories", 1},    {Kind::runtime, "get_series", 1},
        {Kind::uiUpgrades, "get_live_categories", 3},   {Kind::uiUpgrades, "get_live_streams", 2},
        {Kind::uiUpgrades, "get_vod_categories", 5},    {Kind::uiUpgrades, "get_vod_streams", 12},
        {Kind::uiUpgrades, "get_series_categories", 3}, {Kind::uiUpgrades, "get_series", 3},
        {Kind::home, "get_live_categories", 4},         {Kind::home, "get_live_streams", 48},
        {Kind::home, "get_vod_categories", 3},          {Kind::home, "get_vod_streams", 24},
        {Kind::home, "get_series_categories", 2},       {Kind::home, "get_series", 12},
        {Kind::guide, "get_live_categories", 3},        {Kind::guide, "get_live_streams", 4},
        {Kind::settings, "get_live_categories", 1},     {Kind::settings, "get_live_streams", 2},
        {Kind::settings, "get_vod_categories", 1},      {Kind::settings, "get_vod_streams", 1},
        {Kind::settings, "get_series_categories", 1},   {Kind::settings, "get_series", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + c.action);
        const Json list = listOf(c.kind, c.action);
        // Without this stop, an action that fell through to the account reply would be walked as
        // if its two members were items.
        ASSERT_TRUE(list.is_array());
        // Told from the action's name: "get_live_categories" contains the word, so its items must
        // have no "num", while the first item of "get_live_streams" must have 1.
        EXPECT_EQ(list.size(), c.size);
        // Items count up from 1 in the order sent; categories carry no number.
        const bool numbered = std::string_view(c.action).find("categories") == std::string_view::npos;
        // value() gives null for an absent member, so for categories the comparison with null
        // means the member is missing. The position is zero-based and "num" starts at 1, hence i +
        // 1.
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].value("num", Json()), numbered ? Json(i + 1) : Json()) << "item " << i;
    }
}

// Compares key lists in order, so a member that was added, lost or moved fails even when all the
// values are right. Each case looks at one object, found by its pointer; an empty pointer means
// the whole body.
TEST(MockXtreamSetsTest, MembersKeepTheProviderOrder) {
    using Keys = std::vector<std::string>;
    struct Case {
        Kind kind;
        const char *query;
        const char *pointer;
        Keys keys;
    };
    // Key lists used by several cases. The sets differ on purpose: films come with or without
    // "year", and series with or without the release date, genre and plot. Within the home set the
    // first series is detailed and the last one bare.
    const Keys category{"category_id", "category_name"};
    const Keys live{"num", "name", "stream_id", "category_id", "epg_channel_id"};
    const Keys movie{"num", "name", "stream_id", "category_id", "container_extension", "rating"};
    const Keys dated{"num", "name", "stream_id", "category_id", "container_extension", "rating", "year"};
    const Keys detailed{"num", "name", "series_id", "category_id", "rating", "releaseDate", "genre", "plot"};
    const Keys bare{"num", "name", "series_id", "category_id", "rating"};
    // In an episode pointer the first part after "/episodes" is the season key and the next a
    // zero-based position. "/episodes/2/0" is thus the first episode of season 2, and
    // "/episodes/1/1" the second of season 1. Some series queries leave out series_id, and the
    // details are still expected.
    const Case cases[] = {
        {Kind::runtime, "", "", {"user_info", "server_info"}},
        {Kind::runtime,
         "",
         "/user_info",
         {"username", "status", "auth", "exp_date", "active_cons", "max_connections", "allowed_output_formats"}},
        {Kind::runtime, "", "/server_info", {"url", "port", "server_protocol", "timezone"}},
        {Kind::runtime, "action=get_live_categories", "/1", {"category_id", "category_name", "parent_id"}},
        {Kind::runtime,
         "action=get_live_streams",
         "/1",
         {"num", "name", "stream_type", "stream_id", "stream_icon", "epg_channel_id", "category_id"}},
        {Kind::runtime, "action=get_vod_categories", "/0", category},
        {Kind::runtime, "action=get_vod_streams", "/0", movie},
        {Kind::runtime, "action=get_series", "/0", {"num", "name", "series_id", "category_id", "rating", "plot"}},
        {Kind::runtime, "action=get_series_info", "", {"info", "episodes"}},
        {Kind::runtime, "action=get_series_info", "/info", {"name", "plot"}},
        {Kind::runtime,
         "action=get_series_info",
         "/episodes/1/1",
         {"id", "episode_num", "title", "container_extension", "season"}},
        {Kind::uiUpgrades, "action=get_live_streams", "/1", live},
        {Kind::uiUpgrades, "action=get_vod_streams", "/11", dated},
        {Kind::uiUpgrades, "action=get_series", "/2", detailed},
        {Kind::uiUpgrades, "action=get_series_info", "/info", {"name", "releaseDate", "rating", "genre", "plot"}},
        {Kind::uiUpgrades, "action=get_series_info", "/episodes", {"1", "2"}},
        {Kind::uiUpgrades,
         "action=get_series_info",
         "/episodes/2/0",
         {"id", "episode_num", "title", "container_extension", "season", "info"}},
        {Kind::uiUpgrades, "action=get_series_info", "/episodes/2/0/info", {"duration", "plot"}},
        {Kind::home, "action=get_live_streams", "/47", live},
        {Kind::home, "action=get_vod_streams", "/0", dated},
        {Kind::home, "action=get_vod_streams", "/23", dated},
        {Kind::home, "action=get_series", "/0", detailed},
        {Kind::home, "action=get_series", "/11", bare},
        {Kind::guide, "action=get_live_categories", "/2", category},
        {Kind::guide, "action=get_live_streams", "/3", live},
        {Kind::guide,
         "action=get_short_epg&stream_id=10102",
         "/epg_listings/2",
         {"id", "epg_id", "title", "description", "lang", "start", "end", "start_timestamp", "stop_timestamp"}},
        {Kind::settings, "action=get_live_streams", "/0", live},
        {Kind::settings, "action=get_vod_streams", "/0", movie},
        {Kind::settings, "action=get_series", "/0", bare},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " ?" + c.query + " " + c.pointer);
        const Json body = bodyOf(c.kind, QString::fromLatin1(c.query));
        const Json::json_pointer pointer(c.pointer);
        // Looked up first because at() throws on a missing path, which would end the test without
        // saying which pointer was absent.
        ASSERT_TRUE(body.contains(pointer));
        EXPECT_EQ(keysOf(body.at(pointer)), c.keys);
    }
}

// Pins down single values along with their JSON type. The types are mixed even inside one item: a
// category id and a rating are text, a stream id is a number, and an episode has a text "id"
// beside a numeric "episode_num".
TEST(MockXtreamSetsTest, NumbersAndTextsAsTheProviderSendsThem) {
    struct Case {
        Kind kind;
        const char *query;
        const char *pointer;
        Json expected;
    };
    // In the home rows, i is the item's "num", one more than its position in the pointer. The live
    // rows fit 10 * (i % 4 + 1): 1 gives 20, 3 gives 40 and 4 wraps to 10. The film rows fit 100 +
    // i % 3: 3 gives 100 and 4 gives 101. Ids count up with i as well, so position 47 has stream
    // id 10048 and position 11 has series id 40412.
    const Case cases[] = {
        {Kind::runtime, "", "/user_info/auth", 1},
        {Kind::runtime, "", "/user_info/exp_date", "1893456000"},
        {Kind::runtime, "", "/user_info/active_cons", "1"},
        {Kind::runtime, "", "/server_info/port", "41873"},
        {Kind::runtime, "action=get_live_categories", "/0/parent_id", 0},
        {Kind::runtime, "action=get_live_categories", "/1/category_id", "20"},
        {Kind::runtime, "action=get_live_streams", "/1/stream_id", 20202},
        {Kind::runtime, "action=get_live_streams", "/1/stream_icon", ""},
        {Kind::runtime, "action=get_live_streams", "/1/epg_channel_id", "news24.us"},
        {Kind::runtime, "action=get_vod_streams", "/0/rating", "8.4"},
        {Kind::runtime, "action=get_vod_streams", "/0/stream_id", 30301},
        {Kind::runtime, "action=get_series", "/0/series_id", 40401},
        {Kind::runtime, "action=get_series", "/0/plot", "Anthology of open-movie short films."},
        {Kind::runtime, "action=get_series_info&series_id=1", "/episodes/1/1/id", "5002"},
        {Kind::runtime, "action=get_series_info&series_id=1", "/episodes/1/1/episode_num", 2},
        {Kind::runtime, "action=get_series_info&series_id=1", "/episodes/1/1/season", 1},
        {Kind::runtime, "action=get_series_info&series_id=1", "/episodes/1/1/title", "Episode 2: Sintel"},
        {Kind::uiUpgrades, "action=get_live_streams", "/1/name", "Apple BipBop Multi-Audio HLS"},
        {Kind::uiUpgrades, "action=get_vod_categories", "/4/category_name", "Animation Studios"},
        {Kind::uiUpgrades, "action=get_vod_streams", "/4/rating", "9.0"},
        {Kind::uiUpgrades, "action=get_vod_streams", "/6/name", "Wing It! Space Mechanics (2023)"},
        {Kind::uiUpgrades, "action=get_vod_streams", "/11/year", "2021"},
        {Kind::uiUpgrades, "action=get_vod_streams", "/11/stream_id", 30012},
        {Kind::uiUpgrades, "action=get_vod_streams", "/11/container_extension", "mkv"},
        {Kind::uiUpgrades, "action=get_series", "/2/rating", "9.0"},
        {Kind::uiUpgrades, "action=get_series", "/1/releaseDate", "2016-05-01"},
        {Kind::uiUpgrades, "action=get_series_info&series_id=40403", "/info/releaseDate", "2023"},
        {Kind::uiUpgrades, "action=get_series_info&series_id=40403", "/episodes/1/3/id", "5004"},
        {Kind::uiUpgrades, "action=get_series_info&series_id=40403", "/episodes/1/3/info/duration", "00:03:45"},
        {Kind::uiUpgrades, "action=get_series_info&series_id=40403", "/episodes/2/1/episode_num", 2},
        {Kind::uiUpgrades, "action=get_series_info&series_id=40403", "/episodes/2/1/season", 2},
        {Kind::uiUpgrades, "action=get_series_info&series_id=40403", "/episodes/2/1/container_extension", "mkv"},
        {Kind::home, "action=get_live_categories", "/3/category_name", "Documentary Channels"},
        {Kind::home, "action=get_live_streams", "/0/category_id", "20"}, // i = 1
        {Kind::home, "action=get_live_streams", "/3/category_id", "10"}, // i = 4
        {Kind::home, "action=get_live_streams", "/2/category_id", "40"}, // i = 3
        {Kind::home, "action=get_live_streams", "/47/stream_id", 10048},
        {Kind::home, "action=get_live_streams", "/47/name", "Synthetic Broadcast HD #48"},
        {Kind::home, "action=get_live_streams", "/47/epg_channel_id", "synth.ch.48"},
        {Kind::home, "action=get_vod_streams", "/1/name", "Sintel: The Dragon Quest"},
        {Kind::home, "action=get_vod_streams", "/2/category_id", "100"}, // i = 3
        {Kind::home, "action=get_vod_streams", "/3/category_id", "101"}, // i = 4
        {Kind::home, "action=get_vod_streams", "/23/name", "Synthetic Feature Film #24"},
        {Kind::home, "action=get_vod_streams", "/23/year", "2024"},
        {Kind::home, "action=get_series", "/0/releaseDate", "2024-03-15"},
        {Kind::home, "action=get_series", "/1/category_id", "200"}, // even i
        {Kind::home, "action=get_series", "/2/category_id", "201"}, // odd i
        {Kind::home, "action=get_series", "/11/series_id", 40412},
        {Kind::home, "action=get_series", "/11/rating", "8.7"},
        {Kind::guide, "action=get_live_streams", "/3/epg_channel_id", ""},
        {Kind::guide, "action=get_live_streams", "/3/name", "Special Event Feed (Unmapped)"},
        {Kind::settings, "action=get_live_categories", "/0/category_name", "Global News & العربية"},
        {Kind::settings, "action=get_live_streams", "/0/name", "Al Jazeera Documentary • الجزيرة الوثائقية HD"},
        {Kind::settings, "action=get_vod_categories", "/0/category_name", "4K Cinema • أفلام سينمائية"},
        {Kind::settings, "action=get_series_categories", "/0/category_name", "Drama Series • مسلسلات درامية"},
        {Kind::settings, "action=get_series", "/0/series_id", 30101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " ?" + c.query + " " + c.pointer);
        // The set is built and its reply parsed anew for each row, so rows can be added or
        // reordered freely.
        const Json body = bodyOf(c.kind, QString::fromLatin1(c.query));
        const Json::json_pointer pointer(c.pointer);
        ASSERT_TRUE(body.contains(pointer));
        // A number never equals a string here, so "1" for 1 fails as well as a wrong value.
        EXPECT_EQ(body.at(pointer), c.expected);
    }
}

// The redirect depends on the path alone and is decided before the action, so a valid action under
// "/live/" is still redirected.
TEST(MockXtreamSetsTest, GuideSetRedirectsLiveStreamsWhateverTheAction) {
    struct Case {
        Kind kind;
        const char *path;
        const char *query;
        bool redirected;
    };
    // The path has to begin with "/live/", final slash included: "/live" is too short, and
    // "/player_api.php/live/" has it in the wrong place. What follows the prefix is not examined,
    // so "/live/" by itself redirects too. The other four sets do not redirect at all.
    const Case cases[] = {
        {Kind::guide, "/live/synth_epg_user/mock_guides_cipher_5813/10101.m3u8", "", true},
        {Kind::guide, "/live/", "action=get_live_streams", true},
        {Kind::guide, "/live/x/y/10104.ts", "action=get_short_epg&stream_id=10101", true},
        {Kind::guide, "/movie/synth_epg_user/mock_guides_cipher_5813/30001.mp4", "", false},
        {Kind::guide, "/player_api.php/live/", "", false},
        {Kind::guide, "/live", "", false},
        {Kind::runtime, "/live/xtream_sub_user/panel_mega_hidden_cipherkeys_418/10101.ts", "", false},
        {Kind::uiUpgrades, "/live/a/b/10101.ts", "", false},
        {Kind::home, "/live/a/b/10001.ts", "", false},
        {Kind::settings, "/live/a/b/10101.m3u8", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + c.path + "?" + c.query);
        // Here the path comes from the case, unlike in the other tests.
        const MockXtreamReply reply = answer(c.kind, QString::fromLatin1(c.query), QString::fromLatin1(c.path));
        if (c.redirected) {
            EXPECT_EQ(reply.status, 302);
            EXPECT_EQ(reply.location, kTestStream);
            // A redirect carries its target in location and nothing in the body.
            EXPECT_TRUE(reply.body.isEmpty());
        } else {
            // Everything else is the account reply, which is JSON and no media.
            EXPECT_EQ(reply.status, 200);
            EXPECT_TRUE(reply.location.isEmpty());
            // The expected body comes from the same set with an empty query, so the two replies
            // differ only in the path asked for.
            EXPECT_EQ(reply.body, answer(c.kind, u""_s).body);
        }
    }
}

// These actions are known to the guide set but have nothing to list. They must give an empty array
// and not the account reply an unknown action would get, because a client expects a list here.
TEST(MockXtreamSetsTest, GuideSetHasLiveChannelsOnly) {
    for (const char *action : {"get_vod_categories", "get_vod_streams", "get_series_categories", "get_series"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(answer(Kind::guide, u"action="_s + QString::fromLatin1(action)).body, QByteArray("[]"));
    }
}

// Now is 06:52:00.5, and the first programme of each filled channel starts at 06:30, the half hour
// before it. That is 22 minutes back, or -1320 seconds; it lasts an hour and so ends at +2280.
// Every following programme starts where the previous one stops, one hour long: 2280 to 5880, then
// 5880 to 9480.
TEST(MockXtreamSetsTest, GuideListingsRunFromTheBoundariesAroundNow) {
    struct Listing {
        const char *id;
        const char *epgId;
        const char *title;
        const char *start;
        const char *end;
        int64_t startOffset; // seconds from now
        int64_t stopOffset;
    };
    struct Case {
        const char *streamId;
        std::vector<Listing> listings;
    };
    // The last three rows have no listings for different reasons: 10104 is a channel without a
    // guide, "1010" is only the beginning of real ids and must not match them, and the empty id
    // matches nothing.
    const Case cases[] = {
        {"10101",
         {{"9001", "sky.main.uk", "UEFA Champions League: Quarter-Final Live", "2026-10-23 06:30:00",
           "2026-10-23 07:30:00", -1320, 2280},
          {"9002", "sky.main.uk", "Post-Match Studio & Tactical Breakdown", "2026-10-23 07:30:00",
           "2026-10-23 08:30:00", 2280, 5880},
          {"9003", "sky.main.uk", "Premier League Classics: Invincibles", "2026-10-23 08:30:00", "2026-10-23 09:30:00",
           5880, 9480},
          {"9004", "sky.main.uk", "Late Night Sports Desk", "2026-10-23 09:30:00", "2026-10-23 10:30:00", 9480,
           13080}}},
        {"10102",
         {{"9101", "cinema.action.uk", "Edge of Tomorrow: 4K UHD Remaster", "2026-10-23 06:30:00",
           "2026-10-23 07:30:00", -1320, 2280},
          {"9102", "cinema.action.uk", "Behind the Lens: Sci-Fi Visual Effects", "2026-10-23 07:30:00",
           "2026-10-23 08:30:00", 2280, 5880},
          {"9103", "cinema.action.uk", "Cyberpunk Horizons: Director Cut", "2026-10-23 08:30:00", "2026-10-23 09:30:00",
           5880, 9480}}},
        {"10103",
         {{"9201", "gnn.hd", "World Business & Markets Live", "2026-10-23 06:30:00", "2026-10-23 07:30:00", -1320,
           2280},
          {"9202", "gnn.hd", "Global Tech & Science Briefing", "2026-10-23 07:30:00", "2026-10-23 08:30:00", 2280,
           5880}}},
        {"10104", {}},
        {"1010", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.streamId);
        const QString stream = QString::fromLatin1(c.streamId);
        const MockXtreamReply table = answer(Kind::guide, u"action=get_simple_data_table&stream_id="_s + stream);
        // The limit equals the longest list here, four programmes, so it can't shorten a reply,
        // and both actions must give the same bytes.
        const MockXtreamReply shortGuide = answer(Kind::guide, u"action=get_short_epg&limit=4&stream_id="_s + stream);
        EXPECT_EQ(shortGuide.body, table.body);
        if (c.listings.empty()) {
            // An empty guide is still an object with an empty list, not a bare array or the
            // account reply.
            EXPECT_EQ(table.body, QByteArray(R"({"epg_listings":[]})"));
        }

        const Json body = bodyOf(Kind::guide, u"action=get_short_epg&stream_id="_s + stream);
        // Stops the test on a wrong count, because the loop below reads as many listings as are
        // expected and would go past the end of a shorter list.
        ASSERT_EQ(body.at("epg_listings").size(), c.listings.size());
        for (size_t k = 0; k < c.listings.size(); ++k) {
            SCOPED_TRACE(k);
            const Listing &expected = c.listings[k];
            const Json &listing = body.at("epg_listings").at(k);
            EXPECT_EQ(listing.at("id"), expected.id);
            EXPECT_EQ(listing.at("epg_id"), expected.epgId);
            EXPECT_EQ(listing.at("lang"), "en");
            EXPECT_EQ(listing.at("start"), expected.start);
            EXPECT_EQ(listing.at("end"), expected.end);
            // The timestamps are decimal text, not numbers. For the first programme 1792738320 -
            // 1320 gives "1792737000", the same moment as its "start" text of 06:30:00. The half
            // second in kNow must leave no trace in either.
            EXPECT_EQ(listing.at("start_timestamp"), std::to_string(kNowSeconds + expected.startOffset));
            EXPECT_EQ(listing.at("stop_timestamp"), std::to_string(kNowSeconds + expected.stopOffset));

            const QByteArray title = QByteArray::fromStdString(listing.at("title").get<std::string>());
            // Titles travel as Base64. With this option a malformed text decodes to nothing and
            // fails the comparison; by default Qt would skip the invalid characters and might
            // still produce the right title.
            EXPECT_EQ(QByteArray::fromBase64(title, QByteArray::AbortOnBase64DecodingErrors), expected.title);
            const QByteArray description =
                QByteArray::fromBase64(QByteArray::fromStdString(listing.at("description").get<std::string>()),
                                       QByteArray::AbortOnBase64DecodingErrors);
            // The wording is left open. The closing full stop is enough to show that the text
            // decoded and is not empty, since a failed decoding gives an empty value.
            EXPECT_TRUE(description.endsWith('.')) << description.toStdString();
        }
    }
}

} // namespace
} // namespace nimbral
