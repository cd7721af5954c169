#pragma once

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QSysInfo>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Code-unit tests shared by the hand-written scanners of the M3U rules. They stand in for the rules'
// regular expressions on the per-entry path, where a regex call per line would dominate the parse.
namespace nimbral::m3u_scan {

// ECMAScript \s: the trim set without U+0085.
constexpr bool isEcmaSpace(char16_t unit) {
    return text::isRegexSpace(unit);
}

using text::isAsciiDigit;

// \w in the ASCII sense, which is what \b looks at.
constexpr bool isAsciiWordChar(char16_t unit) {
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || isAsciiDigit(unit) || unit == '_';
}

constexpr char16_t asciiLower(char16_t unit) {
    return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + ('a' - 'A')) : unit;
}

constexpr char16_t asciiUpper(char16_t unit) {
    return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - ('a' - 'A')) : unit;
}

// Equal after lower-casing ASCII letters only; exact for needles whose letters no non-ASCII character
// lower-cases to (every letter but "k").
inline bool equalsAsciiIgnoringCase(QStringView value, QStringView lowerNeedle) {
    if (value.size() != lowerNeedle.size()) return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (asciiLower(value[i].unicode()) != lowerNeedle[i].unicode()) return false;
    }
    return true;
}

QStringView trimmedViewSlow(QStringView value);

// The trim set at both ends, without copying. Most values have nothing to trim: their first and last units
// are printable ASCII.
inline QStringView trimmedView(QStringView value) {
    const auto plain = [](char16_t unit) { return unit > 0x20 && unit < 0x7F; };
    if (value.isEmpty() || (plain(value.front().unicode()) && plain(value.back().unicode()))) return value;
    return trimmedViewSlow(value);
}

// The first position at or after `from` that holds `unit` (an ASCII unit), or -1. Eight units are compared
// at a time; over long spans memchr finds the candidate bytes faster still.
inline qsizetype indexOfAscii(QStringView text, char16_t unit, qsizetype from = 0) {
    const char16_t *begin = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = from;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && size - at > 256) {
        while (at < size) {
            const void *hit = std::memchr(begin + at, unit, static_cast<std::size_t>(size - at) * 2);
            if (!hit) return -1;
            // A hit at an odd byte is the high byte of a unit; one at an even byte is a unit's low byte.
            const std::ptrdiff_t byte = static_cast<const char *>(hit) - reinterpret_cast<const char *>(begin);
            at = byte / 2;
            if (byte % 2 == 0 && begin[at] == unit) return at;
            ++at;
        }
        return -1;
    }
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(static_cast<short>(unit));
    for (; at + 8 <= size; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + at));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(units, needle));
        if (found != 0) return at + (__builtin_ctz(static_cast<unsigned>(found)) >> 1);
    }
#endif
    for (; at < size; ++at) {
        if (begin[at] == unit) return at;
    }
    return -1;
}

// A C0 control unit other than tab and carriage return: a unit of bytes that are no text, which no playlist
// writes.
constexpr bool isControlUnit(char16_t unit) {
    return unit < 0x20 && unit != u'\t' && unit != u'\r';
}

// Whether the line holds a control unit (isControlUnit).
inline bool holdsControlUnit(QStringView line) {
    const char16_t *units = line.utf16();
    const qsizetype size = line.size();
    qsizetype at = 0;
#ifdef __SSE2__
    const __m128i highestControl = _mm_set1_epi16(0x1F);
    const __m128i tab = _mm_set1_epi16(u'\t');
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    for (; at + 8 <= size; at += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        // Saturating subtraction leaves zero exactly for units up to 0x1F.
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chunk, highestControl), _mm_setzero_si128());
        const __m128i allowed = _mm_or_si128(_mm_cmpeq_epi16(chunk, tab), _mm_cmpeq_epi16(chunk, carriageReturn));
        if (_mm_movemask_epi8(_mm_andnot_si128(allowed, control)) != 0) return true;
    }
#endif
    for (; at < size; ++at) {
        if (isControlUnit(units[at])) return true;
    }
    return false;
}

// The line without its control units (isControlUnit).
inline QString withoutControlUnits(QStringView line) {
    QString out;
    out.reserve(line.size());
    for (const QChar unit : line) {
        if (!isControlUnit(unit.unicode())) out.append(unit);
    }
    return out;
}

} // namespace nimbral::m3u_scan
