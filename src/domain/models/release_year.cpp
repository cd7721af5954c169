#include "domain/models/release_year.h"

#include "core/regex/regex.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

namespace nimbral {

namespace {

std::optional<int> firstYearIn(QStringView text) {
    NIMBRAL_FIXED_REGEX(year, "\\b(19\\d{2}|20\\d{2})\\b", Regex::Flag::None);
    const RegexMatch match = year.match(text);
    if (!match.matched) return std::nullopt;
    // Four ASCII digits always parse.
    return static_cast<int>(text::parseDecimalInteger(match.group(1)).value_or(0));
}

} // namespace

std::optional<int> findReleaseYear(const std::optional<QString> &yearText, const QString &name) {
    if (yearText && text::trim(*yearText).size() >= 4) {
        if (const std::optional<int> year = firstYearIn(*yearText)) return year;
    }
    return firstYearIn(name);
}

} // namespace nimbral
