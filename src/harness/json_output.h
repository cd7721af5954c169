#pragma once

#include "core/json/json.h"
#include "core/time/instant.h"

#include <QString>
#include <optional>

// Reports and telemetry that the harness writes as JSON files: keys in the order they were added, two-space
// indent, absent values as null.
namespace nimbral {

// A report object whose first key is "verifiedAt": `now` in UTC as ISO-8601 with a fraction and "Z".
json::Json timedJsonReport(const Instant &now);

// The value, or null when absent.
inline json::Json jsonOrNull(const std::optional<QString> &text) {
    return json::fromOptionalText(text);
}
template <typename T> json::Json jsonOrNull(const std::optional<T> &value) {
    return value ? json::Json(*value) : json::Json(nullptr);
}

// Writes the value indented by two spaces to `directory` + "/" + `fileName`, creating the folder with its
// missing parents and replacing an earlier file whole. Throws FileSystemException.
void writeJsonOutput(const QString &directory, const QString &fileName, const json::Json &value);

} // namespace nimbral
