// A guide body as the XMLTV loader hands it over: read from the bytes, and from the decoded text, which
// must give the same feed.

#include "fuzz_support.h"
#include "infrastructure/epg/xmltv_parser.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <variant>

using namespace nimbral;

namespace {

// Parses one guide body twice, as bytes and as leniently decoded text, and requires both runs to
// end alike: in equal feeds or in the same kind of failure. Only the text feed is held to the feed
// rules, since the comparison that follows carries them over to the byte feed. Input that opens
// with the UTF-16 little-endian byte order mark gets a third parse, judged on its own. The fetch
// time is a constant, so the programme window does not move between runs and a finding can be
// replayed.
const Instant kFetchedAt = Instant::fromUtcFields(2025, 3, 30, 6, 30);

// Raw time texts and the timestamp label are compared as well, so two programmes differ even when
// their UTC times agree but were read from different text.
bool sameProgram(const EpgProgram &a, const EpgProgram &b) {
    return a.id() == b.id() && a.channelId() == b.channelId() && a.title() == b.title() &&
           a.subtitle() == b.subtitle() && a.description() == b.description() && a.category() == b.category() &&
           a.startUtc() == b.startUtc() && a.endUtc() == b.endUtc() && a.rawStartText() == b.rawStartText() &&
           a.rawEndText() == b.rawEndText() && a.timestampSourceLabel() == b.timestampSourceLabel();
}

bool sameChannel(const XmltvChannelDescriptor &a, const XmltvChannelDescriptor &b) {
    return a.id() == b.id() && a.displayNames() == b.displayNames() && a.iconUrl() == b.iconUrl();
}

// The first difference between two feeds, or "" when they are the same.
QString differenceOf(const XmltvParsedFeed &a, const XmltvParsedFeed &b) {
    // The sizes must match before the loop, because one index walks both lists.
    if (a.channels->size() != b.channels->size()) return QStringLiteral("channel count");
    for (std::size_t i = 0; i < a.channels->size(); ++i) {
        // Entries are paired by position, so the same channels in another order count as a
        // difference.
        const auto &[idA, channelA] = a.channels->entries()[i];
        const auto &[idB, channelB] = b.channels->entries()[i];
        if (idA != idB || !sameChannel(channelA, channelB)) return QStringLiteral("channel ") + idA + u'/' + idB;
    }
    if (a.programCount != b.programCount || a.programsByChannelId->size() != b.programsByChannelId->size())
        return QStringLiteral("programme count");
    for (std::size_t i = 0; i < a.programsByChannelId->size(); ++i) {
        const auto &[idA, listA] = a.programsByChannelId->entries()[i];
        const auto &[idB, listB] = b.programsByChannelId->entries()[i];
        if (idA != idB || listA->size() != listB->size()) return QStringLiteral("programmes of ") + idA + u'/' + idB;
        for (std::size_t k = 0; k < listA->size(); ++k)
            if (!sameProgram((*listA)[k], (*listB)[k])) return QStringLiteral("programme ") + (*listA)[k].id();
    }
    return QString();
}

void checkFeed(const XmltvParsedFeed &feed) {
    // A programme may start before this instant but must end after it; one that ends exactly here
    // is already outside the window.
    const Instant windowStart = kFetchedAt - std::chrono::seconds(XmltvParser::kWindowSeconds);
    for (const auto &[id, descriptor] : *feed.channels) {
        NIMBRAL_FUZZ_CHECK(!id.isEmpty() && descriptor.id() == id, id);
        NIMBRAL_FUZZ_CHECK(!descriptor.displayNames().isEmpty(), id);
        for (const QString &name : descriptor.displayNames())
            NIMBRAL_FUZZ_CHECK(!name.isEmpty(), id);
    }
    int64_t total = 0;
    for (const auto &[id, list] : *feed.programsByChannelId) {
        // Programmes are kept only under a channel the feed also describes, so a lookup by this id
        // finds its descriptor.
        NIMBRAL_FUZZ_CHECK(feed.channels->contains(id), id);
        NIMBRAL_FUZZ_CHECK(!list->empty() && list->size() <= XmltvParser::kMaxProgramsPerChannel, id);
        const EpgProgram *previous = nullptr;
        for (const EpgProgram &program : *list) {
            NIMBRAL_FUZZ_CHECK(program.channelId() == id, program.id());
            NIMBRAL_FUZZ_CHECK(!program.title().isEmpty(), program.id());
            NIMBRAL_FUZZ_CHECK(program.startUtc() < program.endUtc(), program.id());
            NIMBRAL_FUZZ_CHECK(program.endUtc() > windowStart, program.id());
            if (previous) {
                // The list is ordered by start. Equal starts are allowed, but neighbours that
                // share a start must differ in title: two entries at 20:00 pass as "News" and
                // "Film", not as "News" twice.
                NIMBRAL_FUZZ_CHECK(!(program.startUtc() < previous->startUtc()), program.id());
                NIMBRAL_FUZZ_CHECK(
                    !(program.startUtc() == previous->startUtc() && program.title() == previous->title()),
                    program.id());
            }
            previous = &program;
        }
        total += static_cast<int64_t>(list->size());
    }
    // The stored count must equal the sum of the list sizes: lists of 3 and 2 programmes need a
    // count of 5.
    NIMBRAL_FUZZ_CHECK(feed.programCount == total, QString::number(total));
}

// A feed, or the kind of the parser's own failure; any other exception escapes and is a finding.
using Outcome = std::variant<XmltvParsedFeed, XmltvParseException::Kind>;

// Turns the parser's own exception into a value, so that a failed parse can be compared like a
// successful one.
template <typename Parse> Outcome outcomeOf(Parse parse) {
    try {
        return parse();
    } catch (const XmltvParseException &e) {
        return e.kind();
    }
}

} // namespace

// libFuzzer calls this once before the first input, so all parses run under the same time zone.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    try {
        const Outcome fromBytes = outcomeOf([&] { return XmltvParser::parseUtf8Sync(bytes, kFetchedAt); });
        const Outcome fromText =
            outcomeOf([&] { return XmltvParser::parseSync(text::decodeUtf8Lenient(bytes), kFetchedAt); });
        // Index 0 is a feed and 1 a failure kind. This check has to come before the std::get calls
        // below, which throw when the variant holds the other alternative.
        NIMBRAL_FUZZ_CHECK(fromBytes.index() == fromText.index(), QStringLiteral("one parse failed, the other not"));
        if (const auto *feed = std::get_if<XmltvParsedFeed>(&fromText)) {
            checkFeed(*feed);
            const QString difference = differenceOf(*feed, std::get<XmltvParsedFeed>(fromBytes));
            NIMBRAL_FUZZ_CHECK(difference.isEmpty(), difference);
        } else {
            NIMBRAL_FUZZ_CHECK(std::get<XmltvParseException::Kind>(fromBytes) ==
                                   std::get<XmltvParseException::Kind>(fromText),
                               QStringLiteral("different failures"));
        }
        // Text from a UTF-16 file can hold unpaired surrogates, which no UTF-8 decoding produces.
        if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
            // This outcome is not compared with the two above. A failure of the parser's own kind
            // is accepted, while a feed must still keep the rules of checkFeed.
            const Outcome fromUnits =
                outcomeOf([&] { return XmltvParser::parseSync(fuzz::textOf(data, size), kFetchedAt); });
            if (const auto *feed = std::get_if<XmltvParsedFeed>(&fromUnits)) checkFeed(*feed);
        }
    } catch (const std::exception &e) {
        // Whatever outcomeOf did not turn into a failure kind ends up here, so bad input may fail
        // only through XmltvParseException.
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
