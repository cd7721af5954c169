#pragma once

#include "core/text/text.h"

#include <QChar>
#include <QStringView>
#include <QSysInfo>
#include <cstddef>
#include <cstring>

// Code-unit tests shared by the hand-written scanners of the M3U rules. They stand in for the rules'
// regular expressions on the per-entry path, where a regex call per line would dominate the parse.
namespace nimbral::m3u_scan {

// ECMAScript \s: the trim set without U+0085.
constexpr bool isEcmaSpace(char16_t unit) {
    return text::isRegexSpace(unit);
}

constexpr bool isAsciiDigit(char16_t unit) {
    return unit >= '0' && unit <= '9';
}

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

// The trim set at both ends, without copying.
QStringView trimmedView(QStringView value);

// The first position at or after `from` that holds `unit` (an ASCII unit), or -1. Over longer spans memchr
// finds the candidate bytes; QStringView::indexOf costs more than the search itself on short spans.
inline qsizetype indexOfAscii(QStringView text, char16_t unit, qsizetype from = 0) {
    const char16_t *begin = text.utf16();
    const qsizetype size = text.size();
    // Over a few units a plain loop is cheaper than the call.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || size - from <= 24) {
        for (qsizetype at = from; at < size; ++at) {
            if (begin[at] == unit) return at;
        }
        return -1;
    } else {
        qsizetype at = from;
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
}

} // namespace nimbral::m3u_scan
