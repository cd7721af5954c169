/*
 * Feeds literal reply bodies to the static parsers of XtreamClient, with no server involved, and
 * pins what they return or which title and message they throw. The account tests build most bodies
 * with userInfoReply and catch refusals with xtreamFailure; the catalog, category and list tests
 * pass the body as it stands. Account and payload checks answer bad input with an XtreamException,
 * while the category and list parsers answer it with an empty result. Byte-order marks come up in
 * several tests because the first one is dropped before the text is read.
 */
#include <gtest/gtest.h>

#include "core/time/instant.h"
#include "infrastructure/xtream/xtream_client.h"
#include "support/isolated_text.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace nimbral {
namespace {

using nimbral::testing::isolated;

using json::Json;

// The failure an expression throws, or a title that makes the expectation fail.
template <typename Call> XtreamException xtreamFailure(Call call) {
    // An exception of another type is not caught here and fails the running test, so it cannot
    // pass for a refusal.
    try {
        call();
    } catch (const XtreamException &e) {
        return e;
    }
    return XtreamException(u"<no XtreamException>"_s, {});
}

// Joins plain text without escaping or checking it, so rest has to bring its own leading comma:
// members "auth":1 and rest ,"server_info":{} give {"user_info":{"auth":1},"server_info":{}}.
QString userInfoReply(const QString &members, const QString &rest = {}) {
    return u"{\"user_info\":{"_s + members + u"}"_s + rest + u"}"_s;
}

// The JSON value has to match exactly. The number 1, also written 1.0, the boolean true and the
// strings "1" and "true" pass; "True" fails on its case, " 1" on its space, and null or a list
// does not count as a login.
TEST(XtreamAccountAuthTest, OnlyTheExactAuthValuesPass) {
    struct Case {
        const char *auth;
        bool passes;
    };
    const Case cases[] = {
        {"1", true},      {"1.0", true},   {"\"1\"", true},     {"true", true},     {"\"true\"", true},
        {"0", false},     {"2", false},    {"\"True\"", false}, {"\"yes\"", false}, {"\" 1\"", false},
        {"false", false}, {"null", false}, {"[1]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.auth);
        const QString body = userInfoReply(u"\"auth\":"_s + QString::fromUtf8(c.auth));
        if (c.passes) {
            EXPECT_EQ(XtreamClient::parseAccountAuthResponse(body).status(), "Active");
        } else {
            // The body has no message member, which brings up the fixed wording; in the same way
            // the missing status reads as "Active" above.
            const XtreamException e = xtreamFailure([&] { XtreamClient::parseAccountAuthResponse(body); });
            EXPECT_EQ(e.title(), "Invalid Xtream Credentials");
            EXPECT_EQ(e.message(), "The username or password was rejected by the Xtream server.");
        }
    }
}

// The cases go from the outside in: text that is not JSON, JSON that is not an object, an object
// whose user_info is missing or not an object, a rejected auth value, and last an accepted auth
// with a status other than active.
TEST(XtreamAccountAuthTest, ReportsWhyALoginReplyIsRefused) {
    struct Case {
        QString body;
        QString title;
        QString message;
    };
    // The server's words are trimmed before they are shown, and a message of blanks counts as
    // none. In the row with the renewal address, \n is a JSON escape that parsing turns into a
    // real line break. The rows with U+202E expect a U+202C after the words, which closes the
    // override before the isolate ends.
    const Case cases[] = {
        {"<html>login</html>", "Invalid Xtream Server Response",
         "The server did not return valid Xtream JSON. Verify the Server URL and port, and ensure you are not "
         "entering an M3U playlist link in the Server URL field."},
        {"[1,2]", "Unexpected Xtream API Format", "The server response did not contain Xtream account metadata."},
        {"\"text\"", "Unexpected Xtream API Format", "The server response did not contain Xtream account metadata."},
        {R"({"server_info":{}})", "Authentication Failed",
         "Invalid Xtream Codes credentials or unrecognized server response."},
        {R"({"user_info":[]})", "Authentication Failed",
         "Invalid Xtream Codes credentials or unrecognized server response."},
        {userInfoReply(R"("auth":0,"message":"  Max connections reached  ")"), "Invalid Xtream Credentials",
         "Server message: " + isolated("Max connections reached")},
        // The provider's words are isolated whole: an override stays inside, a break becomes a space, and an
        // address at their end keeps the isolate's closing mark out of the redaction's reach.
        {userInfoReply(u"\"auth\":0,\"message\":\"\u202Edetinil\\nRenew at http://pay.example/renew\""_s),
         "Invalid Xtream Credentials",
         "Server message: " + isolated(u"\u202Edetinil Renew at http://pay.example/renew\u202C"_s)},
        {userInfoReply(R"("auth":0,"message":"   ")"), "Invalid Xtream Credentials",
         "The username or password was rejected by the Xtream server."},
        {userInfoReply(R"("auth":1,"status":" Expired ")"), "Account " + isolated("Expired"),
         "Your Xtream Codes subscription authenticated, but its status is \"" + isolated("Expired") + "\"."},
        {userInfoReply(R"("auth":1,"status":"Banned")"), "Account " + isolated("Banned"),
         "Your Xtream Codes subscription authenticated, but its status is \"" + isolated("Banned") + "\"."},
        {userInfoReply(u"\"auth\":1,\"status\":\"\u202Edennab\""_s), "Account " + isolated(u"\u202Edennab\u202C"_s),
         "Your Xtream Codes subscription authenticated, but its status is \"" + isolated(u"\u202Edennab\u202C"_s) +
             "\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const XtreamException e = xtreamFailure([&] { XtreamClient::parseAccountAuthResponse(c.body); });
        EXPECT_EQ(e.title(), c.title);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_FALSE(e.technicalDetails().has_value());
        EXPECT_EQ(QString::fromUtf8(e.what()), c.title + u": "_s + c.message);
    }
}

TEST(XtreamAccountAuthTest, ReadsStatusTrialConnectionsFormatsAndZone) {
    struct Case {
        QString body;
        QString status;
        // Set by a TRIAL status or by an is_trial of 1 or "1"; the boolean true does not count
        // here, though it does in auth and is_unlimited.
        bool isTrial;
        // This and max take a whole number or a string that holds one, spaces around it allowed: "
        // 5 " gives 5, while "two" and "2.0" give no value and no failure.
        std::optional<int64_t> active;
        std::optional<int64_t> max;
        // List entries are trimmed and lowercased, a number becomes its text, and null, empty and
        // object entries fall out, so six entries yield ts, m3u8 and 7. A bare string in place of
        // the list yields nothing.
        QStringList formats;
        // An empty timezone string stays an empty value. No value stands for a missing timezone or
        // a server_info that is not an object.
        std::optional<QString> zone;
    };
    const Case cases[] = {
        {userInfoReply(R"("auth":1)"), "Active", false, std::nullopt, std::nullopt, {}, std::nullopt},
        {userInfoReply(R"("auth":1,"status":"  ")"), "Active", false, std::nullopt, std::nullopt, {}, std::nullopt},
        {userInfoReply(R"("auth":1,"status":"TRIAL")"), "TRIAL", true, std::nullopt, std::nullopt, {}, std::nullopt},
        {userInfoReply(R"("auth":"1","status":"active","is_trial":"1","active_cons":2,"max_connections":" 5 ")"),
         "active",
         true,
         2,
         5,
         {},
         std::nullopt},
        {userInfoReply(R"("auth":1,"is_trial":1,"active_cons":"two","max_connections":"2.0")"),
         "Active",
         true,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
        {userInfoReply(R"("auth":1,"is_trial":true)"), "Active", false, std::nullopt, std::nullopt, {}, std::nullopt},
        {userInfoReply(R"("auth":1,"allowed_output_formats":[" TS ",null,"m3u8","",7,{"a":1}])"),
         "Active",
         false,
         std::nullopt,
         std::nullopt,
         {"ts", "m3u8", "7"},
         std::nullopt},
        {userInfoReply(R"("auth":1,"allowed_output_formats":"ts")"),
         "Active",
         false,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
        {userInfoReply(R"("auth":1)", R"(,"server_info":{"timezone":" America/New_York "})"),
         "Active",
         false,
         std::nullopt,
         std::nullopt,
         {},
         "America/New_York"},
        {userInfoReply(R"("auth":1)", R"(,"server_info":{"timezone":""})"),
         "Active",
         false,
         std::nullopt,
         std::nullopt,
         {},
         ""},
        {userInfoReply(R"("auth":1)", R"(,"server_info":{"time_now":"x"})"),
         "Active",
         false,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
        {userInfoReply(R"("auth":1)", R"(,"server_info":"UTC")"),
         "Active",
         false,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const XtreamAccountInfo info = XtreamClient::parseAccountAuthResponse(c.body);
        EXPECT_EQ(info.status(), c.status);
        EXPECT_EQ(info.isTrial(), c.isTrial);
        EXPECT_EQ(info.activeConnections(), c.active);
        EXPECT_EQ(info.maxConnections(), c.max);
        EXPECT_EQ(info.allowedOutputFormats(), c.formats);
        EXPECT_EQ(info.serverTimezone(), c.zone);
    }
}

TEST(XtreamAccountAuthTest, ReadsExpiryAndUnlimitedFlags) {
    // Has to be in place before the parser runs and last to the end of the test, since the final
    // expectation reads the expiry in Berlin local time.
    const testing::ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        const char *members;
        std::optional<int64_t> expirySeconds;
        bool unlimited;
    };
    // A date needs a positive whole number of seconds, as a number or as a string with optional
    // spaces and plus sign. 99999999999999999 seconds would be about 10^20 milliseconds, while an
    // int64_t ends near 9.22 * 10^18. The words Lifetime, NEVER and no_limit set the flag even
    // against is_unlimited false. Between the two flag members, is_unlimited decides when it is
    // present and not null, so 0 beats unlimited true. A date and a set flag can stand together.
    const Case cases[] = {
        {R"("exp_date":"1767225600")", 1767225600, false},
        {R"("exp_date":1767225600)", 1767225600, false},
        {R"("exp_date":" +1 ")", 1, false},
        {R"("exp_date":"0")", std::nullopt, false},
        {R"("exp_date":"-5")", std::nullopt, false},
        {R"("exp_date":"null")", std::nullopt, false},
        {R"("exp_date":"NULL")", std::nullopt, false},
        {R"("exp_date":null)", std::nullopt, false},
        {R"("exp_date":"")", std::nullopt, false},
        {R"("exp_date":"2026-03-09")", std::nullopt, false},
        {R"("exp_date":1767225600.0)", std::nullopt, false},
        {R"("exp_date":"99999999999999999")", std::nullopt, false}, // beyond any representable instant
        {R"("exp_date":"Lifetime","is_unlimited":false)", std::nullopt, true},
        {R"("exp_date":" NEVER ")", std::nullopt, true},
        {R"("exp_date":"no_limit")", std::nullopt, true},
        {R"("exp_date":"1767225600","is_unlimited":true)", 1767225600, true},
        {R"("is_unlimited":"1")", std::nullopt, true},
        {R"("is_unlimited":" True ")", std::nullopt, true},
        {R"("is_unlimited":1.0)", std::nullopt, true},
        {R"("is_unlimited":0,"unlimited":true)", std::nullopt, false},
        {R"("is_unlimited":null,"unlimited":"true")", std::nullopt, true},
        {R"("unlimited":"yes")", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members);
        const XtreamAccountInfo info =
            XtreamClient::parseAccountAuthResponse(userInfoReply(u"\"auth\":1,"_s + QString::fromUtf8(c.members)));
        EXPECT_EQ(info.isExpirationUnlimited(), c.unlimited);
        // An ASSERT, because the lines below dereference the date and must not run when it is
        // unexpectedly absent.
        ASSERT_EQ(info.expirationDate().has_value(), c.expirySeconds.has_value());
        if (!c.expirySeconds) continue;
        EXPECT_FALSE(info.expirationDate()->isUtc());
        EXPECT_EQ(info.expirationDate()->millis(), *c.expirySeconds * 1000);
    }
    // 1767225600 is 2026-01-01T00:00Z, which Berlin shows as one in the morning.
    const XtreamAccountInfo info =
        XtreamClient::parseAccountAuthResponse(userInfoReply(R"("auth":1,"exp_date":1767225600)"));
    EXPECT_EQ(info.expirationDate()->toIso(), "2026-01-01T01:00:00.000");
}

// The mark is taken out of the raw text before the JSON is parsed, so a mark inside a value is
// lost if no other stands before it.
TEST(XtreamAccountAuthTest, RemovesOnlyTheFirstByteOrderMarkWhereverItStands) {
    const QString marked = userInfoReply(u"\"auth\":1,\"status\":\"Act\uFEFFive\""_s);
    EXPECT_EQ(XtreamClient::parseAccountAuthResponse(u"\uFEFF  "_s + userInfoReply(u"\"auth\":1"_s)).status(),
              "Active");
    EXPECT_EQ(XtreamClient::parseAccountAuthResponse(u"  "_s + marked).status(), "Active");
    // With a leading mark, the one inside the status is the second and stays.
    const XtreamException e = xtreamFailure([&] { XtreamClient::parseAccountAuthResponse(u"\uFEFF"_s + marked); });
    // With the mark left in, the status no longer spells Active, so the account is refused and the
    // title shows the status as sent.
    EXPECT_EQ(e.title(), "Account " + isolated(u"Act\uFEFFive"_s));
}

// A body whose last character does not close its opening bracket counts as cut off, which takes in
// {"a":1] and an HTML page. With matching brackets but bad content, as in [1,], it is malformed.
// Blank bodies have their own title, and U+3000 counts as white space there.
TEST(XtreamPayloadSummaryTest, TellsEmptyFromFilledAndRejectsDamagedPayloads) {
    struct Case {
        QString body;
        std::optional<bool> empty; // none: fails with `title`
        QString title;
        QString message;
    };
    const QString label = u"VOD streams"_s;
    // An object with account metadata still passes as a catalog if another member holds an object,
    // such as "3" with a name. The list under "other" does not save its row, which is reported as
    // account status.
    const Case cases[] = {
        {"[]", true, {}, {}},
        {" \n[ ]\t", true, {}, {}},
        {"[\uFEFF]", true, {}, {}},
        {"\uFEFF[]", true, {}, {}},
        {R"([{"stream_id":1}])", false, {}, {}},
        {"[0]", false, {}, {}},
        {"{}", true, {}, {}},
        {R"({"1":{"stream_id":1}})", false, {}, {}},
        {R"({"user_info":{"auth":1},"server_info":{"x":1},"3":{"name":"Film"}})", false, {}, {}},
        {R"({"user_info":{"auth":1},"server_info":{"url":"x"}})", std::nullopt, "Unexpected VOD streams Response",
         "The server returned account status metadata instead of the VOD streams catalog."},
        {R"({"server_info":{"url":"x"},"other":[{"name":"x"}]})", std::nullopt, "Unexpected VOD streams Response",
         "The server returned account status metadata instead of the VOD streams catalog."},
        {"", std::nullopt, "Empty VOD streams Response", "The server returned an empty body for VOD streams."},
        {" \uFEFF\u3000", std::nullopt, "Empty VOD streams Response",
         "The server returned an empty body for VOD streams."},
        {R"([{"stream_id":1},{"stream_)", std::nullopt, "Truncated VOD streams Response",
         "The server closed the connection before completing the VOD streams JSON payload."},
        {R"({"a":1])", std::nullopt, "Truncated VOD streams Response",
         "The server closed the connection before completing the VOD streams JSON payload."},
        {"<html></html>", std::nullopt, "Truncated VOD streams Response",
         "The server closed the connection before completing the VOD streams JSON payload."},
        {"[1,]", std::nullopt, "Malformed VOD streams JSON",
         "The server returned invalid JSON while loading VOD streams."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Asks whether an answer is expected at all, not whether it is true; the rows with false
        // come in here too.
        if (c.empty) {
            EXPECT_EQ(XtreamClient::_validateCatalogPayloadSummary(c.body, label), *c.empty);
            continue;
        }
        const XtreamException e = xtreamFailure([&] { XtreamClient::_validateCatalogPayloadSummary(c.body, label); });
        EXPECT_EQ(e.title(), c.title);
        EXPECT_EQ(e.message(), c.message);
    }
}

// Beyond the limit a payload with matching brackets is reported as filled without a look at its
// content. The length is taken after the first byte-order mark is dropped, so 65536 units plus one
// mark are still decoded.
TEST(XtreamPayloadSummaryTest, DecodesOnlyPayloadsUpTo65536CodeUnits) {
    // Invalid JSON shows whether the test decoded: a decoded one fails as malformed.
    const auto brokenOfUnits = [](qsizetype units) { return u"["_s + QString(units - 2, u'x') + u"]"_s; };
    struct Case {
        const char *name;
        QString body;
        bool decoded;
    };
    // brokenOfUnits counts the brackets in: 65536 gives 65534 times x between them. Inserting at 1
    // puts the mark behind the opening bracket and makes the text one unit longer.
    const Case cases[] = {
        {"65536 units", brokenOfUnits(65536), true},
        {"65537 units", brokenOfUnits(65537), false},
        // 32768 emoji are 65536 units plus the brackets: long by units though short by characters.
        {"non-BMP, 65538 units", u"["_s + QString(u"\U0001F600"_s).repeated(32768) + u"]"_s, false},
        {"65537 units with an inner byte-order mark", brokenOfUnits(65536).insert(1, QChar(0xFEFF)), true},
        {"65538 units with an inner byte-order mark", brokenOfUnits(65537).insert(1, QChar(0xFEFF)), false},
        {"65536 units after a leading mark", u"\uFEFF"_s + brokenOfUnits(65536), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decoded) {
            EXPECT_THROW(XtreamClient::_validateCatalogPayloadSummary(c.body, u"Live TV streams"_s), XtreamException);
        } else {
            EXPECT_FALSE(XtreamClient::_validateCatalogPayloadSummary(c.body, u"Live TV streams"_s));
        }
    }
}

// A bad entry is skipped and a bad body gives an empty map without an exception, so the result
// does not tell a broken reply from one without categories.
TEST(XtreamCategoriesMapTest, KeepsNamedCategoriesInServerOrder) {
    struct Case {
        const char *name;
        QString body;
        // Pairs in a vector make the order part of the comparison. Ids end up as text, so the
        // number 99 becomes "99"; the keys a and b of the outer object play no part.
        std::vector<std::pair<QString, QString>> expected;
    };
    // An entry needs an id that is not blank and a name that is not null, so one of the seven in
    // the third row remains. With a repeated id, Old, Two, New comes out as New first and Two
    // second.
    const Case cases[] = {
        {"list",
         R"([{"category_id":"7","category_name":" News "},{"category_id":99,"category_name":"Sport"}])",
         {{"7", "News"}, {"99", "Sport"}}},
        {"object of objects",
         R"({"a":{"category_id":"2","category_name":"Kids"},"b":{"category_id":"1","category_name":"Films"}})",
         {{"2", "Kids"}, {"1", "Films"}}},
        {"unusable entries left out",
         R"([{"category_id":"1"},{"category_id":" ","category_name":"Blank"},{"category_name":"No id"},)"
         R"({"category_id":"2","category_name":null},5,"x",{"category_id":"3","category_name":"Ok"}])",
         {{"3", "Ok"}}},
        {"a repeated id keeps its place and takes the later name",
         R"([{"category_id":"1","category_name":"Old"},{"category_id":"2","category_name":"Two"},)"
         R"({"category_id":"1","category_name":"New"}])",
         {{"1", "New"}, {"2", "Two"}}},
        {"with a byte-order mark", u"\uFEFF[{\"category_id\":\"1\",\"category_name\":\"A\"}]"_s, {{"1", "A"}}},
        {"not JSON", "<html>", {}},
        {"scalar", "42", {}},
        {"empty", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const XtreamCategoryMap map = XtreamClient::_parseCategoriesMap(c.body);
        EXPECT_EQ(map.entries(), c.expected);
    }
}

// An object gives up its values in written order and loses its keys, so b comes out before a. With
// nothing but account metadata the result is empty; with one more item the user_info value is
// returned as well, ahead of that item.
TEST(XtreamJsonListTest, ReturnsListElementsOrObjectValuesOnly) {
    struct Case {
        const char *name;
        QString body;
        QByteArray expected; // the elements as a compact JSON list
    };
    const Case cases[] = {
        {"list", R"([{"stream_id":1},2,"x"])", R"([{"stream_id":1},2,"x"])"},
        {"object without account metadata", R"({"b":{"name":"B"},"a":3})", R"([{"name":"B"},3])"},
        {"account metadata only", R"({"user_info":{"auth":1},"server_info":{"url":"x"}})", "[]"},
        {"account metadata with items", R"({"user_info":{},"1":{"series_id":5}})", R"([{},{"series_id":5}])"},
        {"scalar", "7", "[]"},
        {"broken", "[1,", "[]"},
        {"blank", " ", "[]"},
        {"byte-order mark inside a value", u"[\"a\uFEFFb\"]"_s, R"(["ab"])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Json> values = XtreamClient::_decodeJsonList(c.body);
        EXPECT_EQ(json::dump(Json(values)), c.expected);
    }
}

} // namespace
} // namespace nimbral
