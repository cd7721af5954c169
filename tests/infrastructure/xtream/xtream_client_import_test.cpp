/*
 * Exercises connectAndLoadLibrary, the full import of an account, from the typed credentials to
 * the finished document, against scripted servers on loopback. The fixture gathers what an import
 * leaves behind besides its document: phases, pauses before retries and log lines. These pile up
 * over a test, so tests that run several imports clear what they compare. Account failures end an
 * import with an exception, while a failed catalogue section is normally kept as an error inside
 * the document. The later tests cover cut transfers, cancelling and keeping the credentials out of
 * texts that are shown or logged.
 */
#include <gtest/gtest.h>

#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/display_bound.h"
#include "core/text/percent_codec.h"
#include "infrastructure/xtream/mock_player_api.h"
#include "infrastructure/xtream/xtream_client.h"
#include "support/cut_replies.h"
#include "support/import_phase_report.h"
#include "support/isolated_text.h"
#include "support/kept_texts.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::closedPort;
using nimbral::testing::cutBeforeLastChunk;
using nimbral::testing::cutByLength;
using nimbral::testing::isolated;
using nimbral::testing::MockPlayerApi;
using nimbral::testing::Phase;
using nimbral::testing::PlainTextServer;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;
using nimbral::testing::SilentTcpServer;
using nimbral::testing::withStatusLine;

namespace nimbral {
namespace {

// A list of twelve categories, from {"category_id":"1","category_name":"C1"} to number 12. The
// comma goes before each element but the first. The retry tests find the count again in messages
// such as "despite 12 categories".
const QByteArray kTwelveCategories = [] {
    QByteArray body = "[";
    for (int i = 1; i <= 12; ++i)
        body += (i > 1 ? "," : "") + QByteArray(R"({"category_id":")") + QByteArray::number(i) +
                R"(","category_name":"C)" + QByteArray::number(i) + "\"}";
    return body + "]";
}();

// The body is valid JSON, so the status code is what makes such a reply fail.
ScriptedResponse status(int code) {
    return MockPlayerApi::json("{}", code);
}

class XtreamImportTest : public ::testing::Test {
protected:
    XtreamImportTest() {
        settings.accountCheckTimeout = 5s;
        settings.catalogTimeout = 5s;
        // Notes the wanted length and returns a finished task, so a retry follows without real
        // waiting. onPause is looked up at the time of the pause, which lets a test set it long
        // after this constructor has run.
        settings.pause = [this](std::chrono::milliseconds duration) {
            pauses.push_back(duration);
            if (onPause) onPause();
            return testing::finishedTask();
        };
    }

    XtreamCredentials credentials() const {
        return {api.serverUrl(), u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs};
    }
    // The address without a path, as the messages and log lines name the server.
    QString host() const { return api.server.baseUrl(); }

    // Makes a new client for each import, so a test can change the settings up to this call.
    PlaylistDocumentPtr import(XtreamCredentials typed, QString title = {}) {
        const XtreamClient client(logger, settings);
        return runTask(client.connectAndLoadLibrary(std::move(typed), std::move(title), recordPhases(), token),
                       nimbral::testing::kPatientWait);
    }
    PlaylistDocumentPtr import() { return import(credentials()); }

    // Returns the exception for its texts to be compared. Other exceptions, a cancellation for
    // instance, pass through and fail the test.
    XtreamException importFailure(XtreamCredentials typed) {
        try {
            import(std::move(typed));
        } catch (const XtreamException &e) {
            return e;
        }
        // Reached when the import succeeded. It throws because the function has to return a value,
        // which rules out GoogleTest's fatal assertions here.
        throw std::logic_error("the import did not fail with XtreamException");
    }
    XtreamException importFailure() { return importFailure(credentials()); }

    // The callback writes into the fixture, so it must not be called after the test has ended.
    XtreamClient::PhaseCallback recordPhases() {
        return [this](ImportPhase phase, const QString &text) { phases.push_back({phase, text}); };
    }

    QStringList logLines(LogLevel level) const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries()) {
            // Checks the tag of each entry that is passed over as well, so a call for one level
            // covers the whole log.
            EXPECT_EQ(entry.tag(), "XtreamClient");
            if (entry.level() == level) lines << entry.message();
        }
        return lines;
    }

