/*
 * Turns the cuts of one read into at most one warning, closed with a full stop.
 */
#include "core/logging/intake_cuts_log.h"

#include "core/logging/safe_logger.h"

namespace nimbral {

void logIntakeCuts(SafeLogger &logger, const QString &tag, const QString &what, const text::IntakeCuts &cuts) {
    if (cuts.any()) logger.warning(tag, what + QStringLiteral(": ") + cuts.summary() + u'.');
}

} // namespace nimbral
