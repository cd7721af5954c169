#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// The first whole-word year 1900–2099 ("\b(19\d{2}|20\d{2})\b") of the year text, or of the name when the
// year text is missing, shorter than four characters after trimming, or holds no year.
std::optional<int> findReleaseYear(std::optional<QStringView> yearText, QStringView name);

// The text of a year that findReleaseYear gave ("1995"); none for none. One shared copy per year, so records
// need not keep their own.
const std::optional<QString> &releaseYearText(std::optional<int> year);

} // namespace nimbral