    MockPlayerApi api;
    SafeLogger logger{std::nullopt, false};
    XtreamClientSettings settings;
    std::vector<std::chrono::milliseconds> pauses;
    // Runs inside a retry pause, after its length was noted; empty unless a test sets it.
    std::function<void()> onPause;
    std::vector<Phase> phases;
    // Shared with the running import, so a timer or a pause can cancel it from outside. A test
    // with several cancellations needs a new token for each.
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

TEST_F(XtreamImportTest, ImportsAnAccountSectionBySectionReportingPhasesInOrder) {
    api.reply("get_live_categories", R"([{"category_id":"7","category_name":"News"}])");
    api.reply("get_live_streams", R"([{"stream_id":11,"name":"One","category_id":"7"}])");
    api.reply("get_vod_categories", R"([{"category_id":"3","category_name":"Drama"}])");
    api.reply("get_vod_streams", R"([{"stream_id":21,"name":"Film","category_id":"3"}])");
    // No series categories are scripted, so that request gets the mock's empty list and the show
    // is still expected in the document.
    api.reply("get_series", R"([{"series_id":31,"name":"Show"}])");
    XtreamCredentials typed = credentials();
    // Typed as a user might paste it: blanks and a tab around the values, and the API's own path
    // behind the server address. The requests checked below have to carry the trimmed values and
    // the path just once.
    typed.username = u"  importUser "_s;
    typed.password = u"\timportPass  "_s;
    typed.serverUrl = u"  "_s + api.serverUrl() + u"/player_api.php "_s;

    const PlaylistDocumentPtr document = import(typed, u"Living Room"_s);

    // The whole order is fixed: the account check first, then for each section the categories
    // before the items, with live TV, movies and series one after another.
    EXPECT_EQ(api.actions(), QStringList({"", "get_live_categories", "get_live_streams", "get_vod_categories",
                                          "get_vod_streams", "get_series_categories", "get_series"}));
    for (const auto &request : api.server.requests()) {
        SCOPED_TRACE(request.target.toStdString());
        EXPECT_TRUE(request.target.startsWith("/player_api.php?username=importUser&password=importPass"));
    }
    const std::vector<Phase> expected{
        {ImportPhase::connecting, "Connecting — Validating Xtream account at " + host() + "..."},
        {ImportPhase::fetchingContent, "Fetching Content (1/3) — Downloading Live TV categories & channels..."},
        {ImportPhase::fetchingContent, "Fetching Content (2/3) — Downloading Movies (VOD) catalog..."},
        {ImportPhase::fetchingContent, "Fetching Content (3/3) — Downloading Series catalog..."},
        {ImportPhase::processing, "Processing — Indexing Live TV, Movies & Series on a background worker..."},
    };
    EXPECT_EQ(phases, expected);

    EXPECT_EQ(document->title(), "Living Room");
    EXPECT_EQ(document->sanitizedSourceLabel(), host());
    ASSERT_EQ(document->channels().size(), 1u);
    // The .ts ending comes from the stream format in the credentials, while the movie below ends
    // in .mp4 although its item names no container.
    EXPECT_EQ(document->channels().front()->streamUrl(), host() + "/live/importUser/importPass/11.ts");
    EXPECT_EQ(document->channels().front()->group(), "News");
    EXPECT_EQ(document->movies().front()->streamUrl(), host() + "/movie/importUser/importPass/21.mp4");
    EXPECT_EQ(document->series().front()->id(), "xtream_series_31");
    ASSERT_TRUE(document->xtreamAccountInfo().has_value());
    EXPECT_EQ(document->xtreamAccountInfo()->serverTimezone(), u"Europe/Berlin"_s);
    EXPECT_TRUE(document->sectionErrors().empty());
    // No pause means that no request was tried a second time.
    EXPECT_TRUE(pauses.empty());

    const QStringList info = logLines(LogLevel::info);
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(info[0], "Connecting to Xtream Codes server at " + host() + " (format: ts)");
    EXPECT_EQ(info[1], "Authenticated with " + host() + ": status=Active, formats=m3u8,ts");
    // Only the start of the line is compared because it ends in a measured duration, and this
    // fixture leaves the client's real time source in place.
    EXPECT_TRUE(
        info[2].startsWith("Loaded Xtream library from " + host() + ": 1 live channels, 1 movies, 1 series in "))
        << info[2].toStdString();
    EXPECT_TRUE(logLines(LogLevel::warning).isEmpty());
}

TEST_F(XtreamImportTest, ChecksWhatWasTypedBeforeAnyRequest) {
    struct Case {
        QString username;
        QString password;
        QString server;
        QString title;
        QString message;
    };
    const QString url = api.serverUrl();
    // The first row leaves both fields blank and expects the user name to be asked for, which
    // fixes the order of the checks. The second uses a no-break space, which has to count as blank
    // too. For bad addresses the expected message comes from the sanitizer, so the test pins that
    // the client passes it on unchanged.
    const Case cases[] = {
        {"", "", url, "Username Required", "Please enter your Xtream Codes username."},
        {" \u00a0", "typedPass", url, "Username Required", "Please enter your Xtream Codes username."},
        {"typedUser", "   ", url, "Password Required", "Please enter your Xtream Codes password."},
        {"typedUser", "typedPass", "", "Invalid Server URL", *UrlSanitizer::normalizeXtreamServerUrl(u"").errorMessage},
        {"typedUser", "typedPass", "ftp://tv.example", "Invalid Server URL",
         *UrlSanitizer::normalizeXtreamServerUrl(u"ftp://tv.example").errorMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.username + "|" + c.password + "|" + c.server).toStdString());
        // The credentials start with the server, while a Case starts with the user name, hence the
        // changed order.
        const XtreamException e = importFailure({c.server, c.username, c.password, XtreamStreamFormat::mpegTs});
        EXPECT_EQ(e.title(), c.title);
        EXPECT_EQ(e.message(), c.message);
    }
    // Refused input leaves no trace: no request, no log line and no phase.
    EXPECT_TRUE(api.server.requests().isEmpty());
    EXPECT_TRUE(logger.entries().isEmpty());
    EXPECT_TRUE(phases.empty());
}

