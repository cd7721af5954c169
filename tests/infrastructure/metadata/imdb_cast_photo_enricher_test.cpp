/*
 * Tests how cast names become request addresses and how the enricher fetches, matches, caches and
 * limits photo lookups. Some tests run against a loopback HTTP server and so cover the real
 * transport, while others plug in ScriptedSuggestionService as the fetcher, which can hold
 * requests back until the test opens them. Each test that looks up a name builds its own enricher,
 * so cache and request pause start empty. The fixture shares one fake clock and one logger with
 * these enrichers: tests move the clock to let remembered answers expire and compare the logged
 * messages word for word.
 */
#include "infrastructure/metadata/imdb_cast_photo_enricher.h"

#include "core/async/fifo_semaphore.h"
#include "core/logging/safe_logger.h"
#include "domain/models/catalog_test_text.h"
#include "support/cut_replies.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using nimbral::testing::closedPort;
using nimbral::testing::LoopbackHttpServer;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;
using nimbral::testing::SilentTcpServer;
using nimbral::testing::spinUntil;

namespace nimbral {
namespace {

using Status = ImdbCastPhotoMatchStatus;
using testing::utf8;

// The service's answer for a person with one clear portrait.
QByteArray personAnswer(const QString &name, const QString &photo) {
    json::Json person = json::Json::object();
    person["id"] = "nm1000";
    person["l"] = json::fromText(name);
    person["i"] = {{"imageUrl", json::fromText(photo)}};
    // The list under d holds the candidates. With a single one there is no rival to weigh, unlike
    // the two-person answer in EachAnswerIsRememberedForItsOwnTime.
    return json::dump(json::Json{{"d", json::Json::array({person})}});
}

// The scripted answers and the assertions both build the photo address here, so an expected photo
// follows from the slug alone: jane_doe ends in jane_doe.jpg.
QString photoOf(const QString &slug) {
    return QStringLiteral("https://img.test/") + slug + QStringLiteral(".jpg");
}

ScriptedResponse answering(int status, QByteArray body = {}) {
    ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

ScriptedResponse chunked(QList<QByteArray> chunks, std::chrono::milliseconds delay) {
    ScriptedResponse response;
    response.chunks = std::move(chunks);
    response.chunkDelay = delay;
    return response;
}

// Each call makes a new token, so cancelling one lookup can't touch another.
std::shared_ptr<OperationToken> liveToken() {
    return std::make_shared<OperationToken>(1);
}

// Stands in for the suggestion service. By default each slug is a person with a portrait; `answers`
// overrides single paths. A gated service holds every request until the test opens it.
class ScriptedSuggestionService {
public:
    explicit ScriptedSuggestionService(bool gated) : m_gated(gated) {}

    // The callable captures this, so the service must outlive every enricher that uses it; the
    // tests declare the service first, which destroys it last. Host and time-out are ignored, so a
    // held request waits until the test opens it.
    ImdbSuggestionHttpFetcher fetcher() {
        return [this](Uri address, std::chrono::milliseconds) { return serve(address.path()); };
    }

    // Keyed by the whole path, such as /suggestion/p/person_7.json. It is read after the gate has
    // opened, so an answer can still be set while its request is held.
    QHash<QString, ImdbSuggestionHttpResponse> answers;

    const QStringList &paths() const { return m_paths; } // in request order
    // Gates are numbered from 0 in the order the requests came in. A gate exists only once its
    // request has started, so wait until paths() has grown past the index before opening it.
    void open(qsizetype index) { m_gates.at(index)->release(); }

private:
    // The path is taken by value because the coroutine uses it again after the wait, when a
    // temporary of the caller would be gone.
    QCoro::Task<ImdbSuggestionHttpResponse> serve(QString path) {
        // Recorded before the gate, so paths() also counts requests that are still held. The
        // concurrency tests depend on this.
        m_paths.append(path);
        if (m_gated) {
            // With no permits at the start, acquire() waits until open() releases one. The list
            // and this coroutine share ownership, so the gate stays valid when the list grows.
            auto gate = std::make_shared<async::FifoSemaphore>(0);
            m_gates.append(gate);
            QCoro::Task<> opening = gate->acquire();
            co_await opening;
        }
        if (const auto scripted = answers.constFind(path); scripted != answers.cend()) co_return *scripted;
        // Cutting the five characters of .json leaves jane_doe, which answers with the name jane
        // doe. The answer is thus in lower case and without accents, and a lookup for Zoé Doe
        // matches only because the enricher does not compare the raw texts.
        const QString slug = path.section(QLatin1Char('/'), -1).chopped(5); // "/suggestion/j/jane_doe.json"
        co_return ImdbSuggestionHttpResponse{
            200,
            QString::fromUtf8(personAnswer(QString(slug).replace(QLatin1Char('_'), QLatin1Char(' ')), photoOf(slug)))};
    }

    bool m_gated;
    QStringList m_paths;
    QList<std::shared_ptr<async::FifoSemaphore>> m_gates;
};

// A null photo becomes an absent value, while a blank string is kept as it is, so a test can pass
// both forms of a missing photo.
CastMemberList castOf(std::initializer_list<std::pair<const char16_t *, const char16_t *>> namesAndPhotos) {
    CastMemberList members;
    for (const auto &[name, photo] : namesAndPhotos) {
        members.emplace_back(CastMember::Fields{
            .name = QString::fromUtf16(name),
            .photoUrl = photo ? std::optional<QString>(QString::fromUtf16(photo)) : std::nullopt,
        });
    }
    return members;
}

class ImdbCastPhotoEnricherTest : public ::testing::Test {
protected:
    // The address must be a valid one, since the parse result is dereferenced unchecked. The
    // time-out runs in real time: EachStepIsBoundedByTheRequestTimeout reaches it without moving
    // the fake clock.
    ImdbCastPhotoEnricherSettings loopbackSettings(const QString &baseUrl, std::chrono::milliseconds timeout = 4s) {
        return {.suggestionServiceBase = *Uri::parse(baseUrl), .requestTimeout = timeout, .clock = clock};
    }
    ImdbCastPhotoEnricherSettings scriptedSettings(ScriptedSuggestionService &service) {
        return {.httpFetcher = service.fetcher(), .clock = clock};
    }

    // Runs the lookup to its end before returning, so it can't be used with a gated service whose
    // gate is still shut.
    ImdbCastPhotoResult lookup(ImdbCastPhotoEnricher &enricher, const QString &name) {
        return runTask(enricher.lookupActorPhoto(name, liveToken()));
    }

    // Checks the tag of each entry on the way, so a line logged under another tag fails the test
    // that reads the messages.
    QStringList debugMessages() const {
        QStringList messages;
        for (const SafeLogEntry &entry : logger.entries()) {
            EXPECT_EQ(entry.tag(), QStringLiteral("imdb-cast"));
            messages.append(entry.message());
        }
        return messages;
    }

    // Shared with every enricher the fixture configures, so moving it here ages their cached
    // answers without real waiting.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(Instant::fromUtcFields(2025, 3, 1, 12));
    SafeLogger logger{std::nullopt, true};
};

TEST(ImdbCastPhotoAddressTest, SlugAndRequestAddress) {
    struct Case {
        const char16_t *name;
        const char *slug;
        const char *address;
    };
    // Hyphens and spaces become one underscore, an apostrophe vanishes and accents are folded, so
    // " Zoé  O'Doe " gives zoe_odoe. The first character of the slug, a digit included, names the
    // folder in the path. N/A and a name with no Latin letters or digits give an empty slug and
    // therefore no address.
    const Case cases[] = {
        {u"Jane-Ann Doe", "jane_ann_doe", "https://v3.sg.media-imdb.com/suggestion/j/jane_ann_doe.json"},
        {u" Zoé  O'Doe ", "zoe_odoe", "https://v3.sg.media-imdb.com/suggestion/z/zoe_odoe.json"},
        {u"007 Agent", "007_agent", "https://v3.sg.media-imdb.com/suggestion/0/007_agent.json"},
        {u"N/A", "", nullptr},
        {u"王菲", "", nullptr},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(utf8(name));
        EXPECT_EQ(utf8(ImdbCastPhotoEnricher::normalizeQuerySlug(name)), c.slug);
        const std::optional<Uri> address = ImdbCastPhotoEnricher::buildSuggestionUri(name);
        // Both sides are turned into optional strings, so a missing address is compared as a value
        // and is not dereferenced.
        EXPECT_EQ(address ? std::optional<std::string>(utf8(address->toString())) : std::nullopt,
                  c.address ? std::optional<std::string>(c.address) : std::nullopt);
    }
}

TEST_F(ImdbCastPhotoEnricherTest, RequestsTheSlugPathOnceAndServesTheCacheAfterwards) {
    LoopbackHttpServer server;
    const QString photo = QStringLiteral("https://img.test/jad.jpg");
    server.route(QStringLiteral("/suggestion/j/jane_ann_doe.json"),
                 answering(200, personAnswer(QStringLiteral("Jane-Ann Doe"), photo)));
    ImdbCastPhotoEnricher enricher(logger, loopbackSettings(server.baseUrl()));

    const ImdbCastPhotoResult result = lookup(enricher, QStringLiteral("Jane-Ann Doe"));
    EXPECT_EQ(result.status(), Status::matched);
    EXPECT_EQ(utf8(result.photoUrl()), utf8(photo));
    // Stops the test when nothing arrived, because front() below needs a recorded request.
    ASSERT_EQ(server.requests().size(), 1);
    const testing::RecordedRequest &sent = server.requests().front();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/suggestion/j/jane_ann_doe.json");
    EXPECT_EQ(sent.header("accept"), "application/json, text/plain, */*");
    EXPECT_EQ(sent.header("user-agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");

    // Other letter case and a space in place of the hyphen lead to the same slug, jane_ann_doe, so
    // the remembered answer serves this lookup too.
    EXPECT_EQ(lookup(enricher, QStringLiteral("jane ann DOE")).status(), Status::matched);
    EXPECT_EQ(utf8(enricher.getCachedPhotoUrl(QStringLiteral("Jane Ann Doe"))), utf8(photo));
    // Neither reading the cache for an unknown name nor looking up a name without a slug may send
    // a request; the count at the end confirms both.
    EXPECT_EQ(enricher.getCachedPhotoUrl(QStringLiteral("John Roe")), std::nullopt);
    EXPECT_EQ(lookup(enricher, QStringLiteral("N/A")).status(), Status::invalidInput);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ImdbCastPhotoEnricherTest, EachAnswerIsRememberedForItsOwnTime) {
    struct Case {
        const char *label;
        int status;
        QByteArray body;
        Status expected;
        bool askedAgainAfterAMinute;
        const char *logged = nullptr;
    };
    // The exact name comes second, behind a similar one, and both have a photo. The enricher is
    // expected to report doubt here and not to pick either of them.
    const QByteArray ambiguousAnswer =
        R"({"d": [{"id": "nm1", "l": "Jane Dough", "i": {"imageUrl": "https://img.test/1.jpg"}},
                                                  {"id": "nm2", "l": "Jane Doe", "i": {"imageUrl": "https://img.test/2.jpg"}}]})";
    // An empty array is valid JSON and fails without a log line, while a body that can't be parsed
    // is logged. A 404 counts as a firm answer about the name, unlike the 500, so it is remembered
    // for longer.
    const Case cases[] = {
        {"a clear person", 200, personAnswer(QStringLiteral("Jane Doe"), photoOf(QStringLiteral("jane_doe"))),
         Status::matched, false},
        {"a doubtful answer", 200, ambiguousAnswer, Status::ambiguous, false},
        {"unknown name", 404, "", Status::noMatch, false},
        {"JSON that is no object", 200, "[]", Status::transientError, true},
        {"no JSON at all", 200, "<html>", Status::transientError, true,
         "IMDb suggestion lookup error for \"jane doe\": MalformedSuggestionJson"},
        {"server failure", 500, "{}", Status::transientError, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Logger and clock belong to the fixture and carry over from case to case, so both are put
        // back here. Server and enricher are new in each pass and bring no cached answer along.
        logger.clear();
        clock->set(Instant::fromUtcFields(2025, 3, 1, 12));
        LoopbackHttpServer server;
        server.route(QStringLiteral("/suggestion/j/jane_doe.json"), answering(c.status, c.body));
        ImdbCastPhotoEnricher enricher(logger, loopbackSettings(server.baseUrl()));

        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), c.expected);
        EXPECT_EQ(debugMessages(), c.logged ? QStringList{QString::fromUtf8(c.logged)} : QStringList{});
        // Within half a minute the cache answers in every case, failures included, so a failing
        // service is not asked again for each lookup.
        clock->advance(30s);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), c.expected);
        EXPECT_EQ(server.requests().size(), 1);
        // Now 61 seconds have passed since the first lookup. Transient errors have expired and
        // cause a second request, while matched, ambiguous and unknown names are still remembered.
        clock->advance(31s);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), c.expected);
        EXPECT_EQ(server.requests().size(), c.askedAgainAfterAMinute ? 2 : 1);
    }
}

