/*
 * Turns the time and text values of guide feeds into UTC instants and readable text, and formats
 * instants for display in local time. For a provider's programme the pair of epoch values is tried
 * first and the pair of texts second. A text goes through three readers in turn: the compact digit
 * stamp, a bare date and time, then ISO 8601. Unreadable times give no value, while a text that
 * does not decode cleanly from Base64 comes back trimmed but otherwise unchanged.
 */
#include "domain/models/epg_timestamp_parser.h"

#include "core/regex/regex.h"
#include "core/text/ascii.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "domain/models/epg_program.h"

#include <cmath>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;

constexpr int64_t kLargestEpochSeconds = 100'000'000'000;

// The ECMAScript \s set: the trim set without U+0085.
bool isRegexSpace(QChar c) {
    return c.unicode() != 0x85 && text::isTrimSpace(c.unicode());
}

// Checks neither bounds nor digits, so callers must have matched the range with allDigits or a
// regex first. The groups read here have at most four digits, so the int cannot overflow.
int digitsAt(QStringView text, qsizetype at, qsizetype count) {
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

bool allDigits(QStringView text, qsizetype at, qsizetype count) {
    // Testing the bounds first lets callers probe past the end of a short text, as the check for
    // optional seconds does.
    if (at + count > text.size()) return false;
    for (qsizetype i = at; i < at + count; ++i)
        if (!text::isAsciiDigit(text[i].unicode())) return false;
    return true;
}

// `word` must be given in lower case, because only `text` is folded.
bool equalsAsciiIgnoringCase(QStringView text, QLatin1StringView word) {
    if (text.size() != word.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const char16_t lower = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        if (lower != char16_t(word[i].toLatin1())) return false;
    }
    return true;
}

QString dateText(const DateTimeFields &f) {
    return QString::number(f.year).rightJustified(4, u'0') + u'-' + text::twoDigits(f.month) + u'-' +
           text::twoDigits(f.day);
}

// "±hh:mm" of an offset in whole minutes.
QString offsetText(int offsetMinutes) {
    // The sign is taken off first because division and remainder of a negative number would both
    // give negative parts: -210 becomes 210, then 3 and 30, and prints as "-03:30".
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return (offsetMinutes < 0 ? u'-' : u'+') + text::twoDigits(magnitude / 60) + u':' + text::twoDigits(magnitude % 60);
}

// The trimmed part of a text, without a copy.
QStringView trimmedView(QStringView text) {
    // The result points into the caller's text and must not outlive it. A text of blanks only
    // gives an empty view.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text::isTrimSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && text::isTrimSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

bool isSuspiciousCodePoint(char32_t code) {
    // Tab, line feed and carriage return may occur in a real description; the other control
    // characters and the replacement character U+FFFD suggest that the decoded bytes were not
    // text.
    if (code < 32) return code != 9 && code != 10 && code != 13;
    return (code >= 127 && code <= 159) || code == 0xFFFD;
}

} // namespace

std::optional<EpgTimestampParser::XmltvStampFields> EpgTimestampParser::_matchXmltvTimestamp(QStringView text) {
    // Year, month, day, hour and minute are the least a stamp must have, twelve digits without
    // separators.
    if (!allDigits(text, 0, 12)) return std::nullopt;
    XmltvStampFields f;
    f.year = digitsAt(text, 0, 4);
    f.month = digitsAt(text, 4, 2);
    f.day = digitsAt(text, 6, 2);
    f.hour = digitsAt(text, 8, 2);
    f.minute = digitsAt(text, 10, 2);
    qsizetype at = 12;
    // Without seconds the next character could only be a blank, a zone or the end, never a digit, so
    // taking two digits whenever they are there is the only way to match.
    if (allDigits(text, at, 2)) {
        f.second = digitsAt(text, at, 2);
        at += 2;
    }
    while (at < text.size() && isRegexSpace(text[at]))
        ++at;
    const QStringView zone = text.mid(at);
    if (zone.isEmpty()) return f;
    const char16_t sign = zone[0].unicode();
    if (sign == u'+' || sign == u'-') {
        // The minutes start at index 3 in "+0530" and at index 4 in "+05:30". The length must then
        // fit exactly, so a trailing character makes the whole stamp fail.
        qsizetype minutesAt = 3;
        if (zone.size() == 6 && zone[3] == u':') minutesAt = 4;
        if (zone.size() != minutesAt + 2 || !allDigits(zone, 1, 2) || !allDigits(zone, minutesAt, 2))
            return std::nullopt;
        // "-0330" gives 3 * 60 + 30 = 210 minutes, stored as -210.
        const int minutes = digitsAt(zone, 1, 2) * 60 + digitsAt(zone, minutesAt, 2);
        f.offsetMinutes = sign == u'+' ? minutes : -minutes;
        return f;
    }
    // A named zone leaves the offset unset, which the caller reads as UTC, just like a stamp
    // without a zone.
    if (equalsAsciiIgnoringCase(zone, "z"_L1) || equalsAsciiIgnoringCase(zone, "utc"_L1) ||
        equalsAsciiIgnoringCase(zone, "gmt"_L1))
        return f;
    return std::nullopt;
}

std::optional<Instant> EpgTimestampParser::parseXmltvTimestampToUtc(QStringView text) {
    const QStringView trimmed = trimmedView(text);
    if (trimmed.isEmpty()) return std::nullopt;

    if (const std::optional<XmltvStampFields> f = _matchXmltvTimestamp(trimmed)) {
        // A stamp with the right shape but a value out of range ends here without a result; the
        // readers below only see texts that do not have that shape.
        if (f->month < 1 || f->month > 12 || f->day < 1 || f->day > 31 || f->hour > 23 || f->minute > 59 ||
            f->second > 59)
            return std::nullopt;
        const Instant wall = Instant::fromUtcFields(f->year, f->month, f->day, f->hour, f->minute, f->second);
        if (!f->offsetMinutes) return wall;
        // The fields are wall time at the offset, so the offset is subtracted: 12:00 at +0200 is
        // 10:00 UTC.
        return wall - std::chrono::minutes(*f->offsetMinutes);
    }

    NIMBRAL_FIXED_REGEX(bareDateTime, "^(\\d{4})-(\\d{2})-(\\d{2})[T\\s](\\d{2}):(\\d{2})(?::(\\d{2}))?$",
                        Regex::Flag::None);
    // This form carries no zone and is taken as UTC.
    if (const RegexMatch m = bareDateTime.match(trimmed); m.matched) {
        const auto field = [&m](int group) {
            const QString digits = m.group(group);
            // The seconds group is optional; when it took no part in the match its text is null
            // and counts as 0.
            return digits.isNull() ? 0 : digitsAt(digits, 0, digits.size());
        };
        return Instant::fromUtcFields(field(1), field(2), field(3), field(4), field(5), field(6));
    }

    const std::optional<Instant> iso = Instant::parseIso(trimmed);
    if (!iso) return std::nullopt;
    return iso->toUtc();
}

std::optional<Instant> EpgTimestampParser::_parseUnixEpochToUtc(const json::Json &value) {
    std::optional<int64_t> number;
    if (value.is_null()) return std::nullopt;
    if (value.is_number_integer()) {
        number = json::readInt64Strict(value);
    } else if (value.is_number_float()) {
        number = num::toInt64Checked(value.get<double>());
    } else {
        // Epochs may also arrive as text, so anything that is not a number is read through its
        // text form.
        const std::optional<QString> form = json::textForm(value);
        if (!form) return std::nullopt;
        const QString trimmed = text::trim(*form);
        if (trimmed.isEmpty()) return std::nullopt;
        number = text::parseDecimalInteger(trimmed);
    }
    // Zero and negative numbers count as missing, so they lead to the texts and not to a programme
    // around 1970.
    if (!number || *number <= 0) return std::nullopt;
    // The size of the number decides its unit: 1700000000 is within the limit and is multiplied as
    // seconds, while 1700000000000 is above it and already taken as milliseconds. The limit also
    // keeps the product far inside int64_t.
    const int64_t millis = *number <= kLargestEpochSeconds ? *number * 1000 : *number;
    // An unreadable epoch value like any other: the caller falls back to the texts.
    if (millis > Instant::kMaxMillis) return std::nullopt;
    return Instant::fromMillis(millis, true);
}

// The end text comes before the start text in the parameters, but the start epoch before the end
// epoch; arguments in the wrong order would still compile.
std::optional<EpgTimestampDetails>
EpgTimestampParser::parseXtreamProgramTimestampsDetailed(const std::optional<QString> &endText,
                                                         const std::optional<QString> &startText,
                                                         const json::Json &startEpoch, const json::Json &endEpoch) {
    const std::optional<Instant> startFromEpoch = _parseUnixEpochToUtc(startEpoch);
    const std::optional<Instant> endFromEpoch = _parseUnixEpochToUtc(endEpoch);
    // The epochs count only as a pair with the end after the start. If either fails, both are
    // ignored, so start and end do not come from different sources.
    if (startFromEpoch && endFromEpoch && *endFromEpoch > *startFromEpoch) {
        // Keeps what the provider sent for display next to the result: an epoch of 1700000000 with
        // the text 20:00 gives 1700000000 (start="20:00").
        const auto rawText = [](const json::Json &epoch, const std::optional<QString> &textValue, const QString &name) {
            QString raw = text::trim(json::textForm(epoch).value_or(QString()));
            if (textValue && !text::isBlank(*textValue))
                raw += u" ("_s + name + u"=\""_s + text::trim(*textValue) + u"\")"_s;
            return raw;
        };
        return EpgTimestampDetails{*startFromEpoch, *endFromEpoch, rawText(startEpoch, startText, u"start"_s),
                                   rawText(endEpoch, endText, u"end"_s), unixEpochLabel()};
    }

    // A missing text becomes an empty one, for which the parser returns no value.
    const std::optional<Instant> start = parseXmltvTimestampToUtc(startText.value_or(QString()));
    const std::optional<Instant> end = parseXmltvTimestampToUtc(endText.value_or(QString()));
    if (start && end && *end > *start)
        return EpgTimestampDetails{*start, *end, text::trim(startText.value_or(QString())),
                                   text::trim(endText.value_or(QString())), datetimeStringLabel()};
    return std::nullopt;
}

QString EpgTimestampParser::decodeXtreamEpgText(const std::optional<QString> &value) {
    if (!value) return QString();
    const QString trimmed = text::trim(*value);
    if (trimmed.isEmpty()) return QString();

    NIMBRAL_FIXED_REGEX(base64Shape, "^[A-Za-z0-9+/]+={0,2}$", Regex::Flag::None);
    // Padded Base64 has a length divisible by four, so "Weather" with its seven letters stays as
    // it is.
    if (!base64Shape.test(trimmed) || trimmed.size() % 4 != 0) return trimmed;

    // "News" is one capitalised word and is returned unchanged, while "TmV3cw==" ends in padding,
    // goes on to the decoder and becomes "News".
    NIMBRAL_FIXED_REGEX(lettersOnly, "^[A-Za-z]{4,12}$", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(capitalised, "^[A-Z][a-z]+$", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(lowerCase, "^[a-z]+$", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(upperCase, "^[A-Z]+$", Regex::Flag::None);
    // Words of 4, 8 or 12 letters are valid Base64 too; a plain title must not be decoded into noise.
    if (!trimmed.endsWith(u'=') && lettersOnly.test(trimmed) &&
        (capitalised.test(trimmed) || lowerCase.test(trimmed) || upperCase.test(trimmed)))
        return trimmed;

    // Without this option Qt skips invalid characters and returns whatever is left.
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty()) return trimmed;
    const std::optional<QString> decoded = text::decodeUtf8Strict(bytes.decoded);
    if (!decoded) return trimmed;
    const QString result = text::trim(*decoded);
    if (result.isEmpty()) return trimmed;
    // Going through UCS-4 tests a surrogate pair as one code point. A single suspicious character
    // rejects the whole decoded text.
    for (const char32_t code : result.toUcs4())
        if (isSuspiciousCodePoint(code)) return trimmed;
    return result;
}

QString EpgTimestampParser::formatLocalTime(const Instant &t) {
    // formatLocalClock prints the fields as they stand, so the conversion to local time has to
    // happen here.
    return EpgProgram::formatLocalClock(t.toLocal());
}

QString EpgTimestampParser::formatLocalTimeRange(const Instant &a, const Instant &b) {
    return formatLocalTime(a) + u" \u2013 "_s + formatLocalTime(b);
}

QString EpgTimestampParser::formatLocalDateTimeRange(const Instant &start, const Instant &end) {
    const Instant localStart = start.toLocal();
    const Instant localEnd = end.toLocal();
    const DateTimeFields s = localStart.fields();
    const DateTimeFields e = localEnd.fields();
    // The dates are compared in local time, so a programme from 23:30 to 00:30 shows its end date
    // even when both instants share a UTC date.
    const bool sameDate = s.year == e.year && s.month == e.month && s.day == e.day;
    QString out = dateText(s) + u' ' + EpgProgram::formatLocalClock(localStart) + u" \u2013 "_s;
    if (!sameDate) out += dateText(e) + u' ';
    // The offset shown is the one at the start, also when the clocks change before the end.
    return out + EpgProgram::formatLocalClock(localEnd) + u" (UTC"_s + offsetText(start.localOffsetMinutes()) + u')';
}

QString EpgTimestampParser::formatLocalTimezoneLabel() {
    return formatLocalTimezoneLabel(SystemClock().now());
}

// The moment matters because daylight saving time changes the offset over the year.
QString EpgTimestampParser::formatLocalTimezoneLabel(const Instant &now) {
    return u"Local Time (UTC"_s + offsetText(now.localOffsetMinutes()) + u')';
}

QString EpgTimestampParser::formatComputerTimezoneDiagnostics(const Instant &t) {
    QString out = u"UTC"_s + offsetText(t.localOffsetMinutes());
    const QString zoneName = t.localZoneName();
    // Without a usable zone name only the offset is shown, as in "UTC+02:00".
    if (!text::isBlank(zoneName)) out += u" ("_s + zoneName + u')';
    return out;
}

} // namespace nimbral
