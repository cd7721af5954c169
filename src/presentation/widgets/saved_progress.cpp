#include "presentation/widgets/saved_progress.h"

#include "l10n/nimbral_localization.h"
#include "l10n/nimbral_localization_build_context.h"

namespace nimbral {

QString savedProgressSummary(const ContinueWatchingEntry &entry, const AppLocalizations &l10n) {
    if (entry.durationSeconds() < 1) return l10n.cwProgressAt(entry.formattedPosition());
    QString clocks = entry.formattedPosition() + QStringLiteral(" / ") + entry.formattedDuration();
    // Isolated, so a right-to-left sentence keeps the two clock times in their own order.
    if (NimbralLocalization::optionForLanguageCode(l10n.localeName()).isRtl)
        clocks = QChar(0x2066) + clocks + QChar(0x2069);
    // The minutes left are worded by the inline translation's own pattern for them.
    const QString minutesLeft = tr(l10n, QString::number(entry.remainingMinutes()) + QStringLiteral("m left"));
    return clocks + QStringLiteral(" (") + minutesLeft + u')';
}

} // namespace nimbral