TEST_F(ImdbCastPhotoEnricherTest, RefusalPausesEveryRequestButTheCacheStillAnswers) {
    for (const int refusal : {403, 429}) {
        SCOPED_TRACE(refusal);
        logger.clear();
        clock->set(Instant::fromUtcFields(2025, 3, 1, 12));
        LoopbackHttpServer server;
        server.route(QStringLiteral("/suggestion/a/ann_lee.json"),
                     answering(200, personAnswer(QStringLiteral("Ann Lee"), photoOf(QStringLiteral("ann_lee")))));
        server.route(QStringLiteral("/suggestion/b/bo_kim.json"), answering(refusal));
        server.route(QStringLiteral("/suggestion/c/cy_ray.json"),
                     answering(200, personAnswer(QStringLiteral("Cy Ray"), photoOf(QStringLiteral("cy_ray")))));
        ImdbCastPhotoEnricher enricher(logger, loopbackSettings(server.baseUrl()));

        // Ann Lee has to be looked up before the refusal, since her cached answer is what must
        // survive the pause.
        EXPECT_EQ(lookup(enricher, QStringLiteral("Ann Lee")).status(), Status::matched);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Bo Kim")).status(), Status::transientError);
        EXPECT_EQ(debugMessages(), QStringList{u"IMDb suggestion lookup throttled/blocked (HTTP %1)."_qs.arg(refusal)});

        // The pause still holds 299 seconds after the refusal. Bo Kim's own error would have
        // expired after a minute, so it is the pause that keeps him from being asked again. The
        // two requests counted are the ones for Ann Lee and Bo Kim.
        clock->advance(299s);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Cy Ray")).status(), Status::transientError);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Bo Kim")).status(), Status::transientError);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Ann Lee")).status(), Status::matched);
        EXPECT_EQ(server.requests().size(), 2);

        // At 301 seconds the pause is over. Cy Ray was turned down only two seconds ago and is
        // asked all the same, which shows that an error handed out during the pause is not
        // remembered for the name.
        clock->advance(2s);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Cy Ray")).status(), Status::matched);
        EXPECT_EQ(server.requests().size(), 3);
    }
}