TEST_F(XtreamImportTest, AFailedAccountCheckEndsTheImport) {
    struct Case {
        ScriptedResponse reply;
        QString title;
        QString message;
    };
    // The first three rows fail by HTTP status. The next three arrive with status 200 and fail by
    // what they say: auth 0 with a message, the same quoting the user name, and auth 1 given as a
    // text with a status that is not active. The last two are bodies without usable JSON, a
    // playlist and a lone blank.
    const Case cases[] = {
        {status(401), "Authentication Rejected (HTTP 401)",
         "The Xtream server rejected the login credentials or blocked access (HTTP 401). Verify your username and "
         "password."},
        {status(404), "Xtream API Endpoint Not Found (HTTP 404)",
         "Could not find /player_api.php on this server. Check the Server URL and port number."},
        {status(502), "Xtream Server Error (HTTP 502)",
         "The server returned HTTP 502 while requesting Authentication."},
        {MockPlayerApi::json(R"({"user_info":{"auth":0,"message":"Account disabled"}})"), "Invalid Xtream Credentials",
         "Server message: " + isolated("Account disabled")},
        // A refusal that quotes the user name back shows it masked, inside the isolate.
        {MockPlayerApi::json(R"({"user_info":{"auth":0,"message":"User importUser is disabled"}})"),
         "Invalid Xtream Credentials", "Server message: " + isolated("User <redacted> is disabled")},
        {MockPlayerApi::json(R"({"user_info":{"auth":"1","status":"Expired"}})"), "Account " + isolated("Expired"),
         "Your Xtream Codes subscription authenticated, but its status is \"" + isolated("Expired") + "\"."},
        {MockPlayerApi::json("#EXTM3U"), "Invalid Xtream Server Response",
         "The server did not return valid Xtream JSON. Verify the Server URL and port, and ensure you are not "
         "entering an M3U playlist link in the Server URL field."},
        {MockPlayerApi::json(" "), "Empty Server Response",
         "The Xtream server returned an empty response during Authentication."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // A server for each case, so the request list below belongs to this case alone.
        MockPlayerApi server;
        server.script("", {c.reply});
        const XtreamException e =
            importFailure({server.serverUrl(), u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs});
        EXPECT_EQ(e.title(), c.title);
        EXPECT_EQ(e.message(), c.message);
        // One request in total: the account check is not retried, not even after a 502, and no
        // catalogue request follows it.
        EXPECT_EQ(server.actions(), QStringList({""}));
        // The log holds no isolates: its line escapes every direction mark anyway.
        const auto plain = [](QString text) { return text.remove(QChar(0x2068)).remove(QChar(0x2069)); };
        // The log is not cleared between the cases, so the line of this case is the last one.
        EXPECT_EQ(logLines(LogLevel::warning).last(),
                  "Xtream error on " + server.server.baseUrl() + ": " + plain(c.title) + " — " + plain(c.message));
    }
}

// The account check's texts are cut where its reply is read, whether the login passes or is refused, and the
// log says once what went. A refusal's words are redacted before the cut, so a password the cut would split is
// still masked.
TEST_F(XtreamImportTest, AHostileAccountCheckIsCutWhereItIsReadAndTheLogSaysWhatWentOnce) {
    const QByteArray megabyte(1024 * 1024, 'M');
    // The expected texts come from the same bounding function and limits that the display uses, so
    // a changed limit does not need a change here.
    const QString cutMessage = text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownMessageLimit);
    const QString cutName = text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownNameLimit);
    // Five characters short of the message limit. A ten-letter password placed behind it begins
    // before the cut and ends after it. Cutting first would leave "impor", which a search for the
    // whole password would miss.
    const QByteArray beforePassword(text::kShownMessageLimit - 5, 'x');
    struct Case {
        const char *what;
        QByteArray userInfo;
        QString title;
        QString message;
    };
    // In the middle row the expected text puts <redacted> in place of the password and cuts
    // afterwards, so part of the mark itself falls to the cut. This is the result of redacting
    // first; the other order would give different words.
    const Case refusals[] = {
        {"a megabyte server message", R"("auth":0,"message":")" + megabyte + '"', u"Invalid Xtream Credentials"_s,
         u"Server message: "_s + isolated(cutMessage)},
        {"a password across the cut", R"("auth":0,"message":")" + beforePassword + "importPass" + megabyte + '"',
         u"Invalid Xtream Credentials"_s,
         u"Server message: "_s + isolated(text::boundForDisplay(QString::fromLatin1(beforePassword) + u"<redacted>"_s,
                                                                text::kShownMessageLimit))},
        {"a megabyte status", R"("auth":1,"status":")" + megabyte + '"', u"Account "_s + isolated(cutName),
         u"Your Xtream Codes subscription authenticated, but its status is \""_s + isolated(cutName) + u"\"."_s},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.what);
        MockPlayerApi server;
        server.reply("", R"({"user_info":{)" + c.userInfo + "}}");
        logger.clear();
        const XtreamException e =
            importFailure({server.serverUrl(), u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs});
        testing::expectKept({{"the title", e.title(), c.title}, {"the message", e.message(), c.message}});
        const QStringList warnings = logLines(LogLevel::warning);
        // The first line tells of the cut, the second of the failed import. The cut is counted
        // once although the text goes into both the message and the log.
        ASSERT_EQ(warnings.size(), 2);
        EXPECT_EQ(warnings[0],
                  u"Account check ("_s + server.server.baseUrl() + u"): cut 1 text(s) to their length bound."_s);
    }

    // The login passes this time. One output format and the time zone are too long, which makes
    // the two cut texts of the warning, while the short format "ts" stays whole.
    api.reply("", R"({"user_info":{"auth":1,"allowed_output_formats":[")" + megabyte + R"(","ts"]},)" +
                      R"("server_info":{"timezone":")" + megabyte + R"("}})");
    logger.clear();
    const PlaylistDocumentPtr document = import();
    ASSERT_TRUE(document->xtreamAccountInfo().has_value());
    const XtreamAccountInfo &account = *document->xtreamAccountInfo();
    ASSERT_EQ(account.allowedOutputFormats().size(), 2);
    // The format is expected in lower case because formats are stored that way; the time zone
    // keeps its capitals.
    testing::expectKept({
        {"an output format", account.allowedOutputFormats().front(), cutName.toLower()},
        {"the server's time zone", account.serverTimezone().value_or(QString()), cutName},
    });
    EXPECT_EQ(logLines(LogLevel::warning),
              QStringList{u"Account check ("_s + host() + u"): cut 2 text(s) to their length bound."_s});

    // A server lists two or three formats; one that lists a hundred thousand keeps its first, and the line that
    // names them after the sign-in stays short.
    QByteArray formats = R"("m3u8")";
    // Adds f1 to f99999 behind m3u8, which makes 100000 formats.
    for (int i = 1; i < 100'000; ++i)
        formats += R"(,"f)" + QByteArray::number(i) + '"';
    api.reply("", R"({"user_info":{"auth":1,"allowed_output_formats":[)" + formats + "]}}");
    logger.clear();
    const PlaylistDocumentPtr listing = import();
    ASSERT_TRUE(listing->xtreamAccountInfo().has_value());
    const QStringList kept = listing->xtreamAccountInfo()->allowedOutputFormats();
    // Sixteen are kept from the front: m3u8 and then f1 to f15, which is why the last one is f15.
    ASSERT_EQ(kept.size(), 16);
    EXPECT_EQ(kept.front(), u"m3u8"_s);
    EXPECT_EQ(kept.back(), u"f15"_s);
    EXPECT_EQ(logLines(LogLevel::warning),
              QStringList{u"Account check ("_s + host() + u"): kept 16 of 100000 output formats."_s});
    const QStringList infos = logLines(LogLevel::info);
    const auto named = std::find_if(infos.begin(), infos.end(),
                                    [](const QString &line) { return line.startsWith(u"Authenticated with "_s); });
    ASSERT_NE(named, infos.end());
    // The line has to end with exactly the kept formats. Should it fail, only 200 characters are
    // printed, since the line might then hold the full list.
    EXPECT_TRUE(named->endsWith(u", formats="_s + kept.join(u','))) << named->left(200).toStdString();
}

