#pragma once

#include "core/json/json.h"

#include <string>
#include <vector>

namespace nimbral::testing {

// The keys of a JSON object in order.
inline std::vector<std::string> keysOf(const json::Json &object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace nimbral::testing