// A body of 300 KiB in 64 KiB chunks whose first 256 KiB alone are a valid answer: keeping those and
// dropping the rest would wrongly accept a cut-off body.
TEST_F(ImdbCastPhotoEnricherTest, BodyPastTheLimitEndsTheReadAsATransientError) {
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray firstPart = personAnswer(QStringLiteral("Jane Doe"), photoOf(QStringLiteral("jane_doe")));
    // JSON allows blanks after the value, so the padded body still parses and fills the limit to
    // the last byte.
    firstPart.append(QByteArray(ImdbCastPhotoEnricher::maxBodyBytes - firstPart.size(), ' '));
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < firstPart.size(); at += kChunk)
        chunks.append(firstPart.mid(at, kChunk));
    ASSERT_EQ(chunks.size(), 4);

    struct Case {
        const char *label;
        QList<QByteArray> chunks;
        Status expected;
    };
    // Four chunks of 64 KiB make 256 KiB, the last size that is accepted. The second case adds a
    // fifth chunk of 307200 - 262144 = 45056 blanks, so only the length, not the content, makes it
    // fail.
    const Case cases[] = {
        {"exactly at the limit", chunks, Status::matched},
        {"past the limit", chunks + QList<QByteArray>{QByteArray(300 * 1024 - firstPart.size(), ' ')},
         Status::transientError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        logger.clear();
        LoopbackHttpServer server;
        server.route(QStringLiteral("/suggestion/j/jane_doe.json"), chunked(c.chunks, 5ms));
        ImdbCastPhotoEnricher enricher(logger, loopbackSettings(server.baseUrl()));

        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), c.expected);
        // Both outcomes must still come from the cache after half a minute, so the oversized body
        // is not downloaded a second time. The clock is not put back between cases; only the time
        // since each new enricher's first lookup counts.
        clock->advance(30s);
        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), c.expected);
        EXPECT_EQ(server.requests().size(), 1);
    }
    // The logger is cleared at the start of each case, so this sees the messages of the last one.
    // A single line for two lookups means the remembered error is not logged again.
    EXPECT_EQ(debugMessages(),
              QStringList{u"IMDb suggestion lookup error for \"jane doe\": HttpBodyTooLargeException"_qs});
}

