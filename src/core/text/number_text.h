#pragma once

#include <QString>
#include <algorithm>
#include <QStringView>
#include <cstdint>
#include <optional>

// Number text forms and readers that never follow the C or Qt locale.
namespace nimbral::text {

// Shortest round-trip digits laid out as ECMAScript Number-to-String, with ".0" kept on a whole value:
// 2.0 -> "2.0", 7.5 -> "7.5", 1e21 -> "1e+21", 1e-7 -> "1e-7", NaN -> "NaN", -0.0 -> "-0.0".
QString doubleText(double value);
// `digits` decimals, an exact half rounded up (8.25 -> "8.3" at one digit); finite, non-negative input.
QString fixed(double value, int digits);
QString oneDecimal(double value); // fixed(value, 1)
// Zero-padded on the left to two digits at least: 7 -> "07", 123 -> "123"; the field form of dates and clocks.
QString twoDigits(int64_t value);
// A byte count in MiB with one decimal, as download and file-size messages show it: 1572864 -> "1.5".
QString megabytesText(int64_t bytes);

// Trim-set white space around the number is ignored; optional "+" or "-"; must fit int64_t.
std::optional<int64_t> parseDecimalInteger(QStringView value);
// As parseDecimalInteger, but "0x"/"0X" followed by hexadecimal digits is accepted too.
std::optional<int64_t> parseIntegerText(QStringView value);
// Digits with optional fraction (".5" and "5." allowed) and exponent; NaN, infinities, hex give none.
std::optional<double> parseDecimalDouble(QStringView value);

} // namespace nimbral::text

namespace nimbral::num {

// None for NaN, infinities and values outside int64_t; otherwise truncated toward zero.
std::optional<int64_t> toInt64Checked(double value);
// max(lo, min(v, hi)): lo wins when lo > hi, unlike std::clamp.
template <typename T> constexpr T clamp(T v, T lo, T hi) { return std::max(lo, std::min(v, hi)); }

} // namespace nimbral::num