TEST_F(XtreamImportTest, RetriesEachCatalogueRequestOnceOnAFreshConnection) {
    // Silent replies have to run into this limit, and a row with two of them waits for it twice,
    // so it is kept short.
    settings.catalogTimeout = 400ms;
    // Carries both kinds of id, so the same list serves for live streams, movies and series.
    const QByteArray items = R"([{"stream_id":1,"series_id":1,"name":"Item"}])";
    // scripts holds the replies that differ from the mock's defaults; the other members are what
    // is expected. pauses and warnings are compared as whole lists, in order, so an extra retry or
    // log line fails the row too.
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QList<ScriptedResponse>>> scripts;
        std::vector<std::pair<ContentSection, QString>> errors;
        std::vector<std::chrono::milliseconds> pauses;
        std::vector<std::pair<QString, qsizetype>> requests;
        QStringList warnings;
    };
    // A retried category request waits 450 ms and a retried item list 650 ms. In the first row the
    // categories fail twice, which gives one pause of 450 ms, and the empty live list is then
    // accepted at once because no categories speak against it. In the last row two lists fail,
    // each with its own pause of 650 ms. A single scripted reply repeats, so it answers the retry
    // as well.
    const Case cases[] = {
        {"live categories fail twice, an empty live list is not retried",
         {{"get_live_categories", {status(500)}}},
         {},
         {450ms},
         {{"get_live_categories", 2}, {"get_live_streams", 1}},
         {"Live TV categories fetch failed (continuing to streams): The server returned HTTP 500 while requesting "
          "Live TV categories."}},
        {"a category request that succeeds on retry leaves no trace",
         {{"get_series_categories", {status(503), MockPlayerApi::json(kTwelveCategories)}},
          {"get_series", {MockPlayerApi::json(items)}}},
         {},
         {450ms},
         {{"get_series_categories", 2}, {"get_series", 1}},
         {}},
        {"twelve VOD categories and an empty list twice",
         {{"get_vod_categories", {MockPlayerApi::json(kTwelveCategories)}}},
         {{ContentSection::movies, "The server advertised 12 categories for VOD streams but returned 0 items."}},
         {650ms},
         {{"get_vod_streams", 2}},
         {"VOD streams returned 0 items despite 12 categories; retrying with a fresh connection...",
          "Movies (VOD) fetch failed: The server advertised 12 categories for VOD streams but returned 0 items."}},
        {"an empty list then items",
         {{"get_vod_categories", {MockPlayerApi::json(kTwelveCategories)}},
          {"get_vod_streams", {MockPlayerApi::json("[]"), MockPlayerApi::json(items)}}},
         {},
         {650ms},
         {{"get_vod_streams", 2}},
         {"VOD streams returned 0 items despite 12 categories; retrying with a fresh connection..."}},
        {"a time-out then success",
         {{"get_live_streams", {MockPlayerApi::silent(), MockPlayerApi::json(items)}}},
         {},
         {650ms},
         {{"get_live_streams", 2}},
         {"Live TV streams failed on first attempt (Request timed out waiting for server response.); retrying with a "
          "fresh connection..."}},
        {"two time-outs keep the first failure",
         {{"get_series", {MockPlayerApi::silent()}}},
         {{ContentSection::series, "Request timed out waiting for server response."}},
         {650ms},
         {{"get_series", 2}},
         {"Series catalog failed on first attempt (Request timed out waiting for server response.); retrying with a "
          "fresh connection...",
          "Series fetch failed: Request timed out waiting for server response."}},
        {"a failure then an empty list keeps the first failure",
         {{"get_vod_categories", {MockPlayerApi::json(kTwelveCategories)}},
          {"get_vod_streams", {status(500), MockPlayerApi::json("[]")}}},
         {{ContentSection::movies, "The server returned HTTP 500 while requesting VOD streams."}},
         {650ms},
         {{"get_vod_streams", 2}},
         {"VOD streams failed on first attempt (The server returned HTTP 500 while requesting VOD streams.); "
          "retrying with a fresh connection...",
          "Movies (VOD) fetch failed: The server returned HTTP 500 while requesting VOD streams."}},
        {"a truncated list is retried even without categories",
         {{"get_live_streams", {MockPlayerApi::json(R"([{"stream_id":1},)"), MockPlayerApi::json(items)}}},
         {},
         {650ms},
         {{"get_live_streams", 2}},
         {"Live TV streams failed on first attempt (The server closed the connection before completing the Live TV "
          "streams JSON payload.); retrying with a fresh connection..."}},
        {"two failing sections still give a document",
         {{"get_live_streams", {status(500)}}, {"get_series", {status(404)}}},
         {{ContentSection::liveTv, "The server returned HTTP 500 while requesting Live TV streams."},
          {ContentSection::series, "Could not find /player_api.php on this server. Check the Server URL and port "
                                   "number."}},
         {650ms, 650ms},
         {{"get_live_streams", 2}, {"get_series", 2}},
         {"Live TV streams failed on first attempt (The server returned HTTP 500 while requesting Live TV "
          "streams.); retrying with a fresh connection...",
          "Live TV fetch failed: The server returned HTTP 500 while requesting Live TV streams.",
          "Series catalog failed on first attempt (Could not find /player_api.php on this server. Check the Server "
          "URL and port number.); retrying with a fresh connection...",
          "Series fetch failed: Could not find /player_api.php on this server. Check the Server URL and port "
          "number."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MockPlayerApi server;
        for (const auto &[action, replies] : c.scripts)
            server.script(action, replies);
        // The fixture's lists are shared by all rows, so they start empty for each.
        pauses.clear();
        logger.clear();

        // The client is called directly here, with no title and an empty phase callback, so the
        // import also has to work when nobody listens for phases.
        const XtreamClient client(logger, settings);
        const PlaylistDocumentPtr document = runTask(
            client.connectAndLoadLibrary({server.serverUrl(), u"importUser"_s, u"importPass"_s, {}}, {}, {}, token),
            nimbral::testing::kPatientWait);

        EXPECT_EQ(document->sectionErrors().entries(), c.errors);
        // Pauses are noted with the length the client asked for, although none of them took any
        // time.
        EXPECT_EQ(pauses, c.pauses);
        for (const auto &[action, count] : c.requests)
            EXPECT_EQ(server.count(action), count) << action.toStdString();
        EXPECT_EQ(logLines(LogLevel::warning), c.warnings);
        // Each section error appears once more among the document's warnings, behind the section's
        // label. A failed category request is in neither list; it is only logged.
        QStringList documentWarnings;
        for (const auto &[section, message] : c.errors)
            documentWarnings << label(section) + ": " + message;
        EXPECT_EQ(document->warnings(), documentWarnings);
    }
}

TEST_F(XtreamImportTest, ItemsOfASectionWithoutCategoriesLandInFallbackCategories) {
    // The reply repeats, so the retry gets no categories either. This alone does not make the
    // section an error.
    api.script("get_vod_categories", {status(500)});
    api.reply("get_vod_streams", R"([{"stream_id":1,"category_id":"3"},{"stream_id":2}])");
    const PlaylistDocumentPtr document = import();
    ASSERT_EQ(document->movies().size(), 2u);
    // The first item names category 3, for which no name is known, so the id becomes part of the
    // name. The second names no category and falls back to the section's own name.
    EXPECT_EQ(document->movies()[0]->category(), "Category 3");
    EXPECT_EQ(document->movies()[1]->category(), "Movies");
    EXPECT_TRUE(document->sectionErrors().empty());
}

// What the catalogue shows is cut where it is read, overlong addresses go, and the log says so once, naming
// the server without the account.
TEST_F(XtreamImportTest, AHostileCatalogueIsCutWhereItIsReadAndTheLogSaysWhatWentOnce) {
    const QByteArray megabyte(1024 * 1024, 'N');
    // Long enough to go past the address limit. An address is dropped whole and not cut, as a
    // shortened one would lead elsewhere.
    const QByteArray longAddress = "http://art.test/" + QByteArray(9000, 'p') + ".png";
    // An id that would make the stream address too long. The channel cannot be played then, so it
    // is left out entirely.
    const QByteArray longId(9000, '7');
    api.reply("get_live_categories", R"([{"category_id":"7","category_name":")" + megabyte + R"("}])");
    api.reply("get_live_streams", R"([{"stream_id":11,"name":")" + megabyte + R"(","category_id":"7","stream_icon":")" +
                                      longAddress + R"("},{"stream_id":")" + longId + R"(","name":"Lost"},)" +
                                      R"({"stream_id":12,"name":"Two","category_id":")" + megabyte + R"("}])");
    api.reply("get_vod_streams", R"([{"stream_id":21,"name":")" + megabyte + R"(","cover":")" + longAddress + R"("}])");
    api.reply("get_series",
              R"([{"series_id":31,"name":")" + megabyte + R"(","plot":")" + QByteArray(5000, 'P') + R"("}])");

    const PlaylistDocumentPtr document = import();

    ASSERT_EQ(document->channels().size(), 2u); // the channel whose id no address can hold is gone
    ASSERT_EQ(document->movies().size(), 1u);
    ASSERT_EQ(document->series().size(), 1u);
    // What a name of a megabyte has to come out as, whether it belongs to a channel, a category, a
    // movie or a series.
    const QString cut = text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownNameLimit);
    // The unnamed category is built from its id: "Category " has 9 characters, and 291 letters N
    // bring it to 300 before the ellipsis. The plot has a wider limit, so 4000 of its 5000 letters
    // stay. A dropped address leaves the field without a value, which shows here as "none".
    testing::expectKept({
        {"a channel's name", document->channels()[0]->name(), cut},
        {"a category's name", document->channels()[0]->group(), cut},
        {"a category named by a long id", document->channels()[1]->group(),
         u"Category "_s + QString(291, u'N') + u'\u2026'},
        {"a logo address past its limit", document->channels()[0]->logoUrl().value_or(u"none"_s), u"none"_s},
        {"a movie's name", document->movies()[0]->name(), cut},
        {"a poster address past its limit", document->movies()[0]->posterUrl().value_or(u"none"_s), u"none"_s},
        {"a series' name", document->series()[0]->name(), cut},
        {"a plot", document->series()[0]->plot().value_or(QString()), QString(4000, u'P') + u'\u2026'},
    });

    const QStringList warnings = logLines(LogLevel::warning);
    // The six cut texts are the category name, the first channel's name, the category named by its
    // long id, the movie's name, the series' name and the plot. The three dropped addresses are
    // the channel's logo, the movie's poster and the stream address of the channel with the long
    // id.
    EXPECT_EQ(warnings, QStringList{u"Xtream library ("_s + host() +
                                    u"): cut 6 text(s) to their length bound; dropped 3 overlong address(es)."_s});
    EXPECT_FALSE(warnings.join(u'\n').contains(u"importPass"_s));
}

