#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Percent-encoding of UTF-8 bytes, upper-case hex digits.
namespace nimbral::text {

// Keeps A–Z a–z 0–9 "-._~"; a space becomes "+" (form query values).
QString encodeQueryComponent(QStringView value);
// Keeps A–Z a–z 0–9 "-._~!*'()"; a space becomes "%20".
QString encodeComponent(QStringView value);
// Lenient: invalid escapes stay as written, bytes decode as lenient UTF-8; "+" is kept unless
// plusAsSpace.
QString percentDecodeLenient(QStringView value, bool plusAsSpace = false);
// Strict: any non-ASCII character, "%" without two hex digits, or escapes that are not UTF-8 fail;
// "+" stays "+".
std::optional<QString> percentDecodeStrict(QStringView value);

} // namespace nimbral::text
