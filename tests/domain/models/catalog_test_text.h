#pragma once

#include <QString>
#include <optional>
#include <string>

// Texts compared as UTF-8 std::string so that a failing expectation prints readable text.
namespace nimbral::testing {

inline std::string utf8(const QString &text) {
    return text.toStdString();
}
inline std::optional<std::string> utf8(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}
// nullptr stands for none in case tables.
inline std::optional<std::string> expectedText(const char *text) {
    if (!text) return std::nullopt;
    return std::string(text);
}
inline std::optional<QString> optionalText(const char16_t *text) {
    if (!text) return std::nullopt;
    return QString::fromUtf16(text);
}

} // namespace nimbral::testing