TEST_F(XtreamImportTest, AllThreeSectionsFailingFailsTheImport) {
    // Only the item lists fail; the account check and the category requests are answered normally.
    // It takes all three to fail the import, since fewer would still give a document.
    for (const char *action : {"get_live_streams", "get_vod_streams", "get_series"})
        api.script(action, {status(500)});
    const XtreamException e = importFailure();
    EXPECT_EQ(e.title(), "Failed to Fetch Xtream Content");
    // Three sections failed, but the message quotes one reason, that of live TV, which is fetched
    // first.
    EXPECT_EQ(e.message(), "Authenticated with " + host() +
                               ", but Live TV, Movies, and Series endpoints all failed (The server returned HTTP 500 "
                               "while requesting Live TV streams.).");
    EXPECT_EQ(logLines(LogLevel::warning).last(), "Xtream error on " + host() + ": " + e.title() + " — " + e.message());
    // The processing phase is not announced, as there is nothing to index.
    EXPECT_EQ(phases.back().phase, ImportPhase::fetchingContent);
}

TEST_F(XtreamImportTest, MapsNetworkFailuresToUserFacingErrors) {
    // Sets how long the silent server's row has to wait.
    settings.accountCheckTimeout = 300ms;
    SilentTcpServer silent;
    PlainTextServer plain;
    const quint16 refusedPort = closedPort();
    // Promises 100 bytes and closes after the head, so the connection works but the body does not
    // arrive.
    ScriptedResponse cutShort = MockPlayerApi::json({});
    cutShort.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100")));
    cutShort.closeAfterHead = true;
    api.script("", {cutShort});
    // hasDetails says whether the exception carries the technical text of the network layer.
    // warning is the start of the expected log line, up to where that text begins.
    struct Case {
        const char *name;
        QString server;
        QString title;
        QString message;
        bool hasDetails;
        QString warning; // "" when no warning is logged
    };
    const QString silentHost = u"http://127.0.0.1:%1"_s.arg(silent.port());
    const QString refusedHost = u"http://127.0.0.1:%1"_s.arg(refusedPort);
    // The rows fail at different stages: no answer within the time limit, no connection, no TLS
    // handshake and a body that breaks off. The time-out has no technical text, so its warning is
    // a complete sentence. The refused row names the port because it was written in the address.
    const Case cases[] = {
        {"silent server", silentHost, "Xtream Server Timed Out",
         "The server at 127.0.0.1 did not respond in time. Verify the server URL, port, and your network connection.",
         false, "Connection timed out talking to Xtream server " + silentHost + "."},
        {"refused connection", refusedHost, "Cannot Reach Xtream Server",
         u"Could not connect to 127.0.0.1:%1. Check the Server URL, port number, or your internet connection."_s.arg(
             refusedPort),
         true, "Network failure connecting to " + refusedHost + ": "},
        {"plain HTTP spoken to https", plain.httpsUrl(QString()), "TLS Certificate Error",
         "The server presented an invalid TLS certificate. If your provider uses plain HTTP on a custom port (e.g. "
         ":8080), use http:// instead of https://.",
         true, u"TLS handshake failed on "_s + plain.httpsUrl(QString()) + u": "_s},
        {"connection closed mid-body", api.serverUrl(), "Xtream HTTP Connection Error",
         "Failed to communicate with " + host() + ". Verify the server URL and port.", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logger.clear();
        const XtreamException e =
            importFailure({c.server, u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs});
        EXPECT_EQ(e.title(), c.title);
        EXPECT_EQ(e.message(), c.message);
        // Fatal on purpose, because the details are read below and reading an absent value must
        // not happen.
        ASSERT_EQ(e.technicalDetails().has_value(), c.hasDetails);
        if (c.hasDetails) {
            EXPECT_FALSE(e.technicalDetails()->isEmpty());
        }
        const QStringList warnings = logLines(LogLevel::warning);
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        } else {
            ASSERT_EQ(warnings.size(), 1);
            // The start is compared for every logged failure. The rest of a line with details
            // depends on the network layer, so it is checked against the exception below, not
            // against a fixed text.
            EXPECT_TRUE(warnings[0].startsWith(c.warning)) << warnings[0].toStdString();
            if (c.hasDetails) {
                EXPECT_EQ(warnings[0], c.warning + *e.technicalDetails());
            }
        }
    }
}

