/*
 * Converts between microsecond counts, calendar fields and ISO 8601 text. Field input goes through
 * wallMicros(), which yields a wall time as if it were UTC; local input then passes through
 * localToUtcMicros() to find the real moment. Output runs the other way: fields() adds the local
 * offset when the flag asks for it and splits the result, and toIso() prints those fields. Sums
 * that could leave 64 bits are done in 128 bits and checked against the bounds before narrowing.
 * Building and arithmetic throw RangeError, while parsing returns none.
 */
#include "core/time/instant.h"

#include "core/text/number_text.h"

#include <ctime>
#include <initializer_list>
#include <limits>

namespace nimbral {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;
// Far beyond the instant bounds (about ±275,760 years), small enough that no day count overflows.
constexpr int64_t kYearGuard = 1'000'000;

using Wide = __int128;

// Rounds toward negative infinity, where plain division rounds toward zero: floorDiv(-1, 1000) is
// -1, not 0. That keeps moments before 1970 in the right day, second and millisecond.
constexpr int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
constexpr int64_t floorMod(int64_t a, int64_t b) {
    return a - floorDiv(a, b) * b;
}

bool inBounds(Wide micros) {
    return micros >= -Instant::kMaxMicros && micros <= Instant::kMaxMicros;
}

// Days since 1970-01-01 of the first day of a month in the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int month) {
    // Years are counted from March here, so the leap day comes last and month lengths need no leap
    // test. January 1970 counts as month 10 of 1969: era 4, year 369 of the era, day 306 of the
    // year, which sums to 719468 and so gives 0.
    year -= month <= 2;
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

// Inverse of daysFromCivil(). For day 0 it finds era 4, day 135080 of the era, year 369 and day
// 306 of the year, shifted month 10, hence 1 January; the year goes up by one for January and
// February, giving 1970.
CivilDate civilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = floorDiv(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, as it indexes the table.
int monthLength(int64_t year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Microseconds of a wall time read as UTC, every field rolled over; none when the year is absurd.
std::optional<Wide> wallMicros(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    // Counting months from 0 lets division carry them: month 13 is index 12, one year on and
    // January; month 0 is index -1, December of the year before.
    const int64_t monthIndex = static_cast<int64_t>(month) - 1;
    const int64_t normalYear = year + floorDiv(monthIndex, 12);
    if (normalYear > kYearGuard || normalYear < -kYearGuard) return std::nullopt;
    const int normalMonth = static_cast<int>(floorMod(monthIndex, 12)) + 1;
    // The day is added to the first of the month, so day 0 is the last day of the month before. A
    // year near the guard is about 3.2e19 microseconds, too much for int64_t, hence Wide.
    const Wide days = static_cast<Wide>(daysFromCivil(normalYear, normalMonth)) + day - 1;
    return days * kMicrosPerDay + static_cast<Wide>(hour) * 3600 * kMicrosPerSecond +
           static_cast<Wide>(minute) * 60 * kMicrosPerSecond + static_cast<Wide>(second) * kMicrosPerSecond +
           microsecond;
}

struct LocalInfo {
    int64_t offsetSeconds = 0;
    QString zoneName;
};

// tzset() first: glibc's localtime_r does not notice a changed TZ on its own.
LocalInfo localInfoAt(int64_t utcSeconds) {
    tzset();
    const time_t t = static_cast<time_t>(utcSeconds);
    std::tm tm{};
    // On failure the offset is 0 and the name empty, so the moment is treated as UTC.
    if (localtime_r(&t, &tm) == nullptr) return {};
    return {tm.tm_gmtoff, tm.tm_zone != nullptr ? QString::fromLocal8Bit(tm.tm_zone) : QString()};
}

int64_t localOffsetSecondsAt(int64_t utcSeconds) {
    return localInfoAt(utcSeconds).offsetSeconds;
}

// UTC microseconds of a local wall time. The offsets a day either side are the candidates (zones do not
// change twice within two days); a candidate is real when the zone has that offset at the resulting
// moment. Two real candidates: the wall time repeats, take the earlier. None: it falls in a gap, read
// it with the offset in force before the gap.
std::optional<int64_t> localToUtcMicros(Wide wall) {
    // No zone is a day or more away from UTC, so anything further out cannot land within the bounds.
    const Wide slack = 2 * static_cast<Wide>(kMicrosPerDay);
    // The check also makes the cast below lossless: the bound plus two days still fits int64_t.
    if (wall < -Instant::kMaxMicros - slack || wall > Instant::kMaxMicros + slack) return std::nullopt;
    const int64_t wallMicros64 = static_cast<int64_t>(wall);
    const int64_t wallSeconds = floorDiv(wallMicros64, kMicrosPerSecond);
    const int64_t fraction = wallMicros64 - wallSeconds * kMicrosPerSecond;
    // The wall time is used as if it were UTC. That error is less than a day, so stepping a full
    // day each way puts the probes on either side of the true moment.
    const int64_t before = localOffsetSecondsAt(wallSeconds - kSecondsPerDay);
    const int64_t after = localOffsetSecondsAt(wallSeconds + kSecondsPerDay);
    std::optional<int64_t> chosen;
    for (const int64_t offset : {before, after}) {
        const int64_t candidate = wallSeconds - offset;
        // Say the offset goes from 1 h to 2 h at 02:00. Wall 02:30 gives 01:30 UTC, where 2 h
        // holds, and 00:30 UTC, where 1 h holds, so neither is real. When it drops back at 03:00,
        // wall 02:30 gives 00:30 and 01:30 UTC, both real, and 00:30 wins.
        if (localOffsetSecondsAt(candidate) == offset && (!chosen || candidate < *chosen)) chosen = candidate;
    }
    // In the gap example this gives 01:30 UTC, which shows as 03:30.
    const int64_t utcSeconds = chosen ? *chosen : wallSeconds - before;
    const Wide micros = static_cast<Wide>(utcSeconds) * kMicrosPerSecond + fraction;
    if (!inBounds(micros)) return std::nullopt;
    return static_cast<int64_t>(micros);
}

// --- ISO 8601 reading ---

class IsoReader {
public:
    explicit IsoReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool peek(char16_t c) const { return !atEnd() && m_text[m_pos].unicode() == c; }
    bool peekDigit() const { return !atEnd() && isDigit(m_text[m_pos].unicode()); }
    bool take(char16_t c) {
        if (!peek(c)) return false;
        ++m_pos;
        return true;
    }
    std::optional<char16_t> takeAnyOf(std::initializer_list<char16_t> set) {
        for (const char16_t c : set)
            if (take(c)) return c;
        return std::nullopt;
    }
    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count) {
        if (m_pos + count > m_text.size()) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = m_text[m_pos + i].unicode();
            if (!isDigit(c)) return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_pos += count;
        return value;
    }
    // One or more digits; the first six give microseconds, the rest are dropped.
    std::optional<int> fractionMicros() {
        if (!peekDigit()) return std::nullopt;
        int value = 0;
        int used = 0;
        while (peekDigit()) {
            if (used < 6) {
                value = value * 10 + (m_text[m_pos].unicode() - u'0');
                ++used;
            }
            ++m_pos;
        }
        // Pads short fractions: ".5" is read as 5 and becomes 500000.
        for (; used < 6; ++used)
            value *= 10;
        return value;
    }

private:
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

struct IsoFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, microsecond = 0;
    std::optional<int> offsetMinutes; // none: local
};

// Date and time ranges are tested together at the end, so parsed input never relies on the
// roll-over in wallMicros().
std::optional<IsoFields> readIso(QStringView text) {
    IsoReader r(text);
    IsoFields f;

    if (const auto sign = r.takeAnyOf({u'+', u'-'})) {
        const auto year = r.digits(6);
        // Year zero has no negative form, so "-000000" is refused.
        if (!year || (*sign == u'-' && *year == 0)) return std::nullopt;
        f.year = *sign == u'-' ? -*year : *year;
    } else {
        const auto year = r.digits(4);
        if (!year) return std::nullopt;
        f.year = *year;
    }
    // The first dash decides the form: with it the second is required, without it a dash before
    // the day fails as a non-digit. The time below picks its own form, so "20240315T10:30" is
    // read.
    const bool extendedDate = r.take(u'-');
    const auto month = r.digits(2);
    if (!month || (extendedDate && !r.take(u'-'))) return std::nullopt;
    const auto day = r.digits(2);
    if (!day) return std::nullopt;
    f.month = *month;
    f.day = *day;

    if (r.takeAnyOf({u'T', u't', u' '})) {
        const auto hour = r.digits(2);
        if (!hour) return std::nullopt;
        f.hour = *hour;
        const bool extendedTime = r.take(u':');
        if (extendedTime || r.peekDigit()) {
            const auto minute = r.digits(2);
            if (!minute) return std::nullopt;
            f.minute = *minute;
            // The separator must match the one before the minutes; "10:3045" leaves "45" unread
            // and fails at the end check.
            const bool hasSeconds = extendedTime ? r.take(u':') : r.peekDigit();
            if (hasSeconds) {
                const auto second = r.digits(2);
                if (!second) return std::nullopt;
                f.second = *second;
                if (r.takeAnyOf({u'.', u','})) {
                    const auto micros = r.fractionMicros();
                    if (!micros) return std::nullopt;
                    f.microsecond = *micros;
                }
            }
        }
        // Reached only after a time, so a date followed by "Z" alone is refused.
        if (r.takeAnyOf({u'Z', u'z'})) {
            f.offsetMinutes = 0;
        } else if (const auto sign = r.takeAnyOf({u'+', u'-'})) {
            const auto hours = r.digits(2);
            if (!hours || *hours > 23) return std::nullopt;
            int minutes = 0;
            if (r.take(u':') || r.peekDigit()) {
                const auto m = r.digits(2);
                if (!m || *m > 59) return std::nullopt;
                minutes = *m;
            }
            // "-05:30" gives 330 and then -330; the sign covers the minutes too.
            const int total = *hours * 60 + minutes;
            f.offsetMinutes = *sign == u'-' ? -total : total;
        }
    }
    if (!r.atEnd()) return std::nullopt;
    // The month test comes before monthLength(), which indexes with it. Hour 24 and second 60 are
    // refused.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > monthLength(f.year, f.month) || f.hour > 23 ||
        f.minute > 59 || f.second > 59)
        return std::nullopt;
    return f;
}

} // namespace