// A cut answer is a failed lookup, asked again later, never a photo read from part of an answer.
TEST_F(ImdbCastPhotoEnricherTest, ACutAnswerIsATransientError) {
    const QByteArray answer = personAnswer(QStringLiteral("Jane Doe"), photoOf(QStringLiteral("jane_doe")));
    struct Case {
        const char *label;
        ScriptedResponse response;
        Status expected;
    };
    // All four replies are built from the same valid answer, so only the way it is framed decides
    // the result. The last case is the counterpart: closing the connection is fine once the whole
    // body has arrived.
    const Case cases[] = {
        {"a length it never sends", testing::cutByLength(answering(200, answer), 4000), Status::transientError},
        {"chunks without the last chunk", testing::cutBeforeLastChunk(answering(200, answer)), Status::transientError},
        {"no HTTP status line", testing::withStatusLine(answering(200, answer), "THIS IS NOT HTTP"),
         Status::transientError},
        {"a whole answer, closed after its last byte", testing::closedAfterLastByte(answering(200, answer)),
         Status::matched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        logger.clear();
        LoopbackHttpServer server;
        server.route(QStringLiteral("/suggestion/j/jane_doe.json"), c.response);
        ImdbCastPhotoEnricher enricher(logger, loopbackSettings(server.baseUrl()));
        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), c.expected);
        const QStringList expectedLines =
            c.expected == Status::matched
                ? QStringList()
                : QStringList{u"IMDb suggestion lookup error for \"jane doe\": HttpTransportException"_qs};
        EXPECT_EQ(debugMessages(), expectedLines);
    }
}

