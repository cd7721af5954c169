#pragma once

#include "core/json/json.h"
#include "core/time/instant.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// The two instants of a guide entry, the texts they were read from and how they were read.
struct EpgTimestampDetails {
    Instant startUtc{};
    Instant endUtc{};
    QString rawStartText{};
    QString rawEndText{};
    QString timestampSourceLabel{};
};

// Reads the time values guide sources deliver into UTC instants, unwraps Base64-wrapped guide texts and
// formats instants in local time. Static, stateless and safe on any thread; the parsers never throw.
class EpgTimestampParser {
public:
    static QString xmltvAttributeLabel() { return QStringLiteral("XMLTV start / stop attribute"); }
    static QString unixEpochLabel() { return QStringLiteral("Unix epoch UTC (start_timestamp / stop_timestamp)"); }
    static QString datetimeStringLabel() { return QStringLiteral("Datetime string (start / end)"); }

    // "YYYYMMDDhhmm[ss] [±hh[:]mm|Z|UTC|GMT]" (fields range-checked, a day past the month's end rolling
    // over), else a bare "YYYY-MM-DD[T ]hh:mm[:ss]" read as UTC with every field rolling over, else ISO 8601
    // (local without a zone designator). Blank text gives none.
    static std::optional<Instant> parseXmltvTimestampToUtc(QStringView text);

    // Epoch values first, then the texts; none when neither pair gives an end after its start.
    // The epoch values are JSON numbers or texts as the provider sent them; null is absent.
    static std::optional<EpgTimestampDetails>
    parseXtreamProgramTimestampsDetailed(const std::optional<QString> &endText, const std::optional<QString> &startText,
                                         const json::Json &startEpoch, const json::Json &endEpoch);

    // Seconds up to and including 100,000,000,000, milliseconds above. Zero, negative, unreadable values and
    // millisecond counts beyond the representable range (8,640,000,000,000,000) give none.
    static std::optional<Instant> _parseUnixEpochToUtc(const json::Json &value);

    // The decoded text when the trimmed value is Base64 of readable UTF-8 and not an ordinary word, else the
    // trimmed value; "" for none.
    static QString decodeXtreamEpgText(const std::optional<QString> &value);

    // "HH:MM" of t in local time.
    static QString formatLocalTime(const Instant &t);
    // "HH:MM – HH:MM" in local time.
    static QString formatLocalTimeRange(const Instant &a, const Instant &b);
    // "YYYY-MM-DD HH:MM – [YYYY-MM-DD ]HH:MM (UTC±hh:mm)", the end's date only when it differs; the offset
    // is the local one at the start.
    static QString formatLocalDateTimeRange(const Instant &start, const Instant &end);
    // "Local Time (UTC±hh:mm)" at `now`; the first form asks the system clock.
    static QString formatLocalTimezoneLabel();
    static QString formatLocalTimezoneLabel(const Instant &now);
    // "UTC±hh:mm (<zone name>)" at t; the parenthesis is left out when the system reports no name.
    static QString formatComputerTimezoneDiagnostics(const Instant &t);

    // The fields of a text matching the XMLTV stamp pattern, before any range check.
    struct XmltvStampFields {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        std::optional<int> offsetMinutes; // signed: east of UTC is positive
    };
    // Matches the trimmed text against
    // ^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})?\s*(?:([+-])(\d{2}):?(\d{2})|Z|UTC|GMT)?$ (case-insensitive)
    // by hand: the guide parser reads two stamps per programme.
    static std::optional<XmltvStampFields> _matchXmltvTimestamp(QStringView text);
};

} // namespace nimbral
