/*
 * Converts between numbers and text through the standard library's char conversions and QString,
 * and narrows doubles to int64_t. The two integer readers share one hand-written parser and differ
 * only in taking a hex prefix. The decimal reader copies the text into an ASCII buffer while
 * checking its grammar, and from_chars sees only that buffer. Each text reader trims first, must
 * consume all that remains, and gives none instead of a partial or saturated value.
 */
#include "core/text/number_text.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace nimbral::text {

namespace {

constexpr uint64_t kInt64MaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

std::optional<int64_t> parseInteger(QStringView value, bool allowHex) {
    const QString trimmed = trim(value);
    QStringView rest(trimmed);
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == u'+' || rest[0] == u'-')) {
        negative = rest[0] == u'-';
        rest = rest.sliced(1);
    }
    int base = 10;
    if (allowHex && rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        base = 16;
        rest = rest.sliced(2);
    }
    // Catches an empty text, a lone sign and a bare "0x", which would otherwise pass the loop
    // untouched and read as 0.
    if (rest.isEmpty()) return std::nullopt;
    // int64_t's minimum has one more unit of magnitude than its maximum.
    const uint64_t limit = kInt64MaxMagnitude + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (QChar unit : rest) {
        const int digit =
            base == 16 ? hexDigitValue(unit.unicode()) : (isAsciiDigit(unit.unicode()) ? unit.unicode() - '0' : -1);
        if (digit < 0) return std::nullopt;
        // The bound magnitude * base + digit <= limit, rearranged so that nothing can wrap before
        // the check. With 922337203685477580 read and a digit 8 next, the positive limit gives
        // (limit - 8) / 10 = 922337203685477579 and the text is refused; the negative limit, one
        // larger, gives 922337203685477580 and it passes.
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return std::nullopt;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    // Only a negative text reaches this magnitude, 2^63. It does not fit int64_t, so it cannot
    // take the cast-then-negate path below.
    if (magnitude == kInt64MaxMagnitude + 1) return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
}

} // namespace

QString doubleText(double value) {
    // NaN and the infinities leave before to_chars, whose words for them hold no exponent for the
    // split below to find.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    // That is at most 17 digits, about 24 characters with sign, point and exponent, so the buffer
    // cannot run out.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));

    // "-d.ddde±XX" split into sign, significant digits and the decimal exponent.
    const bool negative = scientific.front() == '-';
    const size_t ePos = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(ePos + 1);
    // from_chars accepts a leading "-" but not a "+", so the plus sign is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    // Number-to-String layout: n is the position of the decimal point relative to the digits.
    const int k = static_cast<int>(digits.size());
    // 123.45 arrives as "1.2345e+02": digits "12345", k = 5, exponent 2, n = 3, so the point goes
    // after the third digit.
    const int n = exponent + 1;
    std::string out = negative ? "-" : "";
    // A whole value: 1500 has digits "15", k = 2 and n = 4, so two zeros are added before ".0".
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<size_t>(n));
        out += '.';
        out += digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00123 has digits "123" and n = -2, giving "0." + "00" + "123". The smallest power of
        // ten laid out this way is 1e-6, with n = -5.
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        out += digits.front();
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        // The exponent is written again from n, without the zero padding of to_chars: "2.5e-07"
        // becomes "2.5e-7".
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// QString::number rounds the exact binary value with a tie going up; printf and to_chars round a tie to even.
QString fixed(double value, int digits) {
    return QString::number(value, 'f', digits);
}

QString oneDecimal(double value) {
    return fixed(value, 1);
}

// The sign counts toward the width, so -5 stays "-5".
QString twoDigits(int64_t value) {
    return QString::number(value).rightJustified(2, u'0');
}

// 1310720 bytes are exactly 1.25 MiB, a tie that fixed turns into "1.3".
QString megabytesText(int64_t bytes) {
    return oneDecimal(static_cast<double>(bytes) / 1048576.0);
}

std::optional<int64_t> parseDecimalInteger(QStringView value) {
    return parseInteger(value, false);
}

// The prefix alone selects the base: "10" is 10, "-0x10" is -16, and "010" is still decimal 10.
std::optional<int64_t> parseIntegerText(QStringView value) {
    return parseInteger(value, true);
}

std::optional<double> parseDecimalDouble(QStringView value) {
    const QString trimmed = trim(value);
    // The grammar is checked here because from_chars also reads "inf", "nan" and hexadecimal forms.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(trimmed.size()));
    qsizetype i = 0;
    const qsizetype size = trimmed.size();
    // Reads as 0 past the end, which matches no test below, so the scan needs no bounds checks of
    // its own.
    auto unitAt = [&](qsizetype at) { return at < size ? trimmed[at].unicode() : char16_t(0); };
    if (unitAt(i) == u'+' || unitAt(i) == u'-') {
        // A "+" is consumed but not copied, because from_chars refuses it in front of the number.
        if (unitAt(i) == u'-') ascii.push_back('-');
        ++i;
    }
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "-"
    // fail.
    int mantissaDigits = 0;
    while (isAsciiDigit(unitAt(i))) {
        ascii.push_back(static_cast<char>(unitAt(i++)));
        ++mantissaDigits;
    }
    if (unitAt(i) == u'.') {
        ascii.push_back('.');
        ++i;
        while (isAsciiDigit(unitAt(i))) {
            ascii.push_back(static_cast<char>(unitAt(i++)));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (unitAt(i) == u'e' || unitAt(i) == u'E') {
        ascii.push_back('e');
        ++i;
        if (unitAt(i) == u'+' || unitAt(i) == u'-') ascii.push_back(static_cast<char>(unitAt(i++)));
        int exponentDigits = 0;
        while (isAsciiDigit(unitAt(i))) {
            ascii.push_back(static_cast<char>(unitAt(i++)));
            ++exponentDigits;
        }
        // "1e" must be refused here.
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left over, as in "1.5x" or "1 2", voids the whole text.
    if (i != size) return std::nullopt;

    double parsed = 0;
    const char *end = ascii.data() + ascii.size();
    const auto result = std::from_chars(ascii.data(), end, parsed, std::chars_format::general);
    // A grammatical text can still be out of range: "1e999" gives none, not infinity.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return std::nullopt;
    return parsed;
}

} // namespace nimbral::text

namespace nimbral::num {

std::optional<int64_t> toInt64Checked(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double truncated = std::trunc(value);
    // 2^63 is exact as a double; int64_t's range is [-2^63, 2^63).
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // Casting an out-of-range double to an integer is undefined, so the check comes first. The
    // upper bound is exclusive: 2^63 itself is refused, and the next double below it,
    // 9223372036854774784, passes.
    if (truncated < -kTwoTo63 || truncated >= kTwoTo63) return std::nullopt;
    return static_cast<int64_t>(truncated);
}

} // namespace nimbral::num
