#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

// How the details and guide replies of an Xtream provider are read: leniently, member by member, so a value
// of an unexpected type leaves a field empty instead of failing the reply. Pure; safe on workers.
namespace nimbral::xtream_reading {

// The first U+FEFF removed wherever it stands, then trimmed: the form every reply is decoded from.
QString preparedReplyBody(QStringView body);
// text::toUtf8(preparedReplyBody(body)), without the UTF-16 copy in between.
QByteArray preparedReplyUtf8(QStringView body);

// The value's text form, trimmed; none for a missing value or JSON null. Arrays and objects are written
// out ("[a, 1]", "{k: v}"), a fractional number as its shortest form with ".0" kept on a whole value.
std::optional<QString> valueText(const json::Json *value);

// The value of the first key that is neither missing nor null, even when its text is empty.
const json::Json *firstPresent(const json::Json &object, std::initializer_list<std::string_view> keys);
inline std::optional<QString> firstPresentText(const json::Json &object, std::initializer_list<std::string_view> keys) {
    return valueText(firstPresent(object, keys));
}
inline std::optional<QString> memberText(const json::Json &object, std::string_view key) {
    return valueText(firstPresent(object, {key}));
}

// Optional sign, then decimal digits or 0x/0X and hexadecimal digits; anything else, fractions included, is none.
std::optional<int64_t> integerText(const std::optional<QString> &value);

bool isNotBlank(const std::optional<QString> &value);

// The text when it is not blank, else none.
std::optional<QString> nonBlank(const std::optional<QString> &value);

} // namespace nimbral::xtream_reading