Instant Instant::fromMicros(int64_t micros, bool isUtc) {
    if (!inBounds(micros)) throw RangeError("Instant out of range");
    return Instant(micros, isUtc);
}

Instant Instant::fromMillis(int64_t millis, bool isUtc) {
    // Tested before multiplying, since a larger count could overflow int64_t.
    if (millis < -kMaxMillis || millis > kMaxMillis) throw RangeError("Instant out of range");
    return Instant(millis * 1000, isUtc);
}

Instant Instant::fromUtcFields(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const auto micros = wallMicros(year, month, day, hour, minute, second, microsecond);
    if (!micros || !inBounds(*micros)) throw RangeError("Instant out of range");
    return Instant(static_cast<int64_t>(*micros), true);
}

Instant Instant::fromLocalFields(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const auto wall = wallMicros(year, month, day, hour, minute, second, microsecond);
    const auto micros = wall ? localToUtcMicros(*wall) : std::nullopt;
    if (!micros) throw RangeError("Instant out of range");
    return Instant(*micros, false);
}

std::optional<Instant> Instant::parseIso(QStringView text) {
    const auto f = readIso(text);
    if (!f) return std::nullopt;
    const auto wall = wallMicros(f->year, f->month, f->day, f->hour, f->minute, f->second, f->microsecond);
    if (!wall) return std::nullopt;
    if (!f->offsetMinutes) {
        const auto micros = localToUtcMicros(*wall);
        if (!micros) return std::nullopt;
        return Instant(*micros, false);
    }
    // A wall time ahead of UTC is an earlier moment: 10:00+02:00 is 08:00 UTC. The written offset
    // itself is not kept.
    const Wide micros = *wall - static_cast<Wide>(*f->offsetMinutes) * 60 * kMicrosPerSecond;
    if (!inBounds(micros)) return std::nullopt;
    return Instant(static_cast<int64_t>(micros), true);
}

