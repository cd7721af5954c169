#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace nimbral::RestoreFailureTexts {

// The welcome card's words when the remembered library is on the device but cannot be read.
QString title(const AppLocalizations &l10n);
QString subtitle(const AppLocalizations &l10n);
// The vault's reason as a sentence: "the key file … (mode 0644)" becomes "The key file … (mode 0644)."; it names
// paths and system texts, so it stays in English like the log line it matches.
QString reasonSentence(const QString &reason);

} // namespace nimbral::RestoreFailureTexts
