#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Text rules shared by every layer: text is UTF-16 code units (QString indexing), trimming uses one
// fixed set, case mapping never depends on the locale, and bytes leave the program as UTF-8 with
// U+FFFD in place of a lone surrogate.
namespace nimbral::text {

// U+0009–U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 and U+FEFF.
bool isTrimSpace(char16_t unit);
QString trim(QStringView value);
bool isBlank(QStringView value); // empty after trimming

// Locale-free full case mapping; "ignoring case" compares both sides lower-cased, unit by unit.
QString toLower(QStringView value);
QString toUpper(QStringView value);
bool equalsIgnoringCase(QStringView a, QStringView b);
bool containsIgnoringCase(QStringView haystack, QStringView needle);
bool startsWithIgnoringCase(QStringView value, QStringView prefix);

// UTF-8 out: a lone surrogate becomes U+FFFD (QString::toUtf8 would write "?").
QByteArray toUtf8(QStringView value);
// Never fails: each bad byte becomes U+FFFD; a leading byte-order mark is kept as U+FEFF.
QString decodeUtf8Lenient(const QByteArray &bytes);
// Fails on any malformed, overlong, surrogate or cut sequence.
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

} // namespace nimbral::text
