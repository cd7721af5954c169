#pragma once

#include <QString>

namespace nimbral::testing {

// How the fakes write a bool argument into a recorded call ("setMuted(true)").
inline QString flagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace nimbral::testing