TEST_F(XtreamImportTest, ACutAccountReplyNeverSignsIn) {
    // A login that would be accepted if it arrived whole. Only its transfer is damaged below, so a
    // refusal cannot come from its content.
    const ScriptedResponse login = MockPlayerApi::json(MockPlayerApi::activeLogin());
    const ScriptedResponse replies[] = {cutByLength(login, 4000), cutBeforeLastChunk(login),
                                        withStatusLine(login, "THIS IS NOT HTTP")};
    for (const ScriptedResponse &reply : replies) {
        // Names the row by the fields its damaged reply has filled in: a status line, chunks or
        // neither.
        SCOPED_TRACE(reply.statusLine.isEmpty() ? (reply.chunks.isEmpty() ? "by length" : "chunked") : "not HTTP");
        MockPlayerApi server;
        server.script("", {reply});
        logger.clear();
        const XtreamException e =
            importFailure({server.serverUrl(), u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs});
        EXPECT_EQ(e.title(), "Xtream HTTP Connection Error");
        EXPECT_EQ(e.message(),
                  "Failed to communicate with " + server.server.baseUrl() + ". Verify the server URL and port.");
        ASSERT_TRUE(e.technicalDetails().has_value());
        EXPECT_FALSE(e.technicalDetails()->isEmpty());
        // A damaged account reply is not asked for again, unlike a damaged catalogue list.
        EXPECT_EQ(server.actions(), QStringList{""});
        // This failure reaches the user through the exception and leaves no warning in the log.
        EXPECT_EQ(logLines(LogLevel::warning), QStringList());
    }
}

