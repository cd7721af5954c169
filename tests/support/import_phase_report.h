#pragma once

#include "domain/models/import_phase.h"

#include <QString>
#include <ostream>

namespace nimbral::testing {

// One report from an import's phase callback, kept so a test can compare the whole sequence.
struct Phase {
    ImportPhase phase;
    QString text;
    bool operator==(const Phase &) const = default;
};

inline void PrintTo(const Phase &phase, std::ostream *out) {
    *out << label(phase.phase).toStdString() << " " << phase.text.toStdString();
}

} // namespace nimbral::testing
