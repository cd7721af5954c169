#pragma once

#include <QString>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace nimbral {

// An instant outside ±8,640,000,000,000,000 ms of the epoch.
class RangeError : public std::range_error {
public:
    using std::range_error::range_error;
};

// Calendar fields of an instant in its own zone (UTC or local).
struct DateTimeFields {
    int year = 1970;
    int month = 1; // 1–12
    int day = 1;   // 1–31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    int weekday = 4; // 1 = Monday … 7 = Sunday

    friend bool operator==(const DateTimeFields &, const DateTimeFields &) = default;
};

// Microseconds since 1970-01-01T00:00Z plus a UTC/local flag. The flag is part of the value: it decides
// which fields the instant shows and whether its text ends in "Z"; nothing converts it implicitly.
// Local conversions follow the C library's current rules for TZ (re-read on every conversion).
class Instant {
public:
    static constexpr int64_t kMaxMillis = 8'640'000'000'000'000;
    static constexpr int64_t kMaxMicros = kMaxMillis * 1000;

    // The epoch, UTC.
    constexpr Instant() = default;

    // These raise RangeError outside ±kMaxMillis.
    static Instant fromMicros(int64_t micros, bool isUtc);
    static Instant fromMillis(int64_t millis, bool isUtc);
    // Fields out of range roll over into the next larger unit (31 April is 1 May, month 13 is January
    // of the next year, minute 75 is 1 h 15 min; negative values roll back).
    static Instant fromUtcFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                 int microsecond = 0);
    // Local wall time, rolled over like fromUtcFields. A time inside a daylight-saving gap is read with
    // the offset in force just before the gap; a time that occurs twice gives the earlier instant.
    static Instant fromLocalFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                   int microsecond = 0);
    // Local midnight of a calendar date (rolled over, so day + 1 walks the calendar).
    static Instant localMidnight(int year, int month, int day) { return fromLocalFields(year, month, day); }

    // ISO 8601: date "YYYY-MM-DD" or "YYYYMMDD" (year of 4 digits, or a sign and 6); optional time after
    // "T", "t" or one space: "HH", "HH:MM", "HH:MM:SS", "HHMM", "HHMMSS"; optional fraction after the
    // seconds ("." or ",", digits past the sixth dropped); optional zone "Z", "z", ±HH, ±HHMM, ±HH:MM.
    // Without a zone the value is local. Out-of-range fields or instants give none.
    static std::optional<Instant> parseIso(QStringView text);
    // "YYYY-MM-DDTHH:MM:SS.mmm", six fraction digits when there are microseconds, "Z" for UTC values;
    // fields in the value's own zone; a year outside 0–9999 as a sign and six digits.
    QString toIso() const;

    constexpr int64_t micros() const { return m_micros; }
    // Whole milliseconds, rounded down (also before 1970).
    int64_t millis() const;
    constexpr bool isUtc() const { return m_isUtc; }

    // Same moment, other flag.
    Instant toUtc() const { return Instant(m_micros, true); }
    Instant toLocal() const { return Instant(m_micros, false); }
    // UTC fields for a UTC value, local fields for a local one.
    DateTimeFields fields() const;

    // Same flag; floorMillis rounds down to a whole millisecond, truncSeconds toward the epoch.
    Instant floorMillis() const;
    Instant truncSeconds() const;

    // Offset of local time to UTC at this moment, in whole minutes truncated toward zero.
    int localOffsetMinutes() const;
    // Local zone abbreviation at this moment ("CET", "CEST"); may be empty.
    QString localZoneName() const;

    bool sameMoment(const Instant &other) const { return m_micros == other.m_micros; }

    // Equality includes the flag; ordering looks at the moment only.
    friend bool operator==(const Instant &, const Instant &) = default;
    friend bool operator<(const Instant &a, const Instant &b) { return a.m_micros < b.m_micros; }
    friend bool operator>(const Instant &a, const Instant &b) { return b < a; }
    friend bool operator<=(const Instant &a, const Instant &b) { return !(b < a); }
    friend bool operator>=(const Instant &a, const Instant &b) { return !(a < b); }

    // Flag kept; RangeError when the result leaves the bounds.
    friend Instant operator+(const Instant &a, std::chrono::microseconds d);
    friend Instant operator-(const Instant &a, std::chrono::microseconds d);
    // RangeError when the difference does not fit int64_t microseconds.
    friend std::chrono::microseconds operator-(const Instant &a, const Instant &b);

private:
    constexpr Instant(int64_t micros, bool isUtc) : m_micros(micros), m_isUtc(isUtc) {}

    int64_t m_micros = 0;
    bool m_isUtc = true;
};

} // namespace nimbral
