#pragma once

#include "domain/models/continue_watching_entry.h"
#include "l10n/app_localizations.h"

#include <QString>

namespace nimbral {

// The fill of an entry's progress bar. Without a known duration the bar is partly filled anyway, so that a
// started item still looks started.
inline double savedProgressBarValue(const ContinueWatchingEntry &entry) {
    return entry.durationSeconds() < 1 ? 0.35 : entry.progressFraction();
}

// The entry's progress summary in the table's language: "At 01:15" without a known duration, else the position and
// duration clocks and the minutes left, the clocks isolated in a right-to-left language. The domain's own summary
// stays English.
QString savedProgressSummary(const ContinueWatchingEntry &entry, const AppLocalizations &l10n);

} // namespace nimbral