// A cut list is retried once like any failed request; cut again it is that section's error, and the other
// sections still load.
TEST_F(XtreamImportTest, ACutCatalogueListIsRetriedThenBecomesTheSectionError) {
    const QByteArray movies = R"([{"stream_id":1,"name":"Film"},{"stream_id":2,"name":"Other"}])";
    // Complete and readable JSON, although its transfer is cut. A client that went by the text
    // alone would import one movie, so the counts expected below, 2 after a whole retry and 0
    // after a second cut, show that the cut text was not used.
    const QByteArray firstMovie = R"([{"stream_id":1,"name":"Film"}])";
    const QString cut = "Connection closed before the end of the response";
    struct Case {
        const char *name;
        QList<ScriptedResponse> replies;
        size_t movieCount;
        std::vector<std::pair<ContentSection, QString>> errors;
    };
    const Case cases[] = {
        {"cut, then whole", {cutByLength(MockPlayerApi::json(firstMovie), 4000), MockPlayerApi::json(movies)}, 2, {}},
        {"cut twice", {cutByLength(MockPlayerApi::json(firstMovie), 4000)}, 0, {{ContentSection::movies, cut}}},
        {"chunked without the last chunk twice",
         {cutBeforeLastChunk(MockPlayerApi::json(movies))},
         0,
         {{ContentSection::movies, cut}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MockPlayerApi server;
        server.reply("get_live_streams", R"([{"stream_id":7,"name":"News"}])");
        server.script("get_vod_streams", c.replies);
        logger.clear();
        pauses.clear();
        const PlaylistDocumentPtr document =
            import({server.serverUrl(), u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs});
        // Two requests in every row: a cut reply earns one retry, and a second cut earns no third
        // try.
        EXPECT_EQ(server.count("get_vod_streams"), 2);
        EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{650ms});
        EXPECT_EQ(document->movies().size(), c.movieCount);
        // The live channel is there in each row, so the failing movie list did not stop the other
        // section.
        EXPECT_EQ(document->channels().size(), 1u);
        EXPECT_EQ(document->sectionErrors().entries(), c.errors);
        // The first attempt's line is the same in all rows. Those that are cut twice log more
        // after it.
        EXPECT_EQ(logLines(LogLevel::warning).first(),
                  "VOD streams failed on first attempt (" + cut + "); retrying with a fresh connection...");
    }
}

// Without a written port the message names the host alone; port 80 of loopback is normally closed.
TEST_F(XtreamImportTest, ARefusedServerWithoutWrittenPortIsNamedByHostOnly) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, 80);
    // A connection here would mean that a server answers on port 80, and the import below would
    // fail in another way, so the test is skipped. A refused connection returns false and lets it
    // go on.
    if (probe.waitForConnected(300)) GTEST_SKIP() << "something listens on port 80 of loopback";
    const XtreamException e =
        importFailure({u"http://127.0.0.1"_s, u"importUser"_s, u"importPass"_s, XtreamStreamFormat::mpegTs});
    EXPECT_EQ(e.title(), "Cannot Reach Xtream Server");
    // No ":80" behind the address, although that is the port tried.
    EXPECT_EQ(e.message(),
              "Could not connect to 127.0.0.1. Check the Server URL, port number, or your internet connection.");
}

TEST_F(XtreamImportTest, CancellingEndsTheImportWithoutASectionError) {
    // Far longer than the test needs, so a hanging catalogue request ends by the cancellation and
    // not by a time-out that would be retried.
    settings.catalogTimeout = 30s;
    struct Case {
        const char *name;
        QString hangingAction; // "" with cancelInPause: nothing hangs
        bool cancelInPause;
    };
    const Case cases[] = {
        {"during the account check", "", false},
        {"during a category request", "get_live_categories", false},
        {"during a catalogue request", "get_vod_streams", false},
        {"during a retry pause", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MockPlayerApi server;
        // The previous case cancelled its token, so this one starts with a new one.
        token = std::make_shared<OperationToken>(2);
        logger.clear();
        onPause = nullptr;
        QTimer watch;
        if (c.cancelInPause) {
            // A failing list is needed to reach a retry pause at all.
            server.script("get_live_streams", {status(500)});
            // The pause itself returns as if it had run to its end. The client therefore has to
            // notice the cancelled token afterwards instead of sending the retry.
            onPause = [this] { token->cancel(); };
        } else {
            server.script(c.hangingAction, {MockPlayerApi::silent()});
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // Waits until the hanging request has arrived, so the cancellation meets the
                // client in the stage that the row names. For the account check the action is the
                // empty text. The timer is declared after the server and so is destroyed before
                // it, which keeps this callback from using a server that is gone.
                if (server.received(c.hangingAction)) token->cancel();
            });
            watch.start(5);
        }
        const XtreamClient client(logger, settings);
        EXPECT_THROW(runTask(client.connectAndLoadLibrary({server.serverUrl(), u"importUser"_s, u"importPass"_s, {}},
                                                          {}, recordPhases(), token),
                             nimbral::testing::kPatientWait),
                     OperationCanceledException);
        // A cancelled import ends the log with an info line. It is the user's wish and no failure,
        // so neither a section error nor a warning about a failed fetch may be written.
        EXPECT_EQ(logLines(LogLevel::info).last(), "Canceled Xtream connection to " + server.server.baseUrl() + ".");
        EXPECT_TRUE(logLines(LogLevel::warning).filter("fetch failed").isEmpty());
    }
    onPause = nullptr;
}

