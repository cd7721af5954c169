#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// The resident set of a process in megabytes from the text of its /proc "statm" file (the second field,
// in pages); none when the text holds no such count.
std::optional<double> residentMegabytesFromStatm(const QString &statm, long pageSize);

// This process's resident set as text with one decimal, "null" when the system does not say.
QString residentMegabytesText();

} // namespace nimbral
