#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The licences page with every registered component and font.
QVariantMap settingsLicensesPage(const AppLocalizations &l10n, QObject &pageOwner);
// Installs the toolkit's catalogue of the page's language for the Qt Quick file dialog the page opens.
QVariantMap fileDialogPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