TEST_F(ImdbCastPhotoEnricherTest, EachStepIsBoundedByTheRequestTimeout) {
    SilentTcpServer silent;
    // Every gap between chunks stays well inside the time-out, the body as a whole does not.
    LoopbackHttpServer slowBody;
    const QByteArray answer = personAnswer(QStringLiteral("Jane Doe"), photoOf(QStringLiteral("jane_doe")));
    QList<QByteArray> trickle;
    // The step is chosen to give about six chunks: a body of 90 bytes gives a step of 16 and six
    // chunks. Five gaps of 100 ms then add up to 500 ms, twice the 250 ms allowed, though each gap
    // alone is within it.
    for (qsizetype at = 0; at < answer.size(); at += answer.size() / 6 + 1)
        trickle.append(answer.mid(at, answer.size() / 6 + 1));
    slowBody.route(QStringLiteral("/suggestion/j/jane_doe.json"), chunked(trickle, 100ms));

    struct Case {
        const char *label;
        QString baseUrl;
    };
    // A server that stays silent, a body that trickles in and a refused connection must all end in
    // the same status and the same log line.
    const Case cases[] = {
        {"no answer", silent.url(QString())},
        {"slow body", slowBody.baseUrl()},
        {"refused connection", QStringLiteral("http://127.0.0.1:%1").arg(closedPort())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        logger.clear();
        ImdbCastPhotoEnricher enricher(logger, loopbackSettings(c.baseUrl, 250ms));
        EXPECT_EQ(lookup(enricher, QStringLiteral("Jane Doe")).status(), Status::transientError);
        EXPECT_EQ(debugMessages(),
                  QStringList{u"IMDb suggestion lookup error for \"jane doe\": HttpTransportException"_qs});
    }
}

TEST_F(ImdbCastPhotoEnricherTest, AtMostThreeRequestsRunAndWaitersGoInArrivalOrder) {
    ScriptedSuggestionService service(true);
    ImdbCastPhotoEnricher enricher(logger, scriptedSettings(service));
    const QStringList names{u"Ann Lee"_qs, u"Bo Kim"_qs, u"Cy Ray"_qs, u"Di Fox"_qs, u"Ed Lo"_qs};
    // The calls are made in the order of the names, and this is the arrival order that the checks
    // below rely on.
    std::vector<QCoro::Task<ImdbCastPhotoResult>> lookups;
    for (const QString &name : names)
        lookups.push_back(enricher.lookupActorPhoto(name, liveToken()));

    const auto started = [&service] { return service.paths().size(); };
    ASSERT_TRUE(spinUntil([&] { return started() == 3; }));
    // Gives a fourth request 50 ms in which it could wrongly start. Without this wait the check
    // could pass just because the event loop had not got to it yet.
    EXPECT_FALSE(spinUntil([&] { return started() > 3; }, 50ms));

    service.open(1); // the second request finishing frees a slot for the fourth name
    ASSERT_TRUE(spinUntil([&] { return started() == 4; }));
    EXPECT_EQ(service.paths().back(), u"/suggestion/d/di_fox.json"_qs);
    EXPECT_FALSE(spinUntil([&] { return started() > 4; }, 50ms));

    // Opening the first request frees the next slot, and the fifth name, the last one waiting,
    // takes it.
    service.open(0);
    ASSERT_TRUE(spinUntil([&] { return started() == 5; }));
    EXPECT_EQ(service.paths().back(), u"/suggestion/e/ed_lo.json"_qs);
    // The third, fourth and fifth requests are still held. They must be opened before the loop
    // below waits for the lookups, or those would not finish.
    for (qsizetype i = 2; i < 5; ++i)
        service.open(i);
    for (auto &pending : lookups)
        EXPECT_EQ(runTask(std::move(pending)).status(), Status::matched);
}

TEST_F(ImdbCastPhotoEnricherTest, LookupsOfOneNameShareTheRequestInFlight) {
    ScriptedSuggestionService service(true);
    ImdbCastPhotoEnricher enricher(logger, scriptedSettings(service));
    QCoro::Task<ImdbCastPhotoResult> first = enricher.lookupActorPhoto(u"Zoé Doe"_qs, liveToken());
    // Blanks, letter case and the accent all drop out, so both names share the slug zoe_doe and
    // this call finds the first one's request under way.
    QCoro::Task<ImdbCastPhotoResult> second = enricher.lookupActorPhoto(u" ZOE DOE "_qs, liveToken());
    ASSERT_TRUE(spinUntil([&] { return service.paths().size() == 1; }));
    // One gate must finish both lookups. A second request would have a gate of its own that nobody
    // opens.
    service.open(0);
    const ImdbCastPhotoResult a = runTask(std::move(first));
    const ImdbCastPhotoResult b = runTask(std::move(second));
    EXPECT_EQ(a.status(), Status::matched);
    EXPECT_EQ(utf8(a.photoUrl()), utf8(b.photoUrl()));
    EXPECT_EQ(service.paths().size(), 1);
}

TEST_F(ImdbCastPhotoEnricherTest, EnrichLooksUpTheFirstTwelveMembersWithoutPhotosOncePerName) {
    ScriptedSuggestionService service(false);
    service.answers.insert(u"/suggestion/p/person_7.json"_qs, {404, {}});
    ImdbCastPhotoEnricher enricher(logger, scriptedSettings(service));
    EXPECT_EQ(lookup(enricher, u"Person 5"_qs).status(), Status::matched); // cached before the call

    // The limit of twelve counts the members from the top of the list, including those that need
    // no lookup: Own Photo, both spellings of Zoe Doe, N/A and Person 4 to Person 11. A blank
    // photo address counts as no photo, so the first Zoe is looked up.
    const CastMemberList members = castOf({
        {u"Own Photo", u"https://img.test/own.jpg"},
        {u"Zoé Doe", u"   "},
        {u"Zoe Doe", nullptr},
        {u"N/A", nullptr},
        {u"Person 4", nullptr},
        {u"Person 5", nullptr},
        {u"Person 6", nullptr},
        {u"Person 7", nullptr},
        {u"Person 8", nullptr},
        {u"Person 9", nullptr},
        {u"Person 10", nullptr},
        {u"Person 11", nullptr},
        {u"Person 12", nullptr},
        {u"Person 13", nullptr},
        {u"Person 14", nullptr},
        {u"Person 15", nullptr},
        {u"Person 16", nullptr},
        {u"Person 17", nullptr},
        {u"Person 18", nullptr},
        {u"Person 19", nullptr},
    });
    int found = 0;
    runTask(enricher.enrichDisplayedCast(
        members, [&found] { ++found; }, liveToken()));

    // Person 5 stands first because of the direct lookup above and is not requested again. Own
    // Photo and N/A cause no request, and the two spellings of Zoe Doe share one.
    const QStringList expectedPaths{
        u"/suggestion/p/person_5.json"_qs, u"/suggestion/z/zoe_doe.json"_qs,   u"/suggestion/p/person_4.json"_qs,
        u"/suggestion/p/person_6.json"_qs, u"/suggestion/p/person_7.json"_qs,  u"/suggestion/p/person_8.json"_qs,
        u"/suggestion/p/person_9.json"_qs, u"/suggestion/p/person_10.json"_qs, u"/suggestion/p/person_11.json"_qs,
    };
    EXPECT_EQ(service.paths(), expectedPaths);
    // Eight requests came from this call and seven of them brought a photo. The cached Person 5
    // causes no callback, and Zoe Doe counts once for both spellings.
    EXPECT_EQ(found, 7); // person 7 is unknown
    EXPECT_EQ(utf8(enricher.getCachedPhotoUrl(u"Zoe Doe"_qs)), utf8(photoOf(u"zoe_doe"_qs)));
    // Person 12 is the thirteenth member and so the first one past the limit.
    EXPECT_EQ(enricher.getCachedPhotoUrl(u"Person 12"_qs), std::nullopt);
}

TEST_F(ImdbCastPhotoEnricherTest, CancelledTokenStopsCallbacksAndLeavesWaitersUncached) {
    ScriptedSuggestionService service(true);
    ImdbCastPhotoEnricher enricher(logger, scriptedSettings(service));
    const CastMemberList members =
        castOf({{u"Ann Lee", nullptr}, {u"Bo Kim", nullptr}, {u"Cy Ray", nullptr}, {u"Di Fox", nullptr}});
    int found = 0;

    auto cancelled = liveToken();
    cancelled->cancel();
    QCoro::Task<> nothing = enricher.enrichDisplayedCast(
        members, [&found] { ++found; }, cancelled);
    // With a token cancelled beforehand the work must be over when the call returns, without
    // waiting for the event loop.
    EXPECT_TRUE(nothing.isReady());
    EXPECT_EQ(runTask(enricher.lookupActorPhoto(u"Ann Lee"_qs, cancelled)).status(), Status::transientError);
    EXPECT_TRUE(service.paths().isEmpty());

    // The second half cancels in mid-flight: three requests are held at their gates while Di Fox
    // waits for a free slot.
    auto token = liveToken();
    QCoro::Task<> enriching = enricher.enrichDisplayedCast(
        members, [&found] { ++found; }, token);
    ASSERT_TRUE(spinUntil([&] { return service.paths().size() == 3; }));
    // Cancelled before the gates open, so the answers reach a run that has already been given up.
    // They must not call back any more, though they still go into the cache.
    token->cancel();
    for (qsizetype i = 0; i < 3; ++i)
        service.open(i);
    runTask(std::move(enriching));
    EXPECT_EQ(found, 0);
    EXPECT_EQ(service.paths().size(), 3); // the waiting fourth name never asked

    // Requests already sent were cached; the name that waited was not.
    EXPECT_EQ(utf8(enricher.getCachedPhotoUrl(u"Ann Lee"_qs)), utf8(photoOf(u"ann_lee"_qs)));
    // With a live token the name is requested at once, so giving up the wait left no remembered
    // error behind. Its gate has index 3, after the three earlier requests.
    QCoro::Task<ImdbCastPhotoResult> retried = enricher.lookupActorPhoto(u"Di Fox"_qs, liveToken());
    ASSERT_TRUE(spinUntil([&] { return service.paths().size() == 4; }));
    service.open(3);
    EXPECT_EQ(runTask(std::move(retried)).status(), Status::matched);
}

TEST_F(ImdbCastPhotoEnricherTest, TheThreeHundredAndFirstNameEvictsTheLeastRecentlyUsed) {
    ScriptedSuggestionService service(false);
    ImdbCastPhotoEnricher enricher(logger, scriptedSettings(service));
    const auto nameOf = [](int i) { return QStringLiteral("Jane Doe %1").arg(i); };
    // The names are looked up one after another, so their age in the cache follows their number,
    // and 300 of them fill it exactly.
    for (int i = 1; i <= 300; ++i)
        ASSERT_EQ(lookup(enricher, nameOf(i)).status(), Status::matched);
    ASSERT_TRUE(enricher.getCachedPhotoUrl(nameOf(1)).has_value()); // now the most recently used

    // Reading name 1 above counted as a use and left name 2 as the oldest entry, so this one
    // pushes out name 2.
    EXPECT_EQ(lookup(enricher, nameOf(301)).status(), Status::matched);
    EXPECT_EQ(enricher.getCachedPhotoUrl(nameOf(2)), std::nullopt);
    EXPECT_TRUE(enricher.getCachedPhotoUrl(nameOf(1)).has_value());
    // Name 3 was next in line; finding it here shows that one new name removes just one old one.
    EXPECT_TRUE(enricher.getCachedPhotoUrl(nameOf(3)).has_value());
    EXPECT_EQ(service.paths().size(), 301);
    // The evicted name is not lost for good: it is requested anew, which makes 302 requests for
    // 301 names.
    EXPECT_EQ(lookup(enricher, nameOf(2)).status(), Status::matched);
    EXPECT_EQ(service.paths().size(), 302);
}

} // namespace
} // namespace nimbral
