#pragma once

#include <QString>

namespace nimbral {

class AppLocalizations;

// The dashboard's own texts outside the message catalogue, in the table's language (Arabic has its own;
// the other languages go through the phrase table, else stay English).
namespace HomeDashboardTexts {

QString cloudReload(const AppLocalizations &l10n);
QString cloudSyncing(const AppLocalizations &l10n);
QString cloudReloadTooltip(const AppLocalizations &l10n);
QString accountDevice(const AppLocalizations &l10n);
QString accountDeviceTooltip(const AppLocalizations &l10n);
QString searchAll(const AppLocalizations &l10n);
QString refreshTooltip(const AppLocalizations &l10n);
QString cloudReloadMenuEntry(const AppLocalizations &l10n);
QString accountDeviceMenuEntry(const AppLocalizations &l10n);

} // namespace HomeDashboardTexts
} // namespace nimbral
