#pragma once

#include "core/text/intake_cuts.h"

#include <QString>

namespace nimbral {

class SafeLogger;

// What one read of outside data left out, as one warning: "<what>: kept 500 of 2001 cast members; ...". Nothing
// when the read kept everything. Called once per read, by whoever started it, never by a parse on a worker.
void logIntakeCuts(SafeLogger &logger, const QString &tag, const QString &what, const text::IntakeCuts &cuts);

} // namespace nimbral
