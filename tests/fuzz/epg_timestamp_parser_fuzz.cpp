// Guide times as feeds and providers write them, and the local-time texts made from what they give.
// Input: XMLTV stamp, start text, end text, start epoch and end epoch, separated by "%%" lines. An epoch
// part that is JSON is taken as that value, any other text as a JSON string, an empty part as null.

#include "core/json/json.h"
#include "domain/models/epg_timestamp_parser.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>

using namespace nimbral;

namespace {

json::Json epochValue(const QString &part) {
    if (part.isEmpty()) return nullptr;
    json::ParseResult parsed = json::parse(QStringView(part));
    if (parsed.ok()) return std::move(parsed.value);
    return json::fromText(part);
}

std::optional<QString> textOrNone(const QString &part) {
    if (part.isEmpty()) return std::nullopt;
    return part;
}

bool inRange(const Instant &t) {
    return t.micros() >= -Instant::kMaxMicros && t.micros() <= Instant::kMaxMicros;
}

// Formatting must cope with every instant a reader can produce, the far ends of the range included.
void formatAll(const Instant &start, const Instant &end) {
    (void)EpgTimestampParser::formatLocalTime(start);
    (void)EpgTimestampParser::formatLocalTimeRange(start, end);
    (void)EpgTimestampParser::formatLocalDateTimeRange(start, end);
    (void)EpgTimestampParser::formatLocalTimezoneLabel(start);
    (void)EpgTimestampParser::formatComputerTimezoneDiagnostics(end);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QStringList parts = fuzz::sectionsOf(fuzz::textOf(data, size), 5);
    try {
        const std::optional<Instant> stamp = EpgTimestampParser::parseXmltvTimestampToUtc(parts[0]);
        if (text::isBlank(parts[0])) NIMBRAL_FUZZ_CHECK(!stamp, parts[0]);
        if (stamp) {
            NIMBRAL_FUZZ_CHECK(stamp->isUtc() && inRange(*stamp), parts[0]);
            formatAll(*stamp, *stamp);
        }
        if (const auto fields = EpgTimestampParser::_matchXmltvTimestamp(parts[0])) {
            NIMBRAL_FUZZ_CHECK(fields->year >= 0 && fields->year <= 9999 && fields->month >= 0 && fields->month <= 99,
                               parts[0]);
            // Two digits of hours and two of minutes, the minutes not bounded by 59.
            if (fields->offsetMinutes) NIMBRAL_FUZZ_CHECK(std::abs(*fields->offsetMinutes) <= 99 * 60 + 99, parts[0]);
        }
        (void)EpgTimestampParser::decodeXtreamEpgText(textOrNone(parts[0]));

        const json::Json startEpoch = epochValue(parts[3]);
        const json::Json endEpoch = epochValue(parts[4]);
        if (const std::optional<Instant> epoch = EpgTimestampParser::_parseUnixEpochToUtc(startEpoch)) {
            NIMBRAL_FUZZ_CHECK(epoch->micros() > 0 && inRange(*epoch), parts[3]);
        }
        const std::optional<EpgTimestampDetails> details = EpgTimestampParser::parseXtreamProgramTimestampsDetailed(
            textOrNone(parts[2]), textOrNone(parts[1]), startEpoch, endEpoch);
        if (details) {
            NIMBRAL_FUZZ_CHECK(details->startUtc < details->endUtc,
                               details->rawStartText + QStringLiteral(" / ") + details->rawEndText);
            NIMBRAL_FUZZ_CHECK(inRange(details->startUtc) && inRange(details->endUtc), details->rawStartText);
            NIMBRAL_FUZZ_CHECK(!details->timestampSourceLabel.isEmpty(), details->rawStartText);
            formatAll(details->startUtc, details->endUtc);
        }
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
