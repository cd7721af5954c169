#pragma once

#include <QString>
#include <array>
#include <string_view>

namespace nimbral {

// In rank order: consumers may compare levels by their position.
enum class LogLevel { debug, info, warning, error };

inline constexpr std::array<std::u16string_view, 4> kLogLevelNames{u"debug", u"info", u"warning", u"error"};

inline QString logLevelName(LogLevel level) {
    const std::u16string_view name = kLogLevelNames[static_cast<std::size_t>(level)];
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}
// "LogLevel.warning".
inline QString logLevelTextForm(LogLevel level) {
    return QStringLiteral("LogLevel.") + logLevelName(level);
}

} // namespace nimbral
