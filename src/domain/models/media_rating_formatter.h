#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace nimbral {

// Ratings and durations as providers write them ("7,5/10", "01:30:00", "135 min") turned into what the
// catalogue shows. Pure, never fails, safe on any thread.
class MediaRatingFormatter {
public:
    // The value before any "/" scale, "," read as "."; none unless it parses and is above 0.
    static std::optional<double> parsePositiveRating(const std::optional<QString> &text);
    // One decimal, an exact half rounded up: "8" -> "8.0", "8.25" -> "8.3".
    static std::optional<QString> formatOneDecimal(const std::optional<QString> &text);

    struct DurationSources {
        std::optional<QString> durationLabel{};
        std::optional<int64_t> durationSeconds{};
        std::optional<QString> runTimeMinutes{};
    };
    // "1h 52m", "45m", "2h", "45s"; the first usable source wins (seconds, then label, then minutes).
    static std::optional<QString> formatReadableDuration(const DurationSources &sources);
};

} // namespace nimbral
