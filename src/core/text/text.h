#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Text rules shared by every layer: text is UTF-16 code units (QString indexing), trimming uses one
// fixed set, case mapping never depends on the locale, and bytes leave the program as UTF-8 with
// U+FFFD in place of a lone surrogate.
namespace nimbral::text {

// U+0009–U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 and U+FEFF.
constexpr bool isTrimSpace(char16_t unit) {
    if (unit <= 0x20) return unit == 0x20 || (unit >= 0x09 && unit <= 0x0D);
    if (unit < 0x85) return false;
    return unit == 0x85 || unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
           unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
}

// The white space of the project's regular expressions (\s): the trim set without U+0085.
constexpr bool isRegexSpace(char16_t unit) {
    if (unit <= 0x20) return unit == 0x20 || (unit >= 0x09 && unit <= 0x0D);
    if (unit < 0xA0) return false;
    return unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
}

// A view of the optional text, none when it is none.
inline std::optional<QStringView> optionalView(const std::optional<QString> &value) {
    if (!value) return std::nullopt;
    return QStringView(*value);
}

// The text when it is not empty, else none.
inline std::optional<QString> nonEmpty(QString value) {
    if (value.isEmpty()) return std::nullopt;
    return value;
}

QString trim(QStringView value);
QStringView trimmedView(QStringView value); // trim() without the copy
bool isBlank(QStringView value);            // empty after trimming

// Locale-free full case mapping; "ignoring case" compares both sides lower-cased, unit by unit.
QString toLower(QStringView value);
QString toUpper(QStringView value);
bool equalsIgnoringCase(QStringView a, QStringView b);
bool containsIgnoringCase(QStringView haystack, QStringView needle);
bool startsWithIgnoringCase(QStringView value, QStringView prefix);

// Equal to value.toString(). Short texts (at most 8 units) that repeat across many records, such as initials
// and episode codes, share one copy per thread instead of taking an allocation each.
QString sharedShortText(QStringView value);

// UTF-8 out: a lone surrogate becomes U+FFFD (QString::toUtf8 would write "?").
QByteArray toUtf8(QStringView value);
// Never fails: each bad byte becomes U+FFFD; a leading byte-order mark is kept as U+FEFF.
QString decodeUtf8Lenient(const QByteArray &bytes);
// decodeUtf8Lenient into `out`, which has room for bytes.size() + 1 units; returns the end of what it wrote.
// Decoding a text piece by piece, each piece ending just after an ASCII byte, gives the text decoded whole.
QChar *decodeUtf8LenientInto(QChar *out, QByteArrayView bytes);
// Fails on any malformed, overlong, surrogate or cut sequence.
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

} // namespace nimbral::text
