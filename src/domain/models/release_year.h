#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// The first whole-word year 1900–2099 of the year text, or of the name when the year text is missing,
// shorter than four characters after trimming, or holds no year.
std::optional<int> findReleaseYear(const std::optional<QString> &yearText, const QString &name);

} // namespace nimbral
