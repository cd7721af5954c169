#pragma once

#include <QString>

namespace nimbral {

// The version the program states about itself wherever it is told to someone else: the companion portal
// and the diagnostics report.
inline QString appVersion() {
    return QStringLiteral("0.6.0-preview");
}

} // namespace nimbral
