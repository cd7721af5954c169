// Catalogue reply bytes give the library documents recorded from the builder this build replaced, field by
// field: on the fuzz corpus, random replies and a generated catalogue (see
// tests/infrastructure/expected_digests.h to record or diff them).

#include "../../../bench/xtream_catalog_generator.h"
#include "../expected_digests.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_library_builder.h"
#include "random_catalog.h"
#include "support/beside_program.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

#include <QByteArrayList>
#include <QDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace nimbral;
using namespace Qt::Literals::StringLiterals;
using nimbral::testing::ExpectedDigests;
using nimbral::testing::IngestDump;

namespace xtream_library_builder_equality {
namespace {

// An exception_ptr can only be examined by rethrowing it. The text becomes part of the compared
// outcome, so a build that fails has a recorded result too.
QString describeFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const XtreamException &e) {
        return u"XtreamException\n"_s + e.title() + u'\n' + e.message();
    } catch (const std::exception &e) {
        return u"exception "_s + QString::fromUtf8(e.what());
    }
}

struct Case {
    QString name;
    QByteArrayList replies; // account, then the six catalogue replies
    bool keepText = true;
};

// An empty reply and one rejected with XtreamException both give no account, so the catalogue
// replies are still built. Other exceptions leave this function and reach the outcome through
// build.
std::optional<XtreamAccountInfo> accountFrom(const QByteArray &reply) {
    if (reply.isEmpty()) return std::nullopt;
    try {
        return XtreamClient::parseAccountAuthResponse(text::decodeUtf8Lenient(reply));
    } catch (const XtreamException &) {
        return std::nullopt;
    }
}

// Reads replies by fixed position, 0 to 6, without checking the size, so callers must supply at
// least seven entries. The space in the user name and the slash in the password make the results
// depend on how credentials are escaped.
PlaylistDocumentPtr build(const QByteArrayList &replies) {
    XtreamLibraryInputs inputs;
    inputs.accountInfo = accountFrom(replies[0]);
    inputs.serverUrl = u"http://provider.example.test:8080/"_s;
    inputs.title = QString();
    inputs.liveCategoriesBody = text::decodeUtf8Lenient(replies[1]);
    inputs.liveStreamsBody = text::decodeUtf8Lenient(replies[2]);
    inputs.vodCategoriesBody = text::decodeUtf8Lenient(replies[3]);
    inputs.vodStreamsBody = text::decodeUtf8Lenient(replies[4]);
    inputs.seriesCategoriesBody = text::decodeUtf8Lenient(replies[5]);
    inputs.seriesBody = text::decodeUtf8Lenient(replies[6]);
    inputs.username = u"user name"_s;
    inputs.password = u"pa/ss"_s;
    inputs.hostSummary = u"provider.example.test"_s;
    inputs.sectionErrors.insertOrAssign(ContentSection::tvGuide, u"earlier failure"_s);
    // A constant reading keeps the measured duration the same on every run; otherwise the digests
    // would change.
    inputs.monotonicNow = [] { return std::chrono::steady_clock::time_point(); };
    // This is the day Berlin moves to summer time, at 01:00 UTC. With the zone set by the test,
    // 06:30 UTC is 08:30 local time.
    inputs.clock = std::make_shared<const FakeClock>(Instant::fromUtcFields(2025, 3, 30, 6, 30));
    return XtreamLibraryBuilder::buildFullLibraryDocumentSync(std::move(inputs));
}

void checkCases(ExpectedDigests &expected, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArrayList &replies = c.replies;
        const auto outcome = nimbral::testing::ingestOutcome(
            [&] { return build(replies); },
            [](IngestDump &dump, const PlaylistDocumentPtr &document) { dump.document(*document); }, describeFailure,
            c.keepText);
        expected.check(c.name, outcome.digest, outcome.dump);
    }
}

// The empty first entry stands for the account reply, so accountFrom returns none. The order has
// to match the positions that build reads.
QByteArrayList repliesOf(const bench::XtreamCatalogReplies &r) {
    return {QByteArray(), r.liveCategories, r.liveStreams, r.vodCategories, r.vodStreams, r.seriesCategories, r.series};
}

} // namespace

TEST(XtreamLibraryBuilderEquality, CorpusRandomAndGeneratedReplies) {
    // Must stay alive until checkCases returns, because the documents hold local times that would
    // otherwise depend on the machine.
    const nimbral::testing::ScopedTimeZone zone("Europe/Berlin");
    ExpectedDigests expected(u"xtream_documents.sha256"_s);
    std::vector<Case> cases;
    const QDir corpus(nimbral::testing::besideProgram(NIMBRAL_FIXTURES_DIR "/../fuzz/corpus/xtream_library_builder"));
    for (const QString &file : corpus.entryList(QDir::Files, QDir::Name)) {
        // A file ending in a newline yields a last empty part, and the loop adds a newline to that
        // too: "a\n%%\nb\n" becomes the replies "a\n" and "b\n\n". The recorded digests depend on
        // these exact bytes.
        QByteArrayList parts = nimbral::testing::readFileBytes(corpus.filePath(file)).split('\n');
        // The fuzz input's "%%" lines separate the seven replies.
        QByteArrayList replies{QByteArray()};
        for (const QByteArray &line : parts) {
            if (line == "%%")
                replies << QByteArray();
            else
                replies.back() += line + '\n';
        }
        // Pads short inputs so that position 6 exists. Entries after the seventh are kept but not
        // read by build.
        while (replies.size() < 7)
            replies << QByteArray();
        cases.push_back({u"corpus/"_s + file, replies});
    }
    // A missing corpus directory would just list no files, so this stops the test from passing
    // without them.
    ASSERT_GE(cases.size(), 4u);
    for (uint64_t seed = 1; seed <= 30; ++seed)
        cases.push_back(
            {u"random replies seed "_s + QString::number(seed), nimbral::testing::RandomCatalog(seed).generate(60)});
    // The item counts add up to the 10200 in the case name: 3000 + 6000 + 1200. This is the one
    // case that turns keepText off.
    bench::XtreamCatalogSize size;
    size.liveStreams = 3000;
    size.movies = 6000;
    size.series = 1200;
    size.liveCategories = 40;
    size.movieCategories = 30;
    size.seriesCategories = 20;
    cases.push_back({u"generated 10200 items"_s, repliesOf(bench::XtreamCatalogGenerator().generate(size)), false});
    checkCases(expected, cases);
}

} // namespace xtream_library_builder_equality
