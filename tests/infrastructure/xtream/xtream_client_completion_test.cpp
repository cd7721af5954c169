/*
 * Exercises fetchMissingCatalogSections, which takes a loaded document and adds movies, series or
 * both, against a scripted player API on loopback. loadedDocument() makes the starting document
 * with the real library builder, complete() runs the client and waits for its result, and the
 * tests compare the documents before and after, the requests, the phases and the log. Replies have
 * to be scripted before complete() is called. Pauses, time readings and the wall clock are
 * replaced, so retries wait for nothing and durations can be compared exactly.
 */
#include <gtest/gtest.h>

#include "core/logging/safe_logger.h"
#include "infrastructure/xtream/mock_player_api.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_library_builder.h"
#include "support/run_task.h"

#include <QTimer>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::MockPlayerApi;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;

namespace nimbral {
namespace {

// Differs from the mock's login in status, formats and time zone, so a test can tell a kept
// account from one that was fetched again.
XtreamAccountInfo storedAccount() {
    return XtreamAccountInfo(u"Trial"_s, std::nullopt, true, 1, 3, true, {u"ts"_s}, u"UTC"_s);
}

class XtreamCompletionTest : public ::testing::Test {
protected:
    XtreamCompletionTest() {
        settings.accountCheckTimeout = 5s;
        settings.catalogTimeout = 5s;
        // A finished task lets a retry go ahead at once.
        settings.pause = [](std::chrono::milliseconds) { return testing::finishedTask(); };
        const auto start = std::chrono::steady_clock::time_point() + 1h;
        // Each reading is 25 ms after the one before, so a span measured by two neighbouring
        // readings is 25 ms whatever the machine's speed.
        settings.monotonicNow = [start, readings = 0]() mutable { return start + 25ms * readings++; };
        // The client gets the same clock object that the tests ask for the expected load time.
        settings.clock = clock;
    }

    // A loaded document with live channels only, as the first import left it.
    PlaylistDocumentPtr loadedDocument(std::optional<XtreamAccountInfo> account, SectionErrors errors = {}) {
        XtreamLibraryInputs inputs;
        inputs.accountInfo = std::move(account);
        inputs.serverUrl = api.serverUrl();
        inputs.title = u"Den"_s;
        // The other section bodies stay unset, which makes movies and series the missing sections.
        inputs.liveStreamsBody = R"([{"stream_id":1,"name":"One"}])";
        inputs.username = u"syncUser"_s;
        inputs.password = u"syncPass"_s;
        inputs.hostSummary = api.server.baseUrl();
        inputs.sectionErrors = std::move(errors);
        inputs.monotonicNow = [] { return std::chrono::steady_clock::time_point(); };
        // Takes a copy of the built document's fields, since the document itself is constant. The
        // values set below are unlike what an untouched field would hold, so a completion that
        // loses one of them shows up.
        PlaylistDocument::Fields fields = XtreamLibraryBuilder::buildFullLibraryDocumentSync(inputs)->shared();
        fields.parseDurationMs = 1000;
        fields.malformedLineCount = 2;
        fields.duplicateRemovedCount = 3;
        fields.detectedXmltvUrl = u"http://guide.example/epg.xml"_s;
        return std::make_shared<const PlaylistDocument>(fields);
    }

    XtreamCredentials credentials() const {
        return {api.serverUrl(), u"syncUser"_s, u"syncPass"_s, XtreamStreamFormat::mpegTs};
    }

    // Without typed credentials the fixture's own are used. The client lives only for this call,
    // so the task is waited for here and not handed to the test.
    PlaylistDocumentPtr complete(PlaylistDocumentPtr document, bool movies, bool series,
                                 std::optional<XtreamCredentials> typed = std::nullopt) {
        const XtreamClient client(logger, settings);
        const auto onPhase = [this](ImportPhase phase, const QString &text) {
            phases.push_back(label(phase) + u": "_s + text);
        };
        return runTask(client.fetchMissingCatalogSections(std::move(document), movies, series, onPhase,
                                                          typed.value_or(credentials()), token),
                       nimbral::testing::kPatientWait);
    }

    QStringList logLines(LogLevel level) const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries())
            if (entry.level() == level) lines << entry.message();
        return lines;
    }

