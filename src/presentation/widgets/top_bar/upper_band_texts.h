#pragma once

#include "l10n/app_localizations.h"

#include <QString>
#include <optional>

namespace nimbral {

// The call-site texts of the top bar, the sources menu, the banners and the welcome workspace, in the
// table's language. Several appear in more than one of them, so they are kept together.
namespace UpperBandTexts {

QString ready(const AppLocalizations &l10n);
QString cached(const AppLocalizations &l10n);
QString cachedRefreshFailed(const AppLocalizations &l10n);
QString player(const AppLocalizations &l10n);

// "Cloud Syncing..." while a sync runs, else "Cloud Reload".
QString cloudReload(const AppLocalizations &l10n, bool syncing);
QString cloudReloadTooltip(const AppLocalizations &l10n);
QString accountDevice(const AppLocalizations &l10n);
QString accountDeviceQrPairing(const AppLocalizations &l10n);
QString cloudReloadSyncWebsite(const AppLocalizations &l10n);
QString searchAll(const AppLocalizations &l10n);
QString parentalUnlocked(const AppLocalizations &l10n);
QString parentalLocked(const AppLocalizations &l10n);

QString renamePlaylist(const AppLocalizations &l10n);
QString refreshLibrary(const AppLocalizations &l10n);
QString editConnectionDetails(const AppLocalizations &l10n);
QString removeAccount(const AppLocalizations &l10n);
QString addM3uPlaylist(const AppLocalizations &l10n);
QString directStreamUrl(const AppLocalizations &l10n);

QString importError(const AppLocalizations &l10n);
QString showingCachedRefreshFailed(const AppLocalizations &l10n);
QString partialImport(const AppLocalizations &l10n);
// The user's changes could not be saved, because of `cause` (a system's text, isolated here), and when they are
// saved again.
QString unsavedChanges(const AppLocalizations &l10n, const QString &cause);

// "Restoring <name>...", with each language's own words for a library without a name.
QString restoringTitle(const AppLocalizations &l10n, const std::optional<QString> &name);
QString restoringSubtitle(const AppLocalizations &l10n);

} // namespace UpperBandTexts

} // namespace nimbral
