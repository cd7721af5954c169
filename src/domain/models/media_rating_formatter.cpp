/*
 * Turns provider texts and numbers into positive ratings and short duration labels. A rating is
 * cut at its scale, normalised to a decimal point, parsed and, for display, rounded. A duration
 * goes to one of three helpers, chosen by which source is filled in, and those helpers share the
 * same hour and minute wording.
 */
#include "domain/models/media_rating_formatter.h"

#include "core/regex/regex.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

namespace nimbral {

namespace {

QString hoursAndMinutes(int64_t hours, int64_t minutes) {
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + QLatin1Char('m');
}

// Expects a positive count. Units below the minute are dropped once there is a full minute: 6720
// gives 6720 / 3600 = 1 and 3120 / 60 = 52, so "1h 52m", while 3605 gives "1h" and 90 gives "1m".
std::optional<QString> fromSeconds(int64_t seconds) {
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds % 3600 / 60;
    if (hours >= 1) return minutes >= 1 ? hoursAndMinutes(hours, minutes) : QString::number(hours) + QLatin1Char('h');
    if (minutes >= 1) return QString::number(minutes) + QLatin1Char('m');
    return QString::number(seconds) + QLatin1Char('s');
}

std::optional<QString> fromClockLabel(const QString &label) {
    if (label == u"0" || label == u"00:00:00" || label == u"00:00") return std::nullopt;
    const QStringList parts = label.split(QLatin1Char(':'));
    // Only a three-part label is read as hours, minutes and seconds; other text, such as "45 min",
    // passes through unchanged.
    if (parts.size() != 3) return label;
    // An unreadable part counts as 0, so a label with no readable part ends as none at the
    // all-zero test below.
    const int64_t hours = text::parseIntegerText(parts[0]).value_or(0);
    const int64_t minutes = text::parseIntegerText(parts[1]).value_or(0);
    const int64_t seconds = text::parseIntegerText(parts[2]).value_or(0);
    if (hours == 0 && minutes == 0 && seconds == 0) return std::nullopt;
    if (hours >= 1) return minutes >= 1 ? hoursAndMinutes(hours, minutes) : QString::number(hours) + QLatin1Char('h');
    if (minutes >= 1) return QString::number(minutes) + QLatin1Char('m');
    return label;
}

// Takes the first run of digits and ignores the text around it: "135 min" gives 135 / 60 = 2 and
// 135 % 60 = 15, so "2h 15m".
std::optional<QString> fromRunTimeMinutes(const QString &runTime) {
    NIMBRAL_FIXED_REGEX(digits, "\\d+", Regex::Flag::None);
    const RegexMatch run = digits.match(runTime);
    if (!run.matched) return std::nullopt;
    const std::optional<int64_t> total = text::parseDecimalInteger(run.group(0));
    if (!total || *total <= 0) return std::nullopt;
    const int64_t hours = *total / 60;
    const int64_t minutes = *total % 60;
    if (hours == 0) return QString::number(*total) + QLatin1Char('m');
    if (minutes == 0) return QString::number(hours) + QLatin1Char('h');
    return hoursAndMinutes(hours, minutes);
}

} // namespace

std::optional<double> MediaRatingFormatter::parsePositiveRating(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const QString trimmed = text::trim(*text);
    const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
    // "7,5/10" is cut to "7,5" and becomes "7.5" before parsing, which is why the comma is
    // replaced only after the scale is gone.
    QString value = text::trim(slash < 0 ? QStringView(trimmed) : QStringView(trimmed).left(slash));
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> parsed = text::parseDecimalDouble(value);
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    if (!parsed || !(*parsed > 0)) return std::nullopt;
    return parsed;
}

std::optional<QString> MediaRatingFormatter::formatOneDecimal(const std::optional<QString> &text) {
    const std::optional<double> rating = parsePositiveRating(text);
    if (!rating) return std::nullopt;
    return text::oneDecimal(*rating);
}

std::optional<QString> MediaRatingFormatter::formatReadableDuration(const DurationSources &sources) {
    // Zero or negative seconds count as not given and fall through to the label, as a blank label
    // falls through to the minutes.
    if (sources.durationSeconds && *sources.durationSeconds > 0) return fromSeconds(*sources.durationSeconds);
    if (sources.durationLabel && !text::isBlank(*sources.durationLabel)) {
        return fromClockLabel(text::trim(*sources.durationLabel));
    }
    if (sources.runTimeMinutes && !text::isBlank(*sources.runTimeMinutes)) {
        return fromRunTimeMinutes(*sources.runTimeMinutes);
    }
    return std::nullopt;
}

} // namespace nimbral