// Credentials travel in request and stream addresses only, never in what a user or a log reads.
TEST_F(XtreamImportTest, NoTitleMessageOrLogLineHoldsTheCredentials) {
    settings.accountCheckTimeout = 300ms;
    settings.catalogTimeout = 300ms;
    // Unusual enough not to turn up in ordinary messages by chance. The password holds a slash and
    // an at sign, so its encoded forms differ from the plain one and have to be searched for
    // separately.
    const QString user = u"scanUser7"_s;
    const QString password = u"scan-Pass/9@x"_s;
    // Gathers the texts of all the runs below, to be searched together at the end.
    QStringList seen;
    const auto record = [&seen](const XtreamException &e) {
        seen << e.title() << e.message() << e.technicalDetails().value_or(QString());
    };
    const auto recordDocument = [&seen](const PlaylistDocument &document) {
        seen << document.title() << document.sanitizedSourceLabel() << document.warnings();
        for (const auto &[section, message] : document.sectionErrors())
            seen << message;
    };
    // Runs one import and keeps the texts of its failure. A null result means that it ended with
    // an XtreamException. The user name is typed with a blank in front and the title is blank, so
    // the trimmed forms are covered as well.
    const auto run = [&](MockPlayerApi &server, QString address = {}) -> PlaylistDocumentPtr {
        const XtreamClient client(logger, settings);
        try {
            return runTask(client.connectAndLoadLibrary(
                               {address.isEmpty() ? server.serverUrl() : address, u" "_s + user, password, {}}, u"  "_s,
                               recordPhases(), token),
                           nimbral::testing::kPatientWait);
        } catch (const XtreamException &e) {
            record(e);
        }
        return nullptr;
    };

    // One list loads, one times out and one fails, so this document carries two section errors
    // whose texts are worth searching.
    MockPlayerApi partial;
    partial.reply("get_live_streams", R"([{"stream_id":1,"name":"One"}])");
    partial.script("get_vod_streams", {MockPlayerApi::silent()});
    partial.script("get_series", {status(500)});
    const PlaylistDocumentPtr document = run(partial);
    ASSERT_NE(document, nullptr);
    recordDocument(*document);
    EXPECT_EQ(document->sectionErrors().size(), 2u);
    // The one place the credentials belong: the addresses the player opens.
    EXPECT_TRUE(document->channels().front()->streamUrl().contains(text::encodeComponent(password)));

    // The refusals after the 401 send the credentials back: one quotes both in its message, the
    // other gives the user name as the account's status. Both texts go into what the user reads,
    // so the masking has to catch them there.
    for (const ScriptedResponse &refusal :
         {status(401),
          MockPlayerApi::json(R"({"user_info":{"auth":0,"message":"Login )" + user.toUtf8() + " with " +
                              password.toUtf8() + R"( refused"}})"),
          MockPlayerApi::json(R"({"user_info":{"auth":1,"status":")" + user.toUtf8() + "\"}}")}) {
        MockPlayerApi refusing;
        refusing.script("", {refusal});
        EXPECT_EQ(run(refusing), nullptr);
    }
    MockPlayerApi allFailing;
    for (const char *action : {"get_live_streams", "get_vod_streams", "get_series"})
        allFailing.script(action, {status(500)});
    EXPECT_EQ(run(allFailing), nullptr);
    MockPlayerApi unused;
    // Network failures build their messages from the address, a different path from that of the
    // refusals above. The mock passed along is not contacted, because an address is given.
    EXPECT_EQ(run(unused, u"http://127.0.0.1:%1"_s.arg(closedPort())), nullptr);
    SilentTcpServer silent;
    EXPECT_EQ(run(unused, silent.url({})), nullptr);

    MockPlayerApi completing;
    completing.script("", {status(403)});
    completing.script("get_series", {status(500)});
    const XtreamClient client(logger, settings);
    // The document of the partial import goes through a completion too, with another server whose
    // series list fails, so the texts of that operation are searched as well.
    const PlaylistDocumentPtr completed =
        runTask(client.fetchMissingCatalogSections(document, true, true, recordPhases(),
                                                   {completing.serverUrl(), user, password, {}}, token),
                nimbral::testing::kPatientWait);
    recordDocument(*completed);

    for (const Phase &phase : phases)
        seen << phase.text;
    // Both the bare message and the full written line, since either may be what somebody reads.
    for (const SafeLogEntry &entry : logger.entries())
        seen << entry.message() << entry.toString();
    // Without this the search below would pass on an empty list and prove nothing.
    ASSERT_GT(seen.size(), 30);
    // The plain values and the password as encoded for a query and for a path.
    const QString forms[] = {user, password, Uri::encodeQueryComponent(password), text::encodeComponent(password)};
    for (const QString &line : seen) {
        for (const QString &form : forms)
            EXPECT_FALSE(line.contains(form)) << line.toStdString();
    }
}

} // namespace
} // namespace nimbral
