#pragma once

#include "core/json/json.h"

#include <QString>

namespace nimbral::user_activity_json {

// A JSON value as text where user activity takes any value as an id or header: a string unchanged, a
// number in decimal, true/false, null as "null", an object or array as its compact JSON.
inline QString elementText(const json::Json &value) {
    if (value.is_null()) return QStringLiteral("null");
    if (std::optional<QString> scalar = json::textForm(value)) return *scalar;
    return QString::fromUtf8(json::dump(value));
}

} // namespace nimbral::user_activity_json
