// Guide bytes give the feeds, failures and messages recorded from the guide reader this build replaced,
// field by field: on the fuzz corpus, random guides and a generated guide (see
// tests/infrastructure/expected_digests.h to record or diff them).

#include "../../../bench/xmltv_guide_generator.h"
#include "../expected_digests.h"
#include "core/text/text.h"
#include "infrastructure/epg/xmltv_parser.h"
#include "random_guide.h"
#include "support/beside_program.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace nimbral;
using namespace Qt::Literals::StringLiterals;
using nimbral::testing::ExpectedDigests;
using nimbral::testing::IngestDump;

namespace xmltv_parser_equality {
namespace {

// A fixed fetch time keeps the parses independent of the clock. It falls on the day Berlin moves
// to summer time, five and a half hours after the change at 01:00 UTC.
const Instant kFetchedAt = Instant::fromUtcFields(2025, 3, 30, 6, 30);

// Turns a stored exception into text by throwing it again and catching it by type. The kind goes
// in as its number, so reordering the enumerators changes the text. The pointer must hold an
// exception: rethrowing a null one is undefined.
QString describeFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const XmltvParseException &e) {
        return u"XmltvParseException "_s + QString::number(static_cast<int>(e.kind())) + u'\n' + e.title() + u'\n' +
               e.message();
    } catch (const std::exception &e) {
        return u"exception "_s + QString::fromUtf8(e.what());
    }
}

struct Case {
    QString name;
    QByteArray bytes;
};

// Parses each case from its bytes and from the decoded text, and checks both results under the
// same name, so the two entry points answer to one record.
void checkCases(ExpectedDigests &expected, const std::vector<Case> &cases) {
    const auto dumpFeed = [](IngestDump &dump, const XmltvParsedFeed &feed) { dump.feed(feed); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray &bytes = c.bytes;
        const auto fromBytes = nimbral::testing::ingestOutcome(
            [&] { return XmltvParser::parseUtf8Sync(bytes, kFetchedAt); }, dumpFeed, describeFailure);
        expected.check(c.name, fromBytes.digest, fromBytes.dump);
        const auto fromText = nimbral::testing::ingestOutcome(
            [&] { return XmltvParser::parseSync(text::decodeUtf8Lenient(bytes), kFetchedAt); }, dumpFeed,
            describeFailure);
        expected.check(c.name, fromText.digest, fromText.dump);
    }
}

} // namespace

TEST(XmltvParserEquality, CorpusRandomAndGeneratedGuides) {
    const nimbral::testing::ScopedTimeZone zone("Europe/Berlin");
    ExpectedDigests expected(u"xmltv_feeds.sha256"_s);
    std::vector<Case> cases;
    const QDir corpus(nimbral::testing::besideProgram(NIMBRAL_FIXTURES_DIR "/../fuzz/corpus/xmltv_parser"));
    // Sorting by name keeps the order of the cases the same on each file system.
    for (const QString &file : corpus.entryList(QDir::Files, QDir::Name))
        cases.push_back({u"corpus/"_s + file, nimbral::testing::readFileBytes(corpus.filePath(file))});
    // A missing corpus directory gives an empty list, not an error, so this stops the test before
    // it could pass with the corpus left out.
    ASSERT_GE(cases.size(), 5u);
    for (const uint64_t seed : {1, 2, 3})
        cases.push_back(
            {u"random guide 3000 seed "_s + QString::number(seed), nimbral::testing::RandomGuide(seed).generate(3000)});
    for (uint64_t seed = 10; seed < 20; ++seed)
        cases.push_back(
            {u"random guide 30 seed "_s + QString::number(seed), nimbral::testing::RandomGuide(seed).generate(30)});
    bench::XmltvGuideShape shape;
    shape.channels = 40;
    shape.days = 2;
    // Midnight UTC on the day of kFetchedAt, so the guide begins before the clock change in
    // Berlin.
    shape.start = Instant::fromUtcFields(2025, 3, 30, 0, 0);
    cases.push_back({u"generated 40 channels"_s, bench::XmltvGuideGenerator(shape).generate()});
    checkCases(expected, cases);
}

} // namespace xmltv_parser_equality
