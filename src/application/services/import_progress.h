#pragma once

#include "domain/models/import_phase.h"

#include <QString>
#include <functional>

namespace nimbral {

// Receives each phase an import reaches with its English progress text.
using ImportProgress = std::function<void(ImportPhase phase, const QString &text)>;

} // namespace nimbral