QString Instant::toIso() const {
    const DateTimeFields f = fields();
    QString out;
    if (f.year >= 0 && f.year <= 9999)
        out = QString::number(f.year).rightJustified(4, u'0');
    else
        out = (f.year < 0 ? u'-' : u'+') + QString::number(f.year < 0 ? -f.year : f.year).rightJustified(6, u'0');
    out += u'-' + text::twoDigits(f.month) + u'-' + text::twoDigits(f.day) + u'T' + text::twoDigits(f.hour) + u':' +
           text::twoDigits(f.minute) + u':' + text::twoDigits(f.second) + u'.';
    // 123000 microseconds print as "123", 500 as "000500".
    if (f.microsecond % 1000 == 0)
        out += QString::number(f.microsecond / 1000).rightJustified(3, u'0');
    else
        out += QString::number(f.microsecond).rightJustified(6, u'0');
    if (m_isUtc) out += u'Z';
    return out;
}

int64_t Instant::millis() const {
    return floorDiv(m_micros, 1000);
}

DateTimeFields Instant::fields() const {
    int64_t wall = m_micros;
    // The offset is looked up at the true moment, so no gap or repeat can arise in this direction.
    if (!m_isUtc) wall += localOffsetSecondsAt(floorDiv(m_micros, kMicrosPerSecond)) * kMicrosPerSecond;
    // Flooring keeps the time of day from going negative: -1 microsecond is day -1 at
    // 23:59:59.999999.
    const int64_t days = floorDiv(wall, kMicrosPerDay);
    const int64_t ofDay = wall - days * kMicrosPerDay;
    const CivilDate date = civilFromDays(days);
    DateTimeFields f;
    f.year = static_cast<int>(date.year);
    f.month = date.month;
    f.day = date.day;
    f.hour = static_cast<int>(ofDay / (3600 * kMicrosPerSecond));
    f.minute = static_cast<int>(ofDay / (60 * kMicrosPerSecond) % 60);
    f.second = static_cast<int>(ofDay / kMicrosPerSecond % 60);
    f.microsecond = static_cast<int>(ofDay % kMicrosPerSecond);
    // Day 0 is a Thursday: (0 + 3) mod 7 + 1 = 4.
    f.weekday = static_cast<int>(floorMod(days + 3, 7)) + 1;
    return f;
}

