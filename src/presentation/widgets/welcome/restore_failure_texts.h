#pragma once

#include "domain/models/unreadable_files.h"
#include "l10n/app_localizations.h"

#include <QString>

namespace nimbral::RestoreFailureTexts {

// The welcome card's words when the remembered library is on the device but cannot be read.
QString title(const AppLocalizations &l10n);
// That the files are still there, then what the user does about the cause.
QString subtitle(const AppLocalizations &l10n, const UnreadableFiles &failure);
// What the user does about the cause, in plain words, with the command to type where one mends it; says so too
// when this start wrote a new key file because it found none. Empty for a cause the reason alone explains.
QString remedy(const AppLocalizations &l10n, const UnreadableFiles &failure);
// The vault's reason as a sentence: "the key file … (mode 0644)" becomes "The key file … (mode 0644)."; it names
// paths and system texts, so it stays in English like the log line it matches.
QString reasonSentence(const QString &reason);

} // namespace nimbral::RestoreFailureTexts