    MockPlayerApi api;
    SafeLogger logger{std::nullopt, false};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(Instant::fromUtcFields(2026, 5, 1, 8));
    // Read when complete() makes its client, so a change in a test works from the next call on.
    XtreamClientSettings settings;
    // Grows over several completions within one test and is not cleared between them.
    QStringList phases;
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

TEST_F(XtreamCompletionTest, ReturnsTheSameDocumentWhenThereIsNothingToDo) {
    const PlaylistDocumentPtr document = loadedDocument(std::nullopt);
    struct Case {
        const char *name;
        bool movies;
        bool series;
        XtreamCredentials typed;
    };
    // Each of these rows is enough to stop the completion on its own. The document has no account,
    // so a completion that went on would at least make an account check, and the empty request
    // list below would show it.
    const Case cases[] = {
        {"no section asked for", false, false, credentials()},
        {"blank user name", true, true, {api.serverUrl(), u"  "_s, u"syncPass"_s, {}}},
        {"blank password", true, false, {api.serverUrl(), u"syncUser"_s, u""_s, {}}},
        {"invalid server", false, true, {u"ftp://tv.example"_s, u"syncUser"_s, u"syncPass"_s, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares pointers: the very same document has to come back, not an equal copy.
        EXPECT_EQ(complete(document, c.movies, c.series, c.typed), document);
    }
    EXPECT_TRUE(api.server.requests().isEmpty());
    EXPECT_TRUE(logger.entries().isEmpty());
    EXPECT_TRUE(phases.isEmpty());
}

TEST_F(XtreamCompletionTest, MergesFetchedSectionsIntoACopyOfTheDocument) {
    api.reply("get_series_categories", R"([{"category_id":"4","category_name":"Crime"}])");
    api.reply("get_series", R"([{"series_id":"s9","name":"Show","category_id":"4"}])");
    SectionErrors errors;
    // Two old errors, of which only the series one belongs to a section fetched here. It has to
    // go, while the live TV error stays along with its warning.
    errors.insertOrAssign(ContentSection::liveTv, u"Live went wrong."_s);
    errors.insertOrAssign(ContentSection::series, u"Series went wrong."_s);
    const PlaylistDocumentPtr document = loadedDocument(storedAccount(), errors);

    const PlaylistDocumentPtr completed = complete(document, false, true);

    ASSERT_NE(completed, document);
    EXPECT_EQ(api.actions(), QStringList({"get_series_categories", "get_series"}));
    EXPECT_EQ(phases, QStringList({"Fetching Content: Syncing Series catalog from " + api.server.baseUrl() + "...",
                                   "Processing: Indexing Movies & Series from " + api.server.baseUrl() + "..."}));
    const PlaylistDocument::Fields &before = document->shared();
    const PlaylistDocument::Fields &after = completed->shared();
    // A section that was not asked for comes over from the old document unchanged.
    EXPECT_EQ(after.channels, before.channels);
    EXPECT_EQ(after.channelsById, before.channelsById);
    EXPECT_EQ(after.movies, before.movies);
    EXPECT_EQ(after.movieCategories, before.movieCategories);
    ASSERT_EQ(completed->series().size(), 1u);
    EXPECT_EQ(completed->series().front()->category(), "Crime");
    EXPECT_EQ(completed->seriesCategories().size(), 2u);
    EXPECT_TRUE(completed->seriesById().contains(u"xtream_series_s9"_s));
    EXPECT_EQ(completed->title(), "Den");
    EXPECT_EQ(completed->sourceType(), PlaylistSourceType::xtreamCodes);
    EXPECT_EQ(completed->sanitizedSourceLabel(), document->sanitizedSourceLabel());
    EXPECT_EQ(completed->malformedLineCount(), 2);
    EXPECT_EQ(completed->duplicateRemovedCount(), 3);
    EXPECT_EQ(completed->detectedXmltvUrl(), u"http://guide.example/epg.xml"_s);
    // The old document's 1000 ms plus one 25 ms step of the scripted time.
    EXPECT_EQ(completed->parseDurationMs(), 1000 + 25);
    EXPECT_EQ(completed->loadedAt(), clock->now().toLocal());
    EXPECT_EQ(completed->xtreamAccountInfo(), storedAccount());
    const std::vector<std::pair<ContentSection, QString>> remaining{{ContentSection::liveTv, "Live went wrong."}};
    EXPECT_EQ(completed->sectionErrors().entries(), remaining);
    EXPECT_EQ(completed->warnings(), QStringList({"Live TV: Live went wrong."}));
    EXPECT_EQ(logLines(LogLevel::info),
              QStringList({"Synced missing sections from " + api.server.baseUrl() + ": 0 movies, 1 series."}));
}

TEST_F(XtreamCompletionTest, AFailedListBecomesTheSectionErrorAndKeepsTheOldSection) {
    // One scripted reply repeats, so the retry fails as well. That is why two requests are counted
    // below.
    api.script("get_vod_streams", {MockPlayerApi::json("{}", 500)});
    const PlaylistDocumentPtr document = loadedDocument(storedAccount());

    const PlaylistDocumentPtr completed = complete(document, true, false);

    const QString summary = u"The server returned HTTP 500 while requesting VOD streams."_s;
    // The failed section keeps what the document held before.
    EXPECT_EQ(completed->shared().movies, document->shared().movies);
    const std::vector<std::pair<ContentSection, QString>> errors{{ContentSection::movies, summary}};
    EXPECT_EQ(completed->sectionErrors().entries(), errors);
    EXPECT_EQ(completed->warnings(), QStringList({"Movies: " + summary}));
    EXPECT_EQ(api.count("get_vod_streams"), 2);
    EXPECT_EQ(logLines(LogLevel::warning).last(), "VOD sync failed: " + summary);
}

TEST_F(XtreamCompletionTest, ASuccessfulFetchWithoutItemsClearsTheOldErrorAndOnlyWarns) {
    api.reply("get_vod_categories", R"([{"category_id":"1","category_name":"A"}])");
    // Neither reply yields a movie: one list is empty, and the other has an item without an id.
    api.script("get_vod_streams", {MockPlayerApi::json("[]"), MockPlayerApi::json(R"([{"name":"no usable id"}])")});
    SectionErrors errors;
    errors.insertOrAssign(ContentSection::movies, u"Old movie error."_s);

    const PlaylistDocumentPtr completed = complete(loadedDocument(storedAccount(), errors), true, false);

    EXPECT_TRUE(completed->movies().empty());
    // An answered request clears the section's old error even when it brings nothing. The mismatch
    // between one category and no movies is told as a warning alone.
    EXPECT_TRUE(completed->sectionErrors().empty());
    EXPECT_EQ(completed->warnings(),
              QStringList({"Movies: The server reported 1 movie categories but returned 0 movies."}));
}

TEST_F(XtreamCompletionTest, ChecksTheAccountOnlyWhenTheDocumentHasNone) {
    const PlaylistDocumentPtr known = loadedDocument(storedAccount());
    complete(known, true, true);
    EXPECT_FALSE(api.received(""));

    const PlaylistDocumentPtr completed = complete(loadedDocument(std::nullopt), true, false);
    // Counts over both completions, and the first made no account check, so this one request comes
    // from the document without an account.
    EXPECT_EQ(api.count(""), 1);
    ASSERT_TRUE(completed->xtreamAccountInfo().has_value());
    EXPECT_EQ(completed->xtreamAccountInfo()->serverTimezone(), u"Europe/Berlin"_s);
    // The first completion's phases stand at the front of the list, hence the look at the last
    // three. The connecting phase belongs to the account check.
    EXPECT_EQ(phases.mid(phases.size() - 3),
              QStringList({"Connecting: Connecting to " + api.server.baseUrl() + "...",
                           "Fetching Content: Syncing Movies (VOD) catalog from " + api.server.baseUrl() + "...",
                           "Processing: Indexing Movies & Series from " + api.server.baseUrl() + "..."}));
}

// A failed account check used to leave a stand-in "Active" account behind, showing a failure as a healthy
// subscription; now the document stays without account information.
TEST_F(XtreamCompletionTest, AFailedAccountCheckLeavesNoAccountInformation) {
    api.script("", {MockPlayerApi::json("{}", 401)});
    api.reply("get_vod_streams", R"([{"stream_id":5,"name":"Film"}])");

    const PlaylistDocumentPtr completed = complete(loadedDocument(std::nullopt), true, false);

    EXPECT_FALSE(completed->xtreamAccountInfo().has_value());
    ASSERT_EQ(completed->movies().size(), 1u);
    // The item names no container, and the address ends in .mp4.
    EXPECT_EQ(completed->movies().front()->streamUrl(), api.serverUrl() + "/movie/syncUser/syncPass/5.mp4");
    // The whole list is compared, so the failed check is logged once, with the reason in the
    // user's words, and the movie fetch adds nothing.
    EXPECT_EQ(logLines(LogLevel::warning),
              QStringList({"Account check failed while syncing missing sections from " + api.server.baseUrl() +
                           " (The Xtream server rejected the login credentials or blocked access (HTTP 401). Verify "
                           "your username and password.); continuing without account information."}));
}

TEST_F(XtreamCompletionTest, CancellingEndsTheCompletion) {
    api.script("get_series", {MockPlayerApi::silent()});
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this] {
        // Cancels only once the request has reached the server, so the client is caught while it
        // waits for a reply that does not come. The timer ticks on until the test ends, so
        // cancel() may be called again.
        if (api.received("get_series")) token->cancel();
    });
    watch.start(5);
    EXPECT_THROW(complete(loadedDocument(storedAccount()), true, true), OperationCanceledException);
    // A cancelled request must not be logged as a failed section.
    EXPECT_TRUE(logLines(LogLevel::warning).filter("sync failed").isEmpty());
}

} // namespace
} // namespace nimbral