// -1 microsecond becomes -1000. The lower bound is a multiple of 1000, so rounding down cannot
// pass it.
Instant Instant::floorMillis() const {
    return Instant(floorDiv(m_micros, 1000) * 1000, m_isUtc);
}

// Plain division cuts toward the epoch: -1.5 s becomes -1 s, where flooring would give -2 s.
Instant Instant::truncSeconds() const {
    return Instant(m_micros / kMicrosPerSecond * kMicrosPerSecond, m_isUtc);
}

int Instant::localOffsetMinutes() const {
    return static_cast<int>(localOffsetSecondsAt(floorDiv(m_micros, kMicrosPerSecond)) / 60);
}

QString Instant::localZoneName() const {
    return localInfoAt(floorDiv(m_micros, kMicrosPerSecond)).zoneName;
}

Instant operator+(const Instant &a, std::chrono::microseconds d) {
    // Added in Wide because the duration may be far larger than the bounds and the sum could
    // overflow before the check.
    const Wide micros = static_cast<Wide>(a.m_micros) + d.count();
    if (!inBounds(micros)) throw RangeError("Instant out of range");
    return Instant(static_cast<int64_t>(micros), a.m_isUtc);
}

Instant operator-(const Instant &a, std::chrono::microseconds d) {
    const Wide micros = static_cast<Wide>(a.m_micros) - d.count();
    if (!inBounds(micros)) throw RangeError("Instant out of range");
    return Instant(static_cast<int64_t>(micros), a.m_isUtc);
}

std::chrono::microseconds operator-(const Instant &a, const Instant &b) {
    // Two instants at opposite bounds are 1.728e19 microseconds apart, beyond the int64_t maximum
    // of about 9.22e18.
    const Wide difference = static_cast<Wide>(a.m_micros) - b.m_micros;
    if (difference > std::numeric_limits<int64_t>::max() || difference < std::numeric_limits<int64_t>::min())
        throw RangeError("Duration out of range");
    return std::chrono::microseconds(static_cast<int64_t>(difference));
}

} // namespace nimbral
